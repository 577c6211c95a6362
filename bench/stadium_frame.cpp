// The sample stadium's frame: the scene update, the three layer tasks with the
// match-time effects on, and both nets stepped and drawn, with a net command
// every frame. From the broadcast view and from behind one goal, with the GE
// running the lists and with the GE only taking them (the CPU's share).
// The goal: the goal view's whole frame, GE included, in 1.2 ms of one core's
// time (a third of a drawn match's 3.3 ms frame); a slower frame fails the run
// with a message. A view's first frames (its textures decoded, the GE's caches
// filled) are played before the timing, and the library's short probe runs of
// the iteration count are not judged.
#include "goal_line.h"
#include "console/ge/ge.h"
#include "overlays/game/game_net.h"
#include "scene_render.h"
#include "scene_writer.h"
#include "stadium/goal_net.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_objects.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

bool gReady = false;
char gMessage[96];
constexpr double kGoalMs = 1.2;
constexpr int kWarmFrames = 30;
constexpr s64 kJudgedFrames = 200;

// The thread's own processor time: what other work on a busy machine takes does not count.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void setUp() {
    if (gReady) return;
    std::string why;
    if (!scnr::begin(&why) || !scnr::start(scnw::sampleSceneFiles(), {0, false, 0, {2, 2}}, &why)) {
        std::fprintf(stderr, "stadium bench: %s\n", why.c_str());
        std::exit(1);
    }
    stfxStartMatchEffects();
    stfxEnableCrowdAndFlashes();
    gReady = true;
}

void run(benchmark::State& state, bool goalView, bool execute, bool shots) {
    setUp();
    const f32 eye[3] = {9000, -2500, -3500}, target[3] = {13600, -300, 0};
    scnr::setCamera(goalView ? eye : nullptr, goalView ? target : nullptr);
    ge::setExecute(execute);
    int n = 0;
    auto step = [&] {
        if (shots) gmoQueueNetShot(13800, -320, f32((n % 9) - 4) * 150);
        scnr::frame();
        ++n;
    };
    for (int i = 0; i < kWarmFrames; ++i) step();
    const double t0 = threadSeconds();
    for (auto _ : state) step();
    const double ms = (threadSeconds() - t0) * 1000.0 / double(std::max<s64>(1, s64(state.iterations())));
    state.counters["cpu_ms/frame"] = ms;
    if (goalView && execute && shots) benchgoal::report("stadium goal view with net shots", ms, "ms a frame", "<=", kGoalMs);
    ge::setExecute(true);
    ge::clearStats();
    stsTakeDrawnObjectCount();
    scnr::frame();
    const u32 drawn = stsTakeDrawnObjectCount();
    if (drawn == 0) {
        state.SkipWithError("the stadium drew nothing");
    } else if (goalView && execute && shots && ms > kGoalMs && state.iterations() >= kJudgedFrames) {
        std::snprintf(gMessage, sizeof gMessage, "the goal view's frame takes %.3f ms of one core, more than %.1f ms", ms, kGoalMs);
        state.SkipWithError(gMessage);
    }
    state.counters["objects/frame"] = f64(drawn);
    state.counters["triangles/frame"] = f64(ge::stats().triangles);
    state.counters["pixels/frame"] = f64(ge::stats().pixels);
    state.counters["net moving"] = f64(gnetInstance()->isMoving());
    scnr::setCamera(nullptr, nullptr);
}

void BM_StadiumBroadcast(benchmark::State& s) { run(s, false, true, false); }
void BM_StadiumBroadcastCpuOnly(benchmark::State& s) { run(s, false, false, false); }
void BM_StadiumGoalNetShots(benchmark::State& s) { run(s, true, true, true); }
void BM_StadiumGoalNetShotsCpuOnly(benchmark::State& s) { run(s, true, false, true); }
BENCHMARK(BM_StadiumBroadcast)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StadiumBroadcastCpuOnly)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StadiumGoalNetShots)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StadiumGoalNetShotsCpuOnly)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
