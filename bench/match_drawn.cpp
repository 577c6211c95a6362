// The sample match as a user plays it: the whole program headless over the
// sample disc with the README's pad script, every frame drawn through the GE
// (the stadium, 22 players, the referee, the ball and its shadow). Times the
// frames of the match flow, from its first frame until the engine says the
// match is over, and reports how many times faster than real time they run on
// one core; the goal is at least 10 (1.67 ms a frame).
#include "goal_line.h"
#include "../tests/support/program_rig.h"

#include "console/ctrl.h"
#include "program/flow.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr u32 kFrameLimit = 9000;   // the match ends near frame 4,500

struct Run {
    Clock::time_point last;
    double seconds = 0;
    u32 frames = 0;
    bool started = false, over = false;
};
Run gRun;

void hook(u32 frame) {
    const Clock::time_point now = Clock::now();
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    const bool inMatch = flowGetMode(0) == FLOW_MATCH;
    if (inMatch && gRun.started && !gRun.over) {
        gRun.seconds += std::chrono::duration<double>(now - gRun.last).count();
        ++gRun.frames;
    }
    gRun.started = gRun.started || inMatch;
    if (gRun.started && !gRun.over && gwbGet()->run.matchOver) {
        gRun.over = true;
        sysRequestExit();
    }
    gRun.last = Clock::now();
}

void BM_DrawnMatch(benchmark::State& state) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) {
        state.SkipWithError("no sample disc: build the project first");
        return;
    }
    double seconds = 0;
    u32 frames = 0;
    for (auto _ : state) {
        gRun = {};
        gRun.last = Clock::now();
        rig::runProgram(disc, kFrameLimit, hook);
        if (!gRun.over) {
            state.SkipWithError("the match did not end within the frame limit");
            return;
        }
        seconds += gRun.seconds;
        frames = gRun.frames;
        state.SetIterationTime(gRun.seconds);
    }
    const double perFrame = seconds / double(frames) / double(state.iterations());
    std::printf("drawn match: %u frames, %.2f ms a frame, %.1f x real time (goal 10)\n", frames, perFrame * 1000,
                1.0 / 59.94 / perFrame);
    benchgoal::report("drawn match", 1.0 / 59.94 / perFrame, "x real time", ">=", 10);
    state.counters["frames"] = frames;
    state.counters["ms_per_frame"] = perFrame * 1000;
    state.counters["x_real_time"] = 1.0 / 59.94 / perFrame;
}
BENCHMARK(BM_DrawnMatch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
