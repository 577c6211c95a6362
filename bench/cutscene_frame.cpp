// One frame of a presentation scene at its busiest: the director runs the
// time-up scene's root twelve times (every shot held for no time, so each run
// asks for the next), then the ball trail records and builds its strip. Goal:
// under 100 microseconds a frame (the Time column) on one core.
#include "goal_line.h"
#include "../tests/match/match_rig.h"

#include "gfx3d/camera.h"
#include "gfx3d/model_passes.h"
#include "match/match_actors.h"
#include "matchview/ball_trail.h"
#include "matchview/cutscene.h"
#include "matchview/follow_camera.h"
#include "matchview/match_camera.h"
#include "overlays/game/game.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

void BM_SceneFrame(benchmark::State& state) {
    matchrig::boot();
    if (!matchrig::prepare(1) || !evsInstallBuiltinScripts()) {
        state.SkipWithError("match set-up failed");
        return;
    }
    camInit();
    camSetDefaults();
    mcmLoadPresets();
    mdiSet3dOn(1);
    for (u32 id = 0; id < 23; ++id) {
        MatchActor* a = mchActor(id);
        a->pos[0] = f32(int(id % 6) - 3) * 1400.0f;
        a->pos[2] = f32(int(id / 6) - 2) * 1350.0f;
        a->runSpeed = id % 3 ? 3500 : 0;
        a->runDir = a->facing = u16(id * 2979);
    }
    gmoCornerSceneStart(9);
    evsReset();
    evsSetScript(evsScriptByName("TmupTSC_Sel00"));
    evsSetSceneTime(1.0e9f);
    evsSetMaxShotTime(0.0f);
    for (u32 id = 1; id < 23; ++id) evsSetPriority(id, u8(id * 7));
    trlReset();
    trlEnable(1);
    trlStart();
    u64 frames = 0;
    const u32 before = evsState()->shotCount;
    const benchgoal::Timer timer;
    for (auto _ : state) {
        BallState* b = balGet();
        b->x = 3000.0f * std::sin(f32(frames) * 0.05f);
        b->z = 2000.0f * std::cos(f32(frames) * 0.03f);
        evsFrame();
        trlUpdate();
        ++frames;
    }
    benchgoal::report("presentation scene frame", timer.perIteration(state.iterations()) * 1e6, "us a frame", "<=", 100);
    const u32 shots = evsState()->shotCount - before;
    if (frames == 0 || shots < 12 * frames || !trlRecord() || trlRecord()->count < (frames > 1 ? 2u : 1u))
        state.SkipWithError(("the scene frame did not run its twelve runs and the trail: " + std::to_string(shots) + " shots in " + std::to_string(frames) + " frames, trail " + std::to_string(trlRecord() ? trlRecord()->count : 0)).c_str());
    state.counters["runs_per_frame"] = frames ? f64(shots) / f64(frames) : 0.0;
    trlDisable();
    gmoGoalSceneReset();
    matchrig::halt();
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
