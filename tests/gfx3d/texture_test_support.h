// What the texture tests share: a console with a heap and an empty registry,
// and small records made from linear pixel data.
#pragma once

#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace textest {

inline constexpr u32 kHeapBase = 0x09400000, kHeapEnd = 0x09C00000;

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig::bootConsole(kHeapBase, kHeapEnd);
        txmInit();
    }
    void TearDown() override {
        txmShutdown();
        memShutdown();
        kernel::halt();
    }
};

// A record of `kind` on the current heap, filled from linear pixels (all
// levels) and, for indexed kinds, a palette of RGBA words.
inline TexImage* make(u32 id, int kind, int w, int h, const std::vector<u8>& linear = {},
                      const std::vector<u32>& clut = {}, int extraLevels = 0) {
    TexImage* t = txmCreateMip(nullptr, id, kind, w, h, extraLevels);
    if (!t) return nullptr;
    if (!linear.empty()) {
        std::vector<u8> lin(linear);
        lin.resize(txmLinearBytes(t), 0);
        txmSetPixels(t, lin.data());
    }
    if (!clut.empty() && txmGetClut(t)) {
        std::vector<u32> c(clut);
        c.resize(txmClutEntryCount(t), 0);
        txmWriteClut(t, c.data());
    }
    return t;
}

inline std::vector<u8> linearOf(const TexImage* t) {
    std::vector<u8> out(txmLinearBytes(t));
    txmUnswizzle(out.data(), t);
    return out;
}

inline u32 rgba(u32 r, u32 g, u32 b, u32 a = 255) { return r | g << 8 | b << 16 | a << 24; }
inline u32 clutAt(const TexImage* t, int i) { return rdU32(txmClutEntry(t, i)); }

}  // namespace textest
