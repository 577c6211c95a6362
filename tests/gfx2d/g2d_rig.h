// A console with a heap, the display core and the 2D layer started, and a
// frame that draws a 3D picture and then the four 2D layer passes.
#pragma once

#include "console/gu.h"
#include "console/log.h"
#include "console/memory.h"
#include "gfx2d/image_set.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/texture_names.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace g2d {

inline constexpr u32 kHeapBase = 0x09400000, kHeapEnd = 0x09C00000;

// A size x size texture of one 32-bit colour, registered under id and name.
inline TexHandle* namedTexture(u32 id, const char* name, int size, u32 colour) {
    const std::vector<u32> px(size_t(size) * size_t(size), colour);
    const TxhRect r{0, 0, size, size};
    TexHandle* tex = txhCreateFromPixels(id, 4, &r, px.data(), nullptr);
    txhAddName(id, name);
    return tex;
}

struct Rig : ::testing::Test {
    void SetUp() override {
        rig::bootConsole(kHeapBase, kHeapEnd);
        txmInit();
        gfxInit();
        vwInit();
        rqInit();
        txhAddNameList(txhBuiltinNameList());
        txhInitNames(256);
    }
    void TearDown() override {
        txmShutdown();
        memShutdown();
        kernel::halt();
    }

    // One frame: the 3D frame start, `draw3d`, the frame-node pass and the
    // layer passes in task order, then the swap; returns the shown buffer.
    static u32 frame(const std::function<void()>& draw3d = {}) {
        gfxListResetFrame();
        gfxFrameStartTask();
        if (draw3d) draw3d();
        rqRunFrameNodes();
        rqDrawLayer2();
        rqDrawLayer0();
        rqDrawLayer3();
        rqDrawLayer1();
        gfxEndFrame(1);
        return gfxDisplayBufferAddr();
    }

    struct Rgb { int r, g, b; };
    static Rgb at(u32 buffer, int x, int y) {
        const u16 p = rdU16(mem::ptr<u8>(buffer + u32(y * 512 + x) * 2));
        return {(p & 31) << 3, ((p >> 5) & 31) << 3, ((p >> 10) & 31) << 3};
    }
    // Screen pixel of a point in screen-centred coordinates.
    static Rgb atCentred(u32 buffer, int x, int y) { return at(buffer, x + 240, y + 136); }

    // A square of half size h at view depth z through the 3D transform.
    static void square3d(f32 h, f32 z, u32 abgr) {
        struct V { f32 x, y, z; };
        gfxListBegin(0);
        auto* v = static_cast<V*>(sceGuGetMemory(4 * sizeof(V)));
        v[0] = {-h, -h, z};
        v[1] = {h, -h, z};
        v[2] = {-h, h, z};
        v[3] = {h, h, z};
        ScePspFMatrix4 unit{};
        for (int i = 0; i < 4; ++i) unit.m[i * 5] = 1.0f;
        sceGuSetMatrix(GU_MODEL, &unit);
        sceGuDisable(GU_TEXTURE_2D);
        sceGuColor(abgr);
        sceGuDrawArray(GU_TRIANGLE_STRIP, GU_VERTEX_32BITF, 4, nullptr, v);
        sceGuEnable(GU_TEXTURE_2D);
        gfxListEnd();
    }
};

// An image set file handed to the image sets as its load would hand it over.
inline void loadSet(int set, const std::vector<u8>& bytes) {
    void* block = memAlloc(1, u32(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    FileLoadResult r{};
    std::memcpy(r.callerData, &set, 4);
    r.fileId = imsBootFileTable()[set].fileId;
    r.data = mem::addrOf(block);
    r.size = u32(bytes.size());
    imsOnLoaded(&r);
}

// Captured log lines that hold `text`.
inline int logLinesWith(const std::string& text) {
    const auto lines = logCaptured();
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

inline bool near(const Rig::Rgb& c, int r, int g, int b, int tol = 16) {
    return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

}  // namespace g2d
