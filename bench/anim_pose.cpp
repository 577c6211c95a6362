// Posing 23 instances of the sample figure each frame with a blend of two
// animations (the walk at its time, the kick at its own) into the instance's
// skeleton, then the pose task: world matrices, forward kinematics and the
// joint copy. Reported as microseconds per frame on one core.
#include "goal_line.h"
#include "anim_writer.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/animation.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/texture_manager.h"
#include "model_samples.h"
#include "runtime/heap.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kInstances = 23;

// Each actor has two source poses with bone storage of their own; the blended result goes into the
// instance's skeleton. linkLike points the skeletons and bone links into these vectors, so they
// must not be resized afterwards.
struct Actor {
    ModelInstance* inst;
    Skeleton walk, kick;
    std::vector<SkeletonBone> walkBones, kickBones;
};

// The copy outlives the byte vector, which is a temporary in the calls below. A heap must be set
// up first.
void* place(const std::vector<u8>& b) {
    void* p = memAllocAligned(1, 64, u32(b.size()));
    std::memcpy(p, b.data(), b.size());
    return p;
}

void linkLike(std::vector<SkeletonBone>& bones, Skeleton* s, const SkeletonBone* model) {
    const size_t n = bones.size();
    for (size_t j = 0; j < n; ++j) {
        bones[j] = model[j];
        bones[j].next = j + 1 < n ? &bones[j + 1] : nullptr;
        // Parent links are rebased by index: a parent at model + 3 becomes &bones[3], and a root's
        // null stays null. Without this the copied bones would still point into the instance's
        // skeleton.
        bones[j].parent = model[j].parent ? &bones[size_t(model[j].parent - model)] : nullptr;
    }
    sklReset(s);
    sklSetBones(s, bones.data());
}

void BM_PoseBlend(benchmark::State& state) {
    mem::init();
    mem::reset();
    kernel::boot();
    txmInit();
    gfxInit();
    memInit();
    memCreateHeap(1, 0x09400000, 0x09E00000);
    memSetCurrentHeap(1);
    mdiInit();
    mdiSet3dOn(1);
    auto* model = static_cast<ModelData*>(place(mdlw::build(mdlw::figure())));
    void* walk = place(animw::buildSkeletal(animw::figureWalk(), true, true));
    void* kick = place(animw::buildSkeletal(animw::figureKick(), false, false));
    std::vector<Actor> actors(kInstances);
    for (int i = 0; i < kInstances; ++i) {
        Actor& a = actors[size_t(i)];
        a.inst = mdiCreate(1, 1, 0, 0, 0);
        mdiSetPart(a.inst, 0, model);
        mdiBuildSkeletons(a.inst, nullptr);
        a.inst->position = Vec4{f32(i * 40), 0, 0, 1};
        a.inst->euler.y = 0.1f * f32(i);
        a.inst->enabled = 1;
        mdiAddToLayer(a.inst, 1);
        // The instance's bones serve as the pattern, so this has to follow mdiBuildSkeletons.
        const Skeleton* s = mdiSkeleton(a.inst, 0);
        a.walkBones.resize(mdlw::kFigureJoints);
        a.kickBones.resize(mdlw::kFigureJoints);
        linkLike(a.walkBones, &a.walk, s->bones);
        linkLike(a.kickBones, &a.kick, s->bones);
        // Staggered times keep the instances out of step: instance 10 starts its walk at 0.4 and
        // its kick at 0.2.
        sklSetAnimation(&a.walk, walk, 0.04f * f32(i));
        sklSetAnimation(&a.kick, kick, 0.02f * f32(i));
    }
    const benchgoal::Timer timer;
    for (auto _ : state) {
        for (Actor& a : actors) {
            // Both sources are advanced before the blend that reads them.
            sklPlay(&a.walk, 1);
            sklPlay(&a.kick, 1);
            Skeleton* s = mdiSkeleton(a.inst, 0);
            sklBlend(s, &a.walk, &a.kick, 0.35f);
        }
        // Runs once a frame, after every instance has its blended pose.
        mdiPoseTask();
        benchmark::ClobberMemory();
    }
    // One iteration poses all the instances, so the figure is for the whole group, turned from
    // seconds into microseconds.
    benchgoal::report("pose blend of 23 instances", timer.perIteration(state.iterations()) * 1e6, "us a frame");
    for (Actor& a : actors) {
        mdiRemoveFromLayer(a.inst);
        mdiDestroy(a.inst);
    }
    kernel::halt();
}

}  // namespace

BENCHMARK(BM_PoseBlend)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
