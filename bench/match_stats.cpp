// A whole match at the default length, drawing off, played twice in one run:
// with statistics recording off and on. The figure is the slowdown that
// recording costs (the goal: at most 20%), and the time of the full-time
// summary pair over the log the match left.
#include "goal_line.h"
#include "../tests/match/match_rig.h"

#include "match/match_stats.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Seconds of one whole match; negative when it did not end.
double playOnce(bool recording, u32* events) {
    matchrig::boot();
    if (!matchrig::prepare(1)) {
        matchrig::halt();
        return -1.0;
    }
    if (recording) mssStartEventLog(-1);
    const auto t0 = std::chrono::steady_clock::now();
    matchrig::play(200000);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const bool over = gwbGet()->run.matchOver != 0;
    *events = gmoEvEnd();
    mssStopEventLog();
    matchrig::halt();
    return over ? s : -1.0;
}

void BM_WholeMatchRecording(benchmark::State& state) {
    double off = 0.0, on = 0.0;
    u32 events = 0;
    for (auto _ : state) {
        const double a = playOnce(false, &events), b = playOnce(true, &events);
        if (a < 0.0 || b < 0.0) {
            state.SkipWithError("the match did not end");
            return;
        }
        off += a;
        on += b;
    }
    const double slowdown = off > 0.0 ? on / off - 1.0 : 0.0;
    state.counters["off_ms"] = off * 1000.0 / double(state.iterations());
    state.counters["on_ms"] = on * 1000.0 / double(state.iterations());
    state.counters["slowdown_pct"] = slowdown * 100.0;
    benchgoal::report("statistics recording's slowdown", slowdown * 100.0, "%", "<=", 20);
    state.counters["events"] = events;
    if (slowdown > 0.20) state.SkipWithError("recording slows the match by more than 20%");
}
BENCHMARK(BM_WholeMatchRecording)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The summary pair over a full log of 6,000 events.
void BM_SummaryPairFullLog(benchmark::State& state) {
    matchrig::boot();
    if (!matchrig::prepare(1)) {
        state.SkipWithError("match set-up failed");
        return;
    }
    static constexpr u8 kKinds[] = {10, 11, 11, 13, 12, 11, 6, 11, 3, 11, 12, 7};
    u32 n = 0;
    while (gmoEvEnd() < kGmoEventCapacity) {
        u8 rest[14] = {};
        wrU16(rest, u16((n * 97) % 65000));
        rest[3] = u8(n % 4);
        const u8 kind = n % 60 == 0 ? u8(GMO_EV_TIME) : kKinds[n % sizeof kKinds];
        gmoLogEvent(kind, kind == GMO_EV_TIME ? u8(n / 60 % 90) : u8((n % 2) << 5 | (n / 3) % 11), rest);
        ++n;
    }
    for (auto _ : state) mssPostMatchSummary();
    state.counters["events"] = gmoEvEnd();
    matchrig::halt();
}
BENCHMARK(BM_SummaryPairFullLog)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
