// One million mixed allocations and frees of 16-4096 bytes, on one heap through
// the heap interface (lock included) and through the host's malloc/free, on the
// same sequence in the same run, each block's first byte written on both sides.
// Prints the median ratio at the end.
#include "goal_line.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "runtime/heap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <vector>

namespace {

constexpr u32 kOps = 1000000;
constexpr u32 kSlots = 4096;
constexpr u32 kHeapBase = 0x09000000;
constexpr u32 kHeapEnd = kHeapBase + 0x1000000;
constexpr HeapId kHeap = 6;

struct Op {
    u32 slot;
    u32 size;  // 0: free the slot
};

const std::vector<Op>& sequence() {
    static const std::vector<Op> ops = [] {
        std::vector<Op> v;
        v.reserve(kOps);
        std::mt19937 rng(2024);
        std::vector<u32> used, freeSlots;
        for (u32 i = 0; i < kSlots; ++i) freeSlots.push_back(kSlots - 1 - i);
        while (v.size() < kOps) {
            bool doFree = !used.empty() && (freeSlots.empty() || used.size() > 2000 || rng() % 2);
            if (doFree) {
                u32 i = rng() % used.size();
                v.push_back({used[i], 0});
                freeSlots.push_back(used[i]);
                used[i] = used.back();
                used.pop_back();
            } else {
                u32 s = freeSlots.back();
                freeSlots.pop_back();
                used.push_back(s);
                v.push_back({s, static_cast<u32>(16 + rng() % (4096 - 16 + 1))});
            }
        }
        // Leave nothing behind, so every run starts from the same state.
        for (u32 s : used) v.push_back({s, 0});
        return v;
    }();
    return ops;
}

void* gSlots[kSlots];

void runHeap() {
    for (const Op& op : sequence()) {
        if (op.size) {
            gSlots[op.slot] = memAlloc(kHeap, op.size);
            static_cast<u8*>(gSlots[op.slot])[0] = 1;
        } else {
            memFree(gSlots[op.slot]);
        }
    }
}

void runHost() {
    for (const Op& op : sequence()) {
        if (op.size) {
            gSlots[op.slot] = std::malloc(op.size);
            static_cast<u8*>(gSlots[op.slot])[0] = 1;
        } else {
            std::free(gSlots[op.slot]);
        }
    }
}

void setUpHeap() {
    mem::init();
    kernel::boot();
    memInit();
    memCreateHeap(kHeap, kHeapBase, kHeapEnd);
    memSetCurrentHeap(kHeap);
}

void BM_HeapMemAlloc(benchmark::State& state) {
    setUpHeap();
    sequence();
    for (auto _ : state) runHeap();
    state.counters["ops/s"] = benchmark::Counter(double(state.iterations()) * double(sequence().size()), benchmark::Counter::kIsRate);
    memShutdown();
    kernel::halt();
}
BENCHMARK(BM_HeapMemAlloc)->Unit(benchmark::kMillisecond);

void BM_HostMalloc(benchmark::State& state) {
    sequence();
    for (auto _ : state) runHost();
    state.counters["ops/s"] = benchmark::Counter(double(state.iterations()) * double(sequence().size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HostMalloc)->Unit(benchmark::kMillisecond);

double timeOf(void (*fn)()) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Side by side: after a warm-up of both, rounds of one run each, the order
    // alternating between rounds; medians of the times and of the per-round ratios.
    // The heap never gives memory back; neither does the host's malloc here, so
    // that no side pays for page faults the other does not.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    setUpHeap();
    sequence();
    for (int i = 0; i < 2; ++i) {
        runHeap();
        runHost();
    }
    constexpr int kRounds = 15;
    std::vector<double> heapMs, hostMs, ratios;
    for (int i = 0; i < kRounds; ++i) {
        double a, b;
        if (i % 2) {
            b = timeOf(runHost);
            a = timeOf(runHeap);
        } else {
            a = timeOf(runHeap);
            b = timeOf(runHost);
        }
        heapMs.push_back(a);
        hostMs.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("%zu operations, median of %d rounds: heap %.1f ms, host malloc %.1f ms, ratio heap/host %.2f (min %.2f, max %.2f)\n",
                sequence().size(), kRounds, median(heapMs), median(hostMs), median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    benchgoal::report("heap beside host malloc", median(ratios), "x the host's time");
    memShutdown();
    kernel::halt();
    return 0;
}
