/*
 * Simulates the goal net as points joined by springs, working directly on the scene's vertices so
 * that moving a point moves the mesh. Building creates the points first, then the springs and
 * triangles that refer to them. In each step the springs change velocities, the points move, and
 * their summed motion decides whether the net has settled. Queued commands run last on the
 * triangle buckets, and one that moves something wakes the net for the next step. The first
 * settled shape is kept as a snapshot, to which a reset returns.
 */
#include "stadium/goal_net.h"

#include "console/log.h"
#include "runtime/heap.h"
#include "stadium/goal_net_geometry.h"
#include "stadium/goal_nets_scene.h"

#include <cmath>
#include <initializer_list>
#include <cstring>

namespace {

constexpr u32 kBucketCapacity[kGnetBuckets] = {20, 16, 12, 20, 40, 40, 40, 18, 18, 40, 32, 24, 40, 0, 0, 0, 28, 28};
constexpr u32 kRing = 21;
// The y axis points down, so a point whose y exceeds this value has gone through the ground.
constexpr f32 kGround = -7.68f;
// A sample moves when a component's square passes 2.56; compared on the
// component, so that a sample of exactly 1.6 counts as still.
constexpr f32 kSettle = 1.6f;

GoalNet* gInstance = nullptr;

// Objects made here must be released with deleteAny, which runs the destructor and returns the
// memory to the same heap. The result is null when memory runs out.
template <typename T>
T* newAny(auto&&... args) {
    void* p = memAllocAny(sizeof(T));
    return p ? new (p) T{args...} : nullptr;
}
template <typename T>
void deleteAny(T* p) {
    if (!p) return;
    p->~T();
    memFree(p);
}

}  // namespace

template <typename T>
void GnetArray<T>::init(u32 cap) {
    count = 0;
    capacity = 0;
    data = cap ? static_cast<T*>(memAlloc(1, cap * sizeof(T))) : nullptr;
    if (data) capacity = cap;
}
// A full list grows by one element at a time, so the capacities given at the start save repeated
// copying. If the allocation fails, the old contents stay and the value is not added.
template <typename T>
void GnetArray<T>::append(const T& v) {
    if (count == capacity) {
        T* grown = static_cast<T*>(memAlloc(1, (capacity + 1) * sizeof(T)));
        if (!grown) return;
        if (data) {
            std::memcpy(static_cast<void*>(grown), data, count * sizeof(T));
            memFree(data);
        }
        data = grown;
        capacity++;
    }
    data[count++] = v;
}
template <typename T>
void GnetArray<T>::release() {
    if (data) memFree(data);
    data = nullptr;
    capacity = count = 0;
}

template <typename T>
void GnetRingQueue<T>::init(u32 cap) {
    count = tail = head = 0;
    capacity = 0;
    data = static_cast<T*>(memAlloc(1, cap * sizeof(T)));
    if (data) capacity = cap;
}
// A full ring is unrolled into a larger array with the oldest entry first. With capacity 3 and
// head 2, slots 2, 0 and 1 become 0, 1 and 2, and the new value goes into slot 3. An empty ring
// keeps tail in place, so head and tail meet on the first entry.
template <typename T>
void GnetRingQueue<T>::push(const T& v) {
    if (count == capacity) {
        T* grown = static_cast<T*>(memAlloc(1, (capacity + 1) * sizeof(T)));
        if (!grown) return;
        u32 n = 0;
        for (u32 i = 0; i < count; ++i) grown[n++] = data[(head + i) % capacity];
        if (data) memFree(data);
        data = grown;
        head = 0;
        tail = count ? count - 1 : 0;
        capacity++;
    }
    if (count > 0) tail = tail + 1 >= capacity ? 0 : tail + 1;
    data[tail] = v;
    count++;
}
// Head meets tail only with one entry or none, and both cases end as an empty ring, so popping an
// empty ring does no harm.
template <typename T>
void GnetRingQueue<T>::pop() {
    if (head == tail) {
        count = head = tail = 0;
        return;
    }
    head = head + 1 >= capacity ? 0 : head + 1;
    count--;
}
template <typename T>
void GnetRingQueue<T>::release() {
    if (data) memFree(data);
    data = nullptr;
    count = capacity = tail = head = 0;
}

// Every list starts empty and the net inactive, so an object that was never
// built does nothing.
GoalNet::GoalNet() = default;

GoalNet::~GoalNet() { clear(); }

// Springs and triangles point at the net points, so the points are deleted last. Commands still
// queued are not destroyed by this, only their array is freed, so destroyCommands or runCommands
// has to come first.
void GoalNet::clear() {
    commands_.release();
    for (u32 i = 0; i < springs_.count; ++i) deleteAny(springs_.data[i]);
    springs_.release();
    for (GnetBucket& b : buckets_.bucket) {
        for (u32 i = 0; i < b.triangles.count; ++i) deleteAny(b.triangles.data[i]);
        b.triangles.release();
    }
    for (u32 i = 0; i < points_.count; ++i) deleteAny(points_.data[i]);
    points_.release();
    motion_.release();
}

// The sign of x is ignored, so both ends of the pitch share the numbering. A low position gets the
// number of the high one above it plus 9: (14000, -600, 300) falls in bucket 2, and with y at -100
// in bucket 11.
int gnetBucketOf(const f32* p) {
    const f32 ax = std::fabs(p[0]), z = p[2];
    const bool high = std::fabs(p[1]) > 512;
    if (ax > 13812.8f) {
        if (z > 475.5f) return high ? 3 : 12;
        if (z > 0) return high ? 2 : 11;
        if (z >= -475.5f) return high ? 1 : 10;
        return high ? 0 : 9;
    }
    if (z > 855.9f) return high ? 8 : 17;
    if (z < -855.9f) return high ? 7 : 16;
    if (z > 285.3f) return high ? 6 : 15;
    if (z >= -285.3f) return high ? 5 : 14;
    return high ? 4 : 13;
}

void GoalNet::build() {
    destroyCommands();
    clear();
    setActive(1);
    points_.init(239);
    motion_.init(kRing);
    commands_.init(kRing);
    springs_.init(418);
    for (int b = 0; b < kGnetBuckets; ++b) buckets_.bucket[b].triangles.init(kBucketCapacity[b]);
    frozen_ = settled_ = asleep_ = 0;

    auto add = [&](f32* pos, bool pinned, bool a, bool b) {
        GnetPoint* p = newAny<GnetPoint>();
        if (!p) return false;
        p->position = pos;
        std::memcpy(p->snapshot, pos, 12);
        p->snapshot[3] = 1;
        p->velocity[3] = 1;
        p->pinned = pinned, p->edgeA = a, p->edgeB = b;
        // Edge points are pulled upwards and lose speed quickly, while the others sag under a weak
        // downward pull and swing for longer.
        p->gravity = a || b ? -1.28f : 0.256f;
        p->damping = a || b ? 0.6f : 0.97f;
        points_.append(p);
        return true;
    };
    for (int n = 0; n < kGnetPoints; ++n) {
        f32* v = stsNetVertexEntry(n);
        if (!v) break;
        // Points 0 to 118 form 17 rows of 7, the next 68 form 17 groups of 4, and the rest are two
        // panels. Point 112 is 16 * 7, so it opens the last row and is marked as both kinds of
        // edge.
        bool pinned, a = false, b = false;
        if (n < 119) {
            const int row = n % 7;
            a = row == 0, b = n == 0 || n == 112, pinned = row == 6;
        } else if (n < 187) {
            const int col = (n - 119) / 4, step = (n - 119) % 4;
            a = col == 0 || col == 16, pinned = step == 0;
        } else {
            const int q = n < 211 ? n - 187 : n - 211;
            pinned = q % 4 == 0 || q / 4 == 0;
        }
        if (!add(v, pinned, a, b)) break;
    }
    const int netPoints = int(points_.count);
    // The springs below address the tie points by number, so they are added only when the net
    // itself is complete.
    for (int q = 0; q < 4 && netPoints == kGnetPoints; ++q)
        if (GnetTieVertex* t = stsNetTieEntry(4 * q)) add(&t->x, q == 0 || q == 3, false, true);
    for (int i = 0; i < 28; ++i) {
        GnetTieVertex* t = stsNetTieEntry(i);
        ties_[i] = t ? &t->x : nullptr;
    }
    auto spring = [&](int a, int b) {
        GnetPoint *pa = point(a), *pb = point(b);
        if (!pa || !pb) return;
        GnetSpring* s = newAny<GnetSpring>();
        if (!s) return;
        f32 d[3];
        for (int k = 0; k < 3; ++k) d[k] = pb->position[k] - pa->position[k];
        s->a = pa, s->b = pb;
        s->length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const f32 len = std::sqrt(s->length2);
        const bool ea = pa->edgeA || pa->edgeB, eb = pb->edgeA || pb->edgeB;
        // Each rest length is shorter than the built distance, so the net starts under tension. A
        // length of 100 rests at 50 between a fixed point and a B edge, at 75 between two edge
        // points and at 90 elsewhere.
        if ((pa->fixed() && pb->edgeB) || (pa->edgeB && pb->fixed())) s->rest = len * 0.5f;
        else if (ea && eb) s->rest = len * 0.75f;
        else s->rest = len * 0.9f;
        s->stiffness = 0.14f;
        springs_.append(s);
    };
    auto triangle = [&](int a, int b, int c) {
        GnetPoint *pa = point(a), *pb = point(b), *pc = point(c);
        if (!pa || !pb || !pc) return;
        GnetTriangle* t = newAny<GnetTriangle>();
        if (!t) return;
        t->p[0] = pa, t->p[1] = pb, t->p[2] = pc;
        // The first corner alone picks the bucket, and the triangle stays there however the net
        // moves. The boxes below therefore take in all three corners.
        buckets_.bucket[gnetBucketOf(pa->position)].triangles.append(t);
    };
    for (int cell = 0; cell < kGnetCells; ++cell) {
        GnetCorners k;
        gnetCellCorners(&k, cell);
        spring(k.a, k.b);
        spring(k.b, k.d);
    }
    spring(235, 0);
    spring(238, 112);
    for (int cell = 0; cell < kGnetCells; ++cell) {
        GnetCorners k;
        gnetCellCorners(&k, cell);
        triangle(k.a, k.b, k.c);
        triangle(k.b, k.c, k.d);
    }
    for (GnetBucket& b : buckets_.bucket) {
        // An empty bucket keeps this inverted box, with its minimum above its maximum.
        b.box[0] = b.box[2] = b.box[4] = 1e8f;
        b.box[1] = b.box[3] = b.box[5] = -1e8f;
        for (u32 i = 0; i < b.triangles.count; ++i)
            for (GnetPoint* p : b.triangles.data[i]->p)
                for (int k = 0; k < 3; ++k) {
                    b.box[2 * k] = std::fmin(b.box[2 * k], p->position[k]);
                    b.box[2 * k + 1] = std::fmax(b.box[2 * k + 1], p->position[k]);
                }
    }
}

void GoalNet::setActive(int x) { active_ = x ? 1.0f : 0.0f; }

// Only velocities change here, so the order of the springs does not alter the distances they
// measure. With a rest of 90 and a distance of 100, the ends gain 1.4 towards each other. Springs
// squeezed or stretched far beyond their rest length first lose most of their speed, which keeps
// the net from flying apart.
void GoalNet::relaxSprings() {
    for (u32 i = 0; i < springs_.count; ++i) {
        GnetSpring* s = springs_.data[i];
        f32 d[3];
        for (int k = 0; k < 3; ++k) d[k] = s->b->position[k] - s->a->position[k];
        const f32 dist2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (dist2 < 1e-5f) continue;
        const f32 dist = std::sqrt(dist2);
        if (dist <= 0.3f * s->rest || dist >= 2.5f * s->rest)
            for (int k = 0; k < 3; ++k) {
                s->a->velocity[k] *= 0.3f;
                s->b->velocity[k] *= 0.3f;
            }
        const f32 kk = s->stiffness * (dist - s->rest) / dist;
        for (int k = 0; k < 3; ++k) {
            s->a->velocity[k] += d[k] * kk;
            s->b->velocity[k] -= d[k] * kk;
        }
    }
}

// A held point skips one step and is then released. Points stopped by the ground add nothing to
// the sum, so their downward speed does not keep the net awake.
void GoalNet::integratePoints(f32* sum) {
    for (u32 i = 0; i < points_.count; ++i) {
        GnetPoint* p = points_.data[i];
        if (p->held || p->pinned) {
            p->held = 0;
            continue;
        }
        const f32 v[3] = {p->velocity[0], p->velocity[1] + p->gravity, p->velocity[2]};
        f32 next[3] = {p->position[0] + v[0], p->position[1] + v[1], p->position[2] + v[2]};
        if (next[1] > kGround) next[1] = kGround;
        else
            for (int k = 0; k < 3; ++k) sum[k] += v[k];
        for (int k = 0; k < 3; ++k) {
            p->velocity[k] = v[k] * p->damping;
            p->position[k] = next[k];
        }
        p->held = 0;
    }
}

// The net settles once the last 20 samples are all still in every component. Popping and pushing
// each sample once reads the whole ring and leaves its order unchanged.
void GoalNet::settleTest(const f32* sum) {
    motion_.push(GnetMotion{{sum[0], sum[1], sum[2], 0}});
    while (motion_.count >= kRing) motion_.pop();
    if (motion_.count < 20) return;
    bool moving = false;
    const u32 n = motion_.count;
    for (u32 i = 0; i < n; ++i) {
        const GnetMotion m = motion_.front();
        motion_.pop();
        motion_.push(m);
        for (int k = 0; k < 3; ++k) moving |= std::fabs(m.v[k]) > kSettle;
    }
    if (!moving) settled_ = 1;
}

// The last two vertices of quads 0 and 3 follow the net's upper corners, the fourth 12 units
// lower. The other quads collapse to one point, so they have no area to show.
void GoalNet::updateTies() {
    if (!ties_[0]) return;
    auto follow = [&](int q, GnetPoint* p) {
        if (!p || !ties_[4 * q + 2] || !ties_[4 * q + 3]) return;
        std::memcpy(ties_[4 * q + 2], p->position, 12);
        std::memcpy(ties_[4 * q + 3], p->position, 12);
        ties_[4 * q + 3][1] += 12;
    };
    follow(0, point(0));
    follow(3, point(112));
    for (int q : {1, 2, 4, 5, 6})
        for (int v = 0; v < 4; ++v)
            if (f32* t = ties_[4 * q + v]) t[0] = t[1] = t[2] = 0;
}

bool GoalNet::runCommands() {
    bool moved = false;
    while (commands_.count) {
        GnetCommand* c = commands_.front();
        commands_.pop();
        if (c->apply(&buckets_, 0)) moved = true;
        c->destroy();
    }
    return moved;
}

void GoalNet::destroyCommands() {
    while (commands_.count) {
        GnetCommand* c = commands_.front();
        commands_.pop();
        c->destroy();
    }
}

void GoalNet::step() {
    if (active_ != 0.0f && !asleep_) relaxSprings();
    if (active_ != 0.0f && !settled_) {
        f32 sum[3] = {0, 0, 0};
        integratePoints(sum);
        settleTest(sum);
    }
    updateTies();
    if (settled_) {
        // Only the first settling after a build fills the snapshot, so a later strike does not
        // change the shape that reset restores.
        if (!frozen_) {
            frozen_ = 1;
            for (u32 i = 0; i < points_.count; ++i) std::memcpy(points_.data[i]->snapshot, points_.data[i]->position, 12);
        }
        asleep_ = 1;
    }
    if (runCommands()) {
        if (settled_) logf("scene: the goal net is struck");
        asleep_ = 0;
        settled_ = 0;
        wasMoving_ = 1;
    } else if (settled_ && wasMoving_) {
        logf("scene: the goal net is still again");
        wasMoving_ = 0;
    }
}

// The net takes ownership of the command. An inactive net destroys it at once, and when 21 are
// waiting the oldest is dropped, so the ring does not grow.
void GoalNet::queueCommand(GnetCommand* c) {
    if (!c) return;
    if (active_ == 0.0f) {
        c->destroy();
        return;
    }
    if (commands_.count >= kRing) {
        commands_.front()->destroy();
        commands_.pop();
    }
    commands_.push(c);
}

// Nothing happens until the net has settled once, because before that the snapshot holds only the
// built positions.
void GoalNet::reset() {
    if (!frozen_) return;
    destroyCommands();
    for (u32 i = 0; i < points_.count; ++i) {
        GnetPoint* p = points_.data[i];
        std::memcpy(p->position, p->snapshot, 12);
        p->velocity[0] = p->velocity[1] = p->velocity[2] = 0;
    }
    settled_ = 1;
    asleep_ = 1;
    active_ = 1.0f;
}

int GoalNet::isMoving() { return settled_ ? 0 : 1; }

// Waiting commands are still applied and destroyed before the object deletes itself, so the caller
// must not use it afterwards. The next gnetInstance call creates a new, unbuilt net.
void GoalNet::shutdown() {
    if (runCommands()) {
        asleep_ = 0;
        settled_ = 0;
    }
    if (gInstance == this) gInstance = nullptr;
    deleteAny<GoalNetBase>(this);
}

GoalNet* gnetInstance() {
    if (!gInstance) gInstance = newAny<GoalNet>();
    return gInstance;
}
void gnetBuild() {
    if (GoalNet* n = gnetInstance()) n->build();
}
void gnetStep() {
    if (GoalNet* n = gnetInstance()) n->step();
}
// The pointer is tested directly, since gnetInstance would create a net only to delete it.
void gnetShutdown() {
    if (gInstance) gInstance->shutdown();
}
void gnetSetActive(int x) {
    if (GoalNet* n = gnetInstance()) n->setActive(x);
}
