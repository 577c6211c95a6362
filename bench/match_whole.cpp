// A whole match at the default length, in-process with drawing off: the frames
// it takes and how many times faster than real time it runs on one core.
#include "../tests/match/match_rig.h"

#include "console/log.h"

#include <benchmark/benchmark.h>

namespace {

void BM_WholeMatch(benchmark::State& state) {
    u32 frames = 0, steps = 0, spm = 0;
    for (auto _ : state) {
        state.PauseTiming();
        matchrig::boot();
        if (!matchrig::prepare(1)) {
            state.SkipWithError("match set-up failed");
            break;
        }
        spm = gmoStepsPerMinute(0);
        state.ResumeTiming();
        frames = matchrig::play(200000);
        state.PauseTiming();
        steps = mchGetStepCount();
        if (!gwbGet()->run.matchOver) state.SkipWithError("the match did not end");
        matchrig::halt();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["steps"] = steps;
    state.counters["steps_per_minute"] = spm;
    // real time of the match at 59.94 frames a second, over the wall-clock time of one match
    state.counters["x_real_time"] =
        benchmark::Counter(double(frames) / 59.94 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
