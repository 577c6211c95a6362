// A fresh console with the display core started, and small drawing helpers.
#pragma once

#include "console/gu.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/texture_manager.h"

#include <gtest/gtest.h>

namespace gfxrig {

struct Rig : ::testing::Test {
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        txmInit();
        gfxInit();
    }
    void TearDown() override { kernel::halt(); }

    static u16 pixel(u32 buffer, int x, int y) { return rdU16(mem::ptr<u8>(buffer + u32(y * 512 + x) * 2)); }

    // An untextured rectangle of one colour (ABGR) in a general list of the frame.
    static void fillRect(s16 x0, s16 y0, s16 x1, s16 y1, u32 colour) {
        struct V { s16 x, y; u16 z; };
        gfxListBegin(0);
        auto* v = static_cast<V*>(sceGuGetMemory(2 * sizeof(V)));
        v[0] = {x0, y0, 0};
        v[1] = {x1, y1, 0};
        sceGuDisable(GU_TEXTURE_2D);
        sceGuDisable(GU_BLEND);
        sceGuDepthFunc(1);
        sceGuColor(colour);
        sceGuDrawArray(GU_SPRITES, GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, v);
        sceGuEnable(GU_TEXTURE_2D);
        gfxListEnd();
    }
};

}  // namespace gfxrig
