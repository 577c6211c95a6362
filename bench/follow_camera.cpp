// One frame of the follow camera on a fixed shot: look-around over the 22
// players, subject framing with lead room, framing motion, shake, lens and
// the director's rules. Goal: under 100 microseconds a frame (the Time column)
// on one core.
#include "goal_line.h"
#include "../tests/match/match_rig.h"

#include "gfx3d/camera.h"
#include "match/match_actors.h"
#include "matchview/follow_camera.h"
#include "matchview/match_camera.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_FollowFrame(benchmark::State& state) {
    matchrig::boot();
    if (!matchrig::prepare(1)) {
        state.SkipWithError("match set-up failed");
        return;
    }
    camInit();
    camSetDefaults();
    mcmLoadPresets();
    for (u32 id = 0; id < 23; ++id) {
        MatchActor* a = mchActor(id);
        a->pos[0] = f32(int(id % 6) - 3) * 400.0f;
        a->pos[2] = f32(int(id / 6) - 2) * 350.0f;
        a->runSpeed = id % 3 ? 1500 : 0;
        a->runDir = u16(id * 2979);
    }
    mcmSetSubject(9);
    mcmStartFixedShot(5);
    mcmSetFramingTime(0.5f);
    mcmSetFraming(2000.0f);
    mcmSetGroup(3.0f, 0.5f, 3);
    mcmSetFollowStrength(0.6f);
    mcmSetLeadFacing(0.5f);
    mcmSetLeadVelocity(0.5f);
    mcmSetShake(60.0f, 1.0f, 4);
    mcmDirStart(9, 10);
    DirectorRuleTable t{};
    mcmDirRulesClear(&t);
    mcmDirRulesAddCondition(&t, 0x1);
    mcmDirRulesAddAction(&t, 12, 1.0f);
    mcmDirRulesAddCondition(&t, 0x208);
    mcmDirRulesAddAction(&t, 19, 1.0f);
    mcmDirRulesAddCondition(&t, 0x20);
    mcmDirRulesAddAction(&t, 5, 0.4f);
    mcmDirLoadRules(&t);
    u64 frames = 0;
    const benchgoal::Timer timer;
    for (auto _ : state) {
        MatchActor* a = mchActor(9);
        a->pos[0] = 1500.0f * std::sin(f32(frames) * 0.01f);
        mcmFollowUpdate();
        ++frames;
    }
    benchgoal::report("follow camera frame", timer.perIteration(state.iterations()) * 1e6, "us a frame", "<=", 100);
    if (frames == 0 || mcmGetFixedIndex() != 5 || mcmWork()->followTime <= 0.0f)
        state.SkipWithError("the follow camera's frame did not run");
    matchrig::halt();
}
BENCHMARK(BM_FollowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
