// The goal-net simulation: one mass-spring net shared by both goals, stepped
// once a frame, asleep once settled and woken by the match engine's commands.
#pragma once

#include "console/types.h"

#include <new>

// A growable array from the console heaps that grows by one element when full.
template <typename T>
struct GnetArray {
    u32 capacity = 0, count = 0;
    T* data = nullptr;
    void init(u32 cap);
    void append(const T& v);
    void release();
};

// A ring of fixed-size elements that grows by one when full.
template <typename T>
struct GnetRingQueue {
    u32 count = 0, capacity = 0, tail = 0, head = 0;
    T* data = nullptr;
    void init(u32 cap);
    void push(const T& v);
    void pop();
    T& front() { return data[head]; }
    void release();
};

struct GnetPoint {
    f32* position;          // three floats of a draw record
    f32 velocity[4];
    f32 snapshot[4];
    f32 gravity, damping;
    u8 pinned, held, edgeA, edgeB;
    bool fixed() const { return held || pinned; }
};

struct GnetSpring {
    GnetPoint *a, *b;
    f32 rest, length2, stiffness;
};

struct GnetTriangle {
    GnetPoint* p[3];
};

struct GnetBucket {
    GnetArray<GnetTriangle*> triangles;
    f32 box[6];   // min x, max x, min y, max y, min z, max z
};
inline constexpr int kGnetBuckets = 18;
struct GnetTriangleBuckets {
    GnetBucket bucket[kGnetBuckets];
};

// A command of the match engine: destroyed after it is applied (or dropped).
struct GnetCommand {
    virtual void destroy() = 0;
    virtual int apply(GnetTriangleBuckets* buckets, int flags) = 0;

protected:
    ~GnetCommand() = default;
};

struct GnetMotion {
    f32 v[4];
};

class GoalNetBase {
public:
    virtual ~GoalNetBase() = default;
};

class GoalNet : public GoalNetBase {
public:
    GoalNet();
    ~GoalNet() override;
    virtual void build();
    virtual void shutdown();
    virtual void reset();
    virtual void setActive(int x);
    virtual void queueCommand(GnetCommand* c);
    virtual void step();
    virtual int isMoving();

    // Inspection.
    int pointCount() const { return int(points_.count); }
    GnetPoint* point(int i) { return i >= 0 && u32(i) < points_.count ? points_.data[i] : nullptr; }
    int springCount() const { return int(springs_.count); }
    GnetSpring* spring(int i) { return i >= 0 && u32(i) < springs_.count ? springs_.data[i] : nullptr; }
    int pendingCommands() const { return int(commands_.count); }
    f32 active() const { return active_; }
    bool frozen() const { return frozen_; }
    GnetTriangleBuckets* buckets() { return &buckets_; }
    void pushMotionSample(const f32* s) { settleTest(s); }

private:
    void relaxSprings();
    void integratePoints(f32* sum);
    void settleTest(const f32* sum);
    void updateTies();
    bool runCommands();
    void destroyCommands();
    void clear();

    GnetArray<GnetPoint*> points_;
    u8 frozen_ = 0, settled_ = 0;
    GnetRingQueue<GnetMotion> motion_;
    GnetTriangleBuckets buckets_;
    GnetArray<GnetSpring*> springs_;
    u8 asleep_ = 0;
    GnetRingQueue<GnetCommand*> commands_;
    f32* ties_[28] = {};
    f32 active_ = 0.0f;
    u8 wasMoving_ = 0;   // woken by a command since it last settled
};

GoalNet* gnetInstance();
void gnetBuild();
void gnetStep();
void gnetShutdown();
void gnetSetActive(int x);
// The bucket of a first point, by its position.
int gnetBucketOf(const f32* p);
