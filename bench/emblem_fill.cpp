// The emblem editor's flood fill on its 64 x 64 canvas: a one-pixel
// serpentine maze filled from one end (about 2,000 passes) and the open
// canvas from a corner (about 127 passes), each with the plain passes that
// visit every pixel filled so far and with the passes that visit only the
// last pass's new pixels. Goals: the maze within one frame (16.7 ms), the
// open canvas within 1 ms.
#include "goal_line.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "runtime/heap.h"
#include "screens/misc/emblem_editor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kHeapBase = 0x09000000, kHeapEnd = 0x09E00000;
constexpr int kSide = 64;
constexpr u8 kWall = 2, kFloor = 1, kPaint = 3;

void texture(u32 id, int side, const std::vector<u8>& px, const std::vector<u8>& pal) {
    TexImage* t = txmCreate(nullptr, id, kTexKindT8, side, side);
    txmSetPixels(t, px.data());
    txmWriteClut(t, pal.data());
    txhAcquire(t);
}

struct Editor {
    std::vector<u8> maze = std::vector<u8>(kSide * kSide, kFloor), open = std::vector<u8>(kSide * kSide, kFloor);
    Editor() {
        mem::init();
        mem::reset();
        kernel::boot();
        memInit();
        memCreateHeap(1, kHeapBase, kHeapEnd);
        memSetCurrentHeap(1);
        txmInit();
        gfxInit();
        vwInit();
        rqInit();
        // Odd rows are walls with one gap, at the right end and the left end in turn.
        for (int y = 1; y < kSide; y += 2)
            for (int x = 0; x < kSide; ++x) maze[size_t(y * kSide + x)] = (y / 2) % 2 == 0 ? (x == kSide - 1 ? kFloor : kWall) : (x == 0 ? kFloor : kWall);
        std::vector<u8> pal(1024);
        for (int i = 0; i < 256; ++i) pal[size_t(4 * i)] = u8(i), pal[size_t(4 * i + 3)] = 255;
        texture(0xCF20, kSide, open, pal);
        texture(0xCF21, 16, std::vector<u8>(256), pal);
        emdReset();
        emdLayerSetTexture(0, 0xCF20);
        emdLayerSetTexture(2, 0xCF21);
        emdImageSizeSet({kSide, kSide});
        const EmdRect r{-64, -64, 128, 128};
        for (int n = 0; n < 3; ++n) emdViewRectSet(n, &r);
        EmdRange all{0, 255};
        emdPalRangeSet(&all);
        emdOpen();
        emdStart();
    }
};

Editor& editor() {
    static Editor e;
    return e;
}

void fill(benchmark::State& state, bool mazeCase) {
    Editor& e = editor();
    const bool plain = state.range(0) == 1;
    emdFillSetPlain(plain);
    const std::vector<u8>& start = mazeCase ? e.maze : e.open;
    const int expected = int(std::count(start.begin(), start.end(), kFloor));
    EmdPoint seed{};
    emdPixelToScreen({0, 0}, &seed);
    emdCursorSet(seed);
    const benchgoal::Timer timer;
    for (auto _ : state) {
        std::memcpy(emdLayerPixels(1), start.data(), start.size());
        emdPenColorSet(kPaint);
        emdFillStart();
        emdFillSlot();
        benchmark::ClobberMemory();
    }
    benchgoal::report(std::string("emblem fill, ") + (mazeCase ? "maze" : "open canvas") + (plain ? ", plain passes" : ", new pixels only"),
                      timer.perIteration(state.iterations()) * 1e3, "ms", plain ? "" : "<=", mazeCase ? 16.7 : 1.0);   // plain: for comparison
    const u8* c = emdLayerPixels(1);
    const int painted = int(std::count(c, c + kSide * kSide, kPaint));
    if (painted != expected) state.SkipWithError("the fill did not reach every floor pixel");
    state.SetLabel(plain ? "plain passes" : "new pixels only");
    state.counters["goal_ms"] = mazeCase ? 16.7 : 1.0;
    emdFillSetPlain(0);
}

void BM_FillMaze(benchmark::State& state) { fill(state, true); }
void BM_FillOpen(benchmark::State& state) { fill(state, false); }

}  // namespace

BENCHMARK(BM_FillMaze)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillOpen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
