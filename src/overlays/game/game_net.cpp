#include "overlays/game/game_net.h"

#include "runtime/heap.h"
#include "stadium/goal_net.h"
#include "stadium/stadium_scene.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr f32 kReach = 520.0f;     // points this close across the ball are pushed
constexpr f32 kBehind = 260.0f;    // and those up to this far in front of it
constexpr f32 kPush = 26.0f;

// The ball in net space: the goal at -x is the net turned round.
struct NetShot final : GnetCommand {
    f32 p[3];
    NetShot(f32 x, f32 y, f32 z) : p{x < 0 ? -x : x, y, x < 0 ? -z : z} {}
    void destroy() override {
        this->~NetShot();
        memFree(this);
    }
    int apply(GnetTriangleBuckets* buckets, int) override {
        int moved = 0;
        std::vector<const GnetPoint*> pushed;
        for (GnetBucket& b : buckets->bucket) {
            if (p[1] < b.box[2] - kReach || p[1] > b.box[3] + kReach || p[2] < b.box[4] - kReach || p[2] > b.box[5] + kReach ||
                p[0] > b.box[1] + kBehind)
                continue;
            for (u32 i = 0; i < b.triangles.count; ++i)
                for (GnetPoint* q : b.triangles.data[i]->p) {
                    if (q->pinned || q->position[0] < p[0] - kBehind) continue;
                    const f32 dy = q->position[1] - p[1], dz = q->position[2] - p[2];
                    const f32 d = std::sqrt(dy * dy + dz * dz);
                    if (d >= kReach) continue;
                    // Each point once, though triangles share it.
                    if (std::find(pushed.begin(), pushed.end(), q) != pushed.end()) continue;
                    pushed.push_back(q);
                    q->velocity[0] += kPush * (1.0f - d / kReach);
                    moved = 1;
                }
        }
        return moved;
    }
};

}  // namespace

GnetCommand* gmoNetShotCommand(f32 x, f32 y, f32 z) {
    void* m = memAllocAny(sizeof(NetShot));
    return m ? new (m) NetShot(x, y, z) : nullptr;
}

// Only a standing scene has a net to shoot into.
void gmoQueueNetShot(f32 x, f32 y, f32 z) {
    if (!stsIsBuilt()) return;
    GnetCommand* c = gmoNetShotCommand(x, y, z);
    if (!c) return;
    if (GoalNet* net = gnetInstance()) net->queueCommand(c);
    else c->destroy();
}
