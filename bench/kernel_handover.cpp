// A hand-over of the processor: main signals a waiting higher-priority thread,
// which runs, waits again and gives the processor back. Two hand-overs per round.
#include "goal_line.h"
#include "console/kernel.h"

#include <benchmark/benchmark.h>

namespace {

SceUID gSema = 0;
volatile bool gStop = false;

int echo(SceSize, void*) {
    while (!gStop) sceKernelWaitSema(gSema, 1, nullptr);
    return 0;
}

void BM_HandOver(benchmark::State& state) {
    kernel::boot();
    gStop = false;
    gSema = sceKernelCreateSema("handover", 0, 0, 1, nullptr);
    SceUID t = sceKernelCreateThread("echo", echo, 20, 0x1000, 0, nullptr);
    sceKernelStartThread(t, 0, nullptr);
    const benchgoal::Timer timer;
    for (auto _ : state) sceKernelSignalSema(gSema, 1);
    benchgoal::report("kernel hand-over", timer.perIteration(state.iterations()) * 1e6 / 2, "us");
    gStop = true;
    sceKernelSignalSema(gSema, 1);
    state.counters["handovers/s"] = benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate);
    kernel::halt();
}
BENCHMARK(BM_HandOver)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
