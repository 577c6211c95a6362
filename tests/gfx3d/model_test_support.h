// A started display core with heaps, the model textures registered, and
// helpers that place model blocks in console memory, build their work areas,
// run one frame and probe the drawn picture.
#pragma once

#include "gfx_rig.h"
#include "model_samples.h"

#include "gfx3d/lights.h"
#include "gfx3d/model_draw.h"
#include "gfx3d/render_state.h"
#include "gfx3d/view.h"
#include "runtime/heap.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace mdltest {

struct Rgb {
    int r, g, b;
};

struct ModelRig : gfxrig::Rig {
    void SetUp() override {
        Rig::SetUp();
        memInit();
        memCreateHeap(1, 0x09400000, 0x09E00000);
        memSetCurrentHeap(1);
        vwInit();
        rstMaterialDefaults();
        lgtClearAll();
        for (const auto& rec : mdlw::modelTextures()) {
            void* p = place(rec);
            txmRegister(static_cast<TexImage*>(p));
        }
        look(0, -60, -250);
    }
    void TearDown() override {
        memShutdown();
        Rig::TearDown();
    }

    static void* place(const std::vector<u8>& bytes) {
        void* p = memAllocAligned(1, 64, u32(bytes.size()));
        std::memcpy(p, bytes.data(), bytes.size());
        return p;
    }

    // A model block in console memory; the check must pass.
    static ModelData* load(const mdlw::Model& m) {
        const std::vector<u8> b = mdlw::build(m);
        auto* model = static_cast<ModelData*>(place(b));
        EXPECT_EQ(mdlCheckBlock(model, u32(b.size())), 1);
        return model;
    }

    static ModelWork* workFor(const ModelData* model) {
        auto* w = static_cast<ModelWork*>(memAllocAligned(1, 64, mdlWorkSize(model)));
        mdlBuildWork(model, w);
        return w;
    }

    // The camera at `eye`, looking along +z.
    static void look(f32 x, f32 y, f32 z) {
        ScePspFMatrix4 v{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1}};
        vwSetViewMatrix(&v);
    }

    // The camera at `eye` looking at `target` (world y grows downwards, as on the screen).
    static void lookAt(f32 ex, f32 ey, f32 ez, f32 tx, f32 ty, f32 tz) {
        f32 f[3] = {tx - ex, ty - ey, tz - ez};
        const f32 lf = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (f32& c : f) c /= lf;
        f32 x[3] = {f[2], 0, -f[0]};
        const f32 lx = std::sqrt(x[0] * x[0] + x[2] * x[2]);
        x[0] /= lx, x[2] /= lx;
        const f32 y[3] = {f[1] * x[2] - f[2] * x[1], f[2] * x[0] - f[0] * x[2], f[0] * x[1] - f[1] * x[0]};
        const f32 e[3] = {ex, ey, ez};
        ScePspFMatrix4 m{};
        for (int i = 0; i < 3; ++i) {
            m.m[4 * i] = x[i], m.m[4 * i + 1] = y[i], m.m[4 * i + 2] = f[i];
            m.m[12] -= e[i] * x[i], m.m[13] -= e[i] * y[i], m.m[14] -= e[i] * f[i];
        }
        m.m[15] = 1;
        vwSetViewMatrix(&m);
    }

    static ScePspFMatrix4 at(f32 x, f32 y, f32 z) { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }

    // Clears the frame and runs the 3D frame start: the picture goes into the draw buffer.
    static void beginFrame(u32 clear = 0) {
        gfxListResetFrame();
        // Lists end where the words stop: nothing of an earlier frame stays behind them.
        const DisplayListBuffer& b = gfxListBuffer();
        std::memset(mem::ptr<void>(b.frameStart), 0, b.size);
        gfxClearScreen(clear);
        gfxFrameStartTask();
    }

    static Rgb rgb(int x, int y) {
        const u16 p = pixel(gfxDrawBufferAddr(), x, y);
        return {(p & 31) << 3, ((p >> 5) & 31) << 3, ((p >> 10) & 31) << 3};
    }
    static bool background(int x, int y) {
        const Rgb c = rgb(x, y);
        return c.r == 0 && c.g == 0 && c.b == 0;
    }
    // Screen position of a point in 3D space, for the camera of look().
    static void project(f32 x, f32 y, f32 z, int* sx, int* sy) {
        const f32* m = vwGetViewMatrix()->m;
        const f32 vx = x * m[0] + y * m[4] + z * m[8] + m[12], vy = x * m[1] + y * m[5] + z * m[9] + m[13],
                  vz = x * m[2] + y * m[6] + z * m[10] + m[14];
        const f32 k = vwState().screenDistance / kVwAspect;
        *sx = int(240.0f + k * vx / vz);
        *sy = int(136.0f + k * vy / vz);
    }
};

}  // namespace mdltest

namespace mdltest {

// Every word of the lists built since the last beginFrame.
inline std::vector<u32> listWords() {
    const DisplayListBuffer& b = gfxListBuffer();
    std::vector<u32> out;
    for (u32 a = b.frameStart; a < b.frameStart + b.used; a += 4) out.push_back(*mem::ptr<u32>(a));
    return out;
}
inline int countCmd(const std::vector<u32>& w, u32 cmd) {
    int n = 0;
    for (u32 x : w) n += (x >> 24) == cmd;
    return n;
}
inline std::vector<u32> argsOf(const std::vector<u32>& w, u32 cmd) {
    std::vector<u32> out;
    for (u32 x : w)
        if ((x >> 24) == cmd) out.push_back(x & 0xFFFFFF);
    return out;
}

}  // namespace mdltest
