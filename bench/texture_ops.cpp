// Texture work: a 512 x 512 picture of 16 colours converted (palette
// building, then the swizzle) from 32-bit to each kind, and swizzled alone;
// and the registry's look-ups over 1,536 registered ids: hits spread over the
// buckets, misses, and the same id again (the one-entry cache).
#include "goal_line.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Times texture conversion, swizzling and registry look-ups on one shared console state. console()
// prepares the heap and both source pictures on first use, and registry() calls it before adding
// its own ids, so a benchmark picked alone by a filter still finds what it needs. The conversion
// and swizzle benchmarks free their textures and never register them, which keeps registry nodes
// free for the look-up benchmarks.
constexpr u32 kHeapBase = 0x09000000, kHeapEnd = 0x09E00000;
constexpr u32 kSourceId = 1;     // 8888
constexpr u32 kSourceT4Id = 5;   // the same picture in 4 bits

struct Console {
    Console() {
        mem::init();
        mem::reset();
        kernel::boot();
        memInit();
        memCreateHeap(1, kHeapBase, kHeapEnd);
        memSetCurrentHeap(1);
        txmInit();
        // 16 colours in bands and checks, so palette building meets them all early and often.
        TexImage* src = txmCreate(nullptr, kSourceId, kTexKind8888, 512, 512);
        std::vector<u32> px(512 * 512);
        for (u32 y = 0; y < 512; ++y)
            for (u32 x = 0; x < 512; ++x) {
                // Bands 32 pixels wide put all 16 colours in the first row, and each 64 rows shift
                // them by three. At x = 64, y = 64, c is 2 + 3 = 5, giving the pixel 0xFF23AF50.
                // More than 16 colours would not fit a 4-bit palette.
                const u32 c = ((x >> 5) + (y >> 6) * 3) & 15;
                px[y * 512 + x] = c * 16 | (255 - c * 16) << 8 | (c * 7) << 16 | 0xFF000000u;
            }
        txmSetPixels(src, px.data());
        // The source is registered before the conversion because txmConvert is given its id, not
        // its pointer.
        txmRegister(src);
        txmRegister(txmConvert(kSourceId, kSourceT4Id, kTexKindT4));
    }
};

Console& console() {
    // The local static runs the constructor once, on the first call, so later benchmarks reuse the
    // same heap and pictures.
    static Console c;
    return c;
}

void BM_Convert512(benchmark::State& state) {
    console();
    const u32 from = state.range(0) == kTexKindT4 ? kSourceT4Id : kSourceId;
    const int kind = int(state.range(1));
    for (auto _ : state) {
        TexImage* t = txmConvert(from, 2, kind);
        if (!t) {
            state.SkipWithError("conversion failed");
            break;
        }
        benchmark::DoNotOptimize(t);
        // Freeing inside the loop keeps repeated conversions from filling the heap, so the
        // measured time includes the allocation and the release.
        memFree(t);
    }
    static const char* names[] = {"", "T4", "T8", "5551", "8888"};
    state.SetLabel(std::string(names[state.range(0)]) + " to " + names[kind]);
}
BENCHMARK(BM_Convert512)
    ->Args({kTexKind8888, kTexKindT4})
    ->Args({kTexKind8888, kTexKindT8})
    ->Args({kTexKind8888, kTexKind5551})
    ->Args({kTexKindT4, kTexKindT8})
    ->Args({kTexKindT4, kTexKind5551})
    ->Args({kTexKindT4, kTexKind8888})
    ->Unit(benchmark::kMillisecond);

void BM_Swizzle512(benchmark::State& state) {
    console();
    const int kind = int(state.range(0));
    TexImage* t = txmCreate(nullptr, 3, kind, 512, 512);
    // The buffer is sized from the texture itself, as the linear size differs between kinds; the
    // same size gives the throughput below.
    std::vector<u8> lin(txmLinearBytes(t), 7);
    for (auto _ : state) {
        txmSwizzle(t, lin.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(lin.size()));
    memFree(t);
}
BENCHMARK(BM_Swizzle512)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

// 1,536 ids (the two sources' and 1,534 more) spread over the 128 buckets: 12 a chain.
struct Registry {
    std::vector<u32> ids;
    Registry() {
        console();
        ids = {kSourceId, kSourceT4Id};
        // The bound leaves two nodes for the sources already registered. Ids run from 1000 to 1000
        // + 1533 * 37 = 57721, clear of both source ids and below the range used for misses.
        for (u32 i = 0; i + 2 < kTexRegistryNodes; ++i) {
            const u32 id = 1000 + i * 37;
            TexImage* t = txmCreate(nullptr, id, kTexKind5551, 0, 0);
            txmRegister(t);
            ids.push_back(id);
        }
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

void BM_FindHits(benchmark::State& state) {
    const std::vector<u32>& ids = registry().ids;
    size_t i = 0;
    const benchgoal::Timer timer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(txmFind(ids[i]));
        // Stepping to a different id each time keeps the one-entry cache from answering, and the
        // comparison avoids a division in the timed loop.
        i = i + 1 == ids.size() ? 0 : i + 1;
    }
    benchgoal::report("texture registry look-up, hits", timer.perIteration(state.iterations()) * 1e9, "ns");
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FindHits);

void BM_FindMisses(benchmark::State& state) {
    registry();
    u32 i = 0;
    for (auto _ : state) {
        // The mask holds ids between 100000 and 165535, and consecutive look-ups differ.
        benchmark::DoNotOptimize(txmFind(100000 + (i & 0xFFFF)));   // above every registered id
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FindMisses);

void BM_FindCachedRepeat(benchmark::State& state) {
    const u32 id = registry().ids[700];
    for (auto _ : state) benchmark::DoNotOptimize(txmFind(id));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FindCachedRepeat);

}  // namespace

BENCHMARK_MAIN();
