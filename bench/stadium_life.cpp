// The stadium's effect kinds in view, stepped and drawn with the GE: the
// sample stadium's frame with no kinds, with the match-time kinds (corner
// flags, crowd flags, banners, glows, flashes) and with the presentation set
// (those, the giant flag, streamers, ribbons, confetti, smoke and a carpet).
// The kinds' share is the difference to the frame without them; the goals
// are 0.3 ms for the match-time kinds and 0.6 ms for the presentation set.
#include "goal_line.h"
#include "console/ge/ge.h"
#include "scene_render.h"
#include "scene_writer.h"
#include "stadium/effects/effect_kinds.h"
#include "stadium/scene_effects.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr u32 kMatchKinds = 0x1 | 0x2 | 0x4 | 0x40 | 0x80;
constexpr u32 kPresentationKinds = kMatchKinds | 0x8 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000;

bool gReady = false;

void setUp() {
    if (gReady) return;
    std::string why;
    if (!scnr::begin(&why) || !scnr::start(scnw::sampleSceneFiles(), {0, false, 0, {3, 3}}, &why)) {
        std::fprintf(stderr, "stadium life bench: %s\n", why.c_str());
        std::exit(1);
    }
    gReady = true;
}

void kinds(u32 mask) {
    stfxFreeAll();
    if (!mask) return;
    stfxCreate(mask);
    stfxResume(mask);
    stfxLayoutCrowd(0);
    stfxArmFlashes(0xf);
    stfxSetFlashMode(1);
    if (mask & 0x2000) {
        const f32 from[3] = {0, -40, 0}, aim[3] = {0, -14, 0};
        stfxConfettiStart(from, aim, 10, 50, 0.6f, 0.9f);
    }
    if (mask & 0x4000) {
        const f32 pos[3] = {2700, -10, 0}, up[3] = {0, -4, 0};
        stfxSmokeStart(0, pos, up, 60, 20, 0.96f);
    }
    if (mask & 0x8000) {
        const f32 rect[4] = {-3000, -2000, 6000, 4000};
        stfxSetCarpetCount(1);
        stfxSetCarpetRect(0, rect);
        stfxSetCarpetAlpha(200);
    }
}

double gNoKindsMs = 0;   // the frame without kinds, GE drawing, from its last run

void run(benchmark::State& state, u32 mask, bool execute) {
    setUp();
    kinds(mask);
    // Towards the end of end 0 from the halfway line, so that its stand, corner and lights are in view.
    const f32 eye[3] = {-2000, -4000, 12000}, target[3] = {12000, -800, 0};
    scnr::setCamera(eye, target);
    for (int i = 0; i < 60; ++i) scnr::frame();   // the confetti and smoke fill up
    stfxTakeDrawnKinds();
    stfxTakeSteppedKinds();
    ge::setExecute(execute);
    const benchgoal::Timer timer;
    for (auto _ : state) scnr::frame();
    const double ms = timer.perIteration(state.iterations()) * 1e3;
    ge::setExecute(true);
    if (execute && !mask) gNoKindsMs = ms;
    if (execute && mask == kMatchKinds) benchgoal::report("stadium match-time kinds' share", ms - gNoKindsMs, "ms a frame", "<=", 0.3);
    if (execute && mask == kPresentationKinds) benchgoal::report("stadium presentation kinds' share", ms - gNoKindsMs, "ms a frame", "<=", 0.6);
    const u32 drawn = stfxTakeDrawnKinds();
    if ((drawn & mask) != mask) {
        char m[96];
        std::snprintf(m, sizeof m, "kinds 0x%x were not drawn", mask & ~drawn);
        state.SkipWithError(m);
    }
    state.counters["kinds drawn"] = f64(drawn & mask);
    scnr::setCamera(nullptr, nullptr);
}

// With the GE drawing the lists, and with the GE only taking them (the CPU's share).
void BM_StadiumNoKinds(benchmark::State& s) { run(s, 0, true); }
void BM_StadiumMatchKinds(benchmark::State& s) { run(s, kMatchKinds, true); }
void BM_StadiumPresentationKinds(benchmark::State& s) { run(s, kPresentationKinds, true); }
void BM_StadiumNoKindsCpuOnly(benchmark::State& s) { run(s, 0, false); }
void BM_StadiumMatchKindsCpuOnly(benchmark::State& s) { run(s, kMatchKinds, false); }
void BM_StadiumPresentationKindsCpuOnly(benchmark::State& s) { run(s, kPresentationKinds, false); }
BENCHMARK(BM_StadiumNoKinds)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StadiumMatchKinds)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StadiumPresentationKinds)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StadiumNoKindsCpuOnly)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StadiumMatchKindsCpuOnly)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StadiumPresentationKindsCpuOnly)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
