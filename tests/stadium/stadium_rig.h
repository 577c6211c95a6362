// A console with the display core, heaps 1 and 5 and the scene module set up,
// and small helpers that place file bytes in console memory.
#pragma once

#include "console/memory.h"
#include "runtime/heap.h"
#include "runtime/reloc_block.h"
#include "scene_render.h"
#include "scene_writer.h"
#include "stadium/scene_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace strig {

struct Rig : ::testing::Test {
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(scnr::begin(&why)) << why;
    }
    void TearDown() override {
        scnr::stop();
        scnr::end();
    }
    // The bytes on heap 1, 64-byte aligned; relocated as a table when asked.
    static SceneBlock place(const std::vector<u8>& bytes, bool relocate = false) {
        auto* p = static_cast<u8*>(memAllocAligned(1, 64, u32(bytes.size())));
        std::memcpy(p, bytes.data(), bytes.size());
        if (relocate) {
            EXPECT_EQ(fileRelocateBlock(p, u32(bytes.size())), 1);
        }
        return {p, u32(bytes.size())};
    }
    static bool startSample(scnr::Conditions c = {}) {
        std::string why;
        const bool ok = scnr::start(scnw::sampleSceneFiles(), c, &why);
        EXPECT_TRUE(ok) << why;
        return ok;
    }
    // The sample with both ends' crowds at level 2, one frame drawn.
    static bool startCrowded() {
        scnr::Conditions c;
        c.crowd[0] = c.crowd[1] = 2;
        if (!startSample(c)) return false;
        scnr::frame();
        return true;
    }
};

// The screen boxes of both goals in the current view: goal line to the tie
// supports, ground to above the bar, across the ties (one net is drawn at both ends).
struct ScreenBox {
    int x0 = 480, x1 = -1, y0 = 272, y1 = -1;
    bool holds(int x, int y) const { return x >= x0 - 3 && x <= x1 + 3 && y >= y0 - 3 && y <= y1 + 3; }
};
inline bool goalBoxes(ScreenBox boxes[2]) {
    for (int g = 0; g < 2; ++g)
        for (f32 x : {13440.0f, 14200.0f})
            for (f32 y : {0.0f, -742.0f})
                for (f32 z : {-1100.0f, 1100.0f}) {
                    int sx, sy;
                    if (!scnr::project(g ? x : -x, y, z, &sx, &sy)) return false;
                    ScreenBox& b = boxes[g];
                    b.x0 = std::min(b.x0, sx), b.x1 = std::max(b.x1, sx), b.y0 = std::min(b.y0, sy), b.y1 = std::max(b.y1, sy);
                }
    return true;
}

inline void put16(std::vector<u8>& b, size_t at, u16 v) { std::memcpy(b.data() + at, &v, 2); }
inline void put32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); }

}  // namespace strig
