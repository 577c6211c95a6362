// One open-play logic frame of the match view: the 23 motion advances with the
// engine's motion choices, the broadcast step and the scene-part presets.
// Goal: under 20 microseconds a frame (the Time column) on one core.
#include "goal_line.h"
#include "../tests/match/match_rig.h"

#include "gfx3d/camera.h"
#include "gfx3d/volatile_memory.h"
#include "match/match_actors.h"
#include "matchview/match_camera.h"

#include <benchmark/benchmark.h>

namespace {

void BM_OpenPlayFrame(benchmark::State& state) {
    matchrig::boot();
    if (!matchrig::prepare(1)) {
        state.SkipWithError("match set-up failed");
        return;
    }
    camInit();
    camSetDefaults();
    if (gfxGetVolatileState() != GFX_VOLATILE_HELD) gfxVolatileAcquire();
    mcmSettings()->modeCallback = mcmChangeMode;
    mcmReset();
    mcmSettings()->cameraType = 2;
    mcmRequestMode(3);
    for (u32 id = 1; id < 23; ++id) {
        MatchActor* a = mchActor(id);
        a->controller->active = 1;
        a->pos[0] = f32(id * 900) - 10000.0f;
        a->pos[2] = f32(id % 5) * 1500.0f - 3000.0f;
        a->runSpeed = id % 3 ? 3000 : 0;
    }
    u64 frames = 0;
    const benchgoal::Timer timer;
    for (auto _ : state) {
        BallState* b = balGet();
        b->x = f32(frames % 4000) - 2000.0f;
        gmoCameraStep();
        mcmUpdate();
        mcmScenePartsFrame();
        ++frames;
    }
    benchgoal::report("match view logic frame", timer.perIteration(state.iterations()) * 1e6, "us a frame", "<=", 20);
    if (frames == 0 || mcmGetMode() != 3) state.SkipWithError("the open-play frame did not run");
    matchrig::halt();
}
BENCHMARK(BM_OpenPlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
