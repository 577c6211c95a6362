// The text layer's own work for a full screen of text: 40 text objects of 50
// glyphs each (2,000 glyphs, all cached) whose strings change every frame,
// laid out and drawn into a display list per frame. The list is built but not
// sent, so the engine's rasterising is not counted. Prints the median frame.
#include "goal_line.h"
#include "console/gu.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "font_writer.h"
#include "gfx2d/font.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/text_object.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Times the changing, laying out and drawing of text, with the font, strings and objects prepared
// beforehand. setUp builds a font in memory, fills gStrings with two versions of each line and
// creates the objects in gTexts. frame then switches versions and records the drawing, and both
// the benchmark and main's own timed loop call it. setUp must succeed first, because frame indexes
// both globals unchecked.
constexpr int kObjects = 40;
constexpr int kGlyphs = 50;
constexpr u32 kList = 0x09800000;

std::vector<TextObj*> gTexts;
std::vector<std::string> gStrings[2];

bool setUp() {
    mem::init();
    mem::reset();
    kernel::boot();
    memInit();
    memCreateHeap(1, mem::kStaticEnd, 0x09700000);   // above the static records
    memSetCurrentHeap(1);
    txmInit();   // glyph pages are registered textures
    fontSysInit(0);
    fontInitTable(kFontDefCount, fontDefinitionTable());
    rqInit();
    fontw::FontIn f;
    f.greyLevels = 16;
    f.palette = fontw::greyPalette(16);
    std::vector<u32> ascii;
    for (u32 c = 0x20; c < 0x7F; ++c) ascii.push_back(c);
    if (!fontw::rasterise(f, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11, ascii)) return false;
    std::vector<u8> image = fontw::writeFont(f);
    // The slot gets a heap copy that stays allocated, since the vector holding the image dies when
    // setUp returns.
    auto* block = static_cast<u8*>(memAllocAny(u32(image.size())));
    std::memcpy(block, image.data(), image.size());
    if (!fontRelocate(fontGetSlot(23), block, u32(image.size()))) return false;
    for (int i = 0; i < kObjects; ++i) {
        for (int k = 0; k < 2; ++k) {
            char buf[kGlyphs + 1];
            // Fixed field widths keep the length at 44 for each i and k; the largest values, 274
            // goals and 3513 minutes at i = 39, still fit. The resize below adds six dots to reach
            // kGlyphs.
            std::snprintf(buf, sizeof buf, "Player %02d has %03d goals and %04d minutes %c%c%c", i, i * 7 + k,
                          i * 90 + k * 3, 'a' + k, 'b' + k, 'c' + k);
            std::string s(buf);
            s.resize(kGlyphs, '.');
            gStrings[k].push_back(s);
        }
        const f32 pos[3] = {-230.0f, -130.0f + 6.5f * f32(i), 1.0f};
        // Objects start with version 1, so the first frame after set-up, which picks version 0,
        // already changes each string.
        TextObj* t = txtNewAuto(23, pos, gStrings[1][size_t(i)].c_str());
        if (!t) return false;
        txtSetBox(t, 460.0f, 20.0f);
        gTexts.push_back(t);
    }
    return true;
}

void frame(int n) {
    for (int i = 0; i < kObjects; ++i) txtSetString(gTexts[size_t(i)], gStrings[n & 1][size_t(i)].c_str());
    rqRunFrameNodes();
    // The list starts 0x100000 bytes above the heap's end at 0x09700000, so recording cannot
    // overwrite the font or the text objects.
    sceGuStart(GU_SEND, mem::ptr<void>(kList), 0x100000);
    rqDrawLayerNow(0);
    sceGuFinish();
}

void BM_TextLayerFrame(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) frame(n++);
    state.SetItemsProcessed(state.iterations() * kObjects * kGlyphs);
}
BENCHMARK(BM_TextLayerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "text_layer: set-up failed\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // Each frame is timed on its own because a median needs single samples, while the benchmark
    // library averages over its iterations. With 600 sorted samples the median taken is index 300,
    // the upper of the two middle values.
    std::vector<double> ms;
    for (int n = 0; n < 600; ++n) {
        auto a = std::chrono::steady_clock::now();
        frame(n);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("text layer: %d glyphs in %d objects, median %.3f ms a frame (goal < 1 ms), best %.3f ms\n",
                kObjects * kGlyphs, kObjects, ms[ms.size() / 2], ms.front());
    benchgoal::report("text layer, 2,000 glyphs", ms[ms.size() / 2], "ms a frame (median)", "<=", 1);
    return 0;
}
