// One match-like frame at 480 x 272: 22 sample figures, the pitch and the ball,
// each drawn through the model entry points (joint matrices times view, skin
// matrices, bone command block, morph, meshes, the cape patch). Measured with
// the GE running the lists, and with the GE only taking them, which leaves the
// engine's own work.
#include "goal_line.h"
#include "console/ge/ge.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/lights.h"
#include "gfx3d/model_draw.h"
#include "gfx3d/render_state.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "model_samples.h"
#include "runtime/heap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Both pointers lead into heap 1 and nothing here frees them, so a placed model lasts as long as
// the process.
struct Placed {
    const ModelData* model;
    ModelWork* work;
    ScePspFMatrix4 world;
};

std::vector<Placed> gScene;
// Both benchmarks and all their repetitions share one scene. A second pass through setUp would
// reset the memory under the models in gScene and append another 24.
bool gReady = false;

// Copies a built block to heap 1 at a 64-byte boundary, so it needs the heap that setUp creates.
void* place(const std::vector<u8>& b) {
    void* p = memAllocAligned(1, 64, u32(b.size()));
    std::memcpy(p, b.data(), b.size());
    return p;
}

ModelWork* workFor(const ModelData* m) {
    auto* w = static_cast<ModelWork*>(memAllocAligned(1, 64, mdlWorkSize(m)));
    mdlBuildWork(m, w);
    return w;
}

// A row-vector translation: x, y and z sit in elements 12 to 14, where frame later reads x back.
ScePspFMatrix4 at(f32 x, f32 y, f32 z) { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }

// Row-vector view from eye to target; world y grows downwards, as on the screen.
ScePspFMatrix4 lookAt(const f32 e[3], const f32 t[3]) {
    f32 f[3] = {t[0] - e[0], t[1] - e[1], t[2] - e[2]};
    auto norm = [](f32* v) {
        const f32 l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i) v[i] /= l;
    };
    norm(f);
    // The cross product of (0, 1, 0) with f. It has no length when the eye is straight above or
    // below the target, so such a view cannot be built. For setUp's camera f is about (0, 0.306,
    // 0.952) and x becomes (1, 0, 0).
    f32 x[3] = {f[2], 0, -f[0]};   // down x forward
    norm(x);
    const f32 y[3] = {f[1] * x[2] - f[2] * x[1], f[2] * x[0] - f[0] * x[2], f[0] * x[1] - f[1] * x[0]};
    ScePspFMatrix4 m{};
    // The axes go into the columns, because a row vector times the matrix takes its dot product
    // with each column.
    for (int i = 0; i < 3; ++i) {
        m.m[4 * i] = x[i];
        m.m[4 * i + 1] = y[i];
        m.m[4 * i + 2] = f[i];
    }
    // Moves the eye to the origin. With setUp's camera the target then lies at (0, 0, 2941), its
    // distance from the eye.
    m.m[12] = -(e[0] * x[0] + e[1] * x[1] + e[2] * x[2]);
    m.m[13] = -(e[0] * y[0] + e[1] * y[1] + e[2] * y[2]);
    m.m[14] = -(e[0] * f[0] + e[1] * f[1] + e[2] * f[2]);
    m.m[15] = 1;
    return m;
}

void setUp() {
    if (gReady) return;
    mem::init();
    mem::reset();
    kernel::boot();
    txmInit();
    gfxInit();
    memInit();
    memCreateHeap(1, 0x09400000, 0x09E00000);
    memSetCurrentHeap(1);
    vwInit();
    rstMaterialDefaults();
    lgtClearAll();
    // Registers the heap copy and not the vector's own bytes, so the image does not depend on how
    // long the vector lives.
    for (const auto& rec : mdlw::modelTextures()) txmRegister(static_cast<TexImage*>(place(rec)));
    const f32 eye[3] = {0, -900, -2600}, target[3] = {0, 0, 200};
    const ScePspFMatrix4 view = lookAt(eye, target);
    vwSetViewMatrix(&view);
    vwSetFogRange(2000, 6000);
    const f32 sun[4] = {0.3f, 1, 0.5f, 0}, white[4] = {0.9f, 0.9f, 0.85f, 1}, fill[4] = {-0.5f, 0.2f, -1, 0},
              blue[4] = {0.2f, 0.2f, 0.35f, 1};
    lgtSetKind1(0, sun, white);
    lgtSetKind1(1, fill, blue);

    const std::vector<u8> fig = mdlw::build(mdlw::figure());
    auto add = [](const std::vector<u8>& b, ScePspFMatrix4 world) {
        const auto* m = static_cast<const ModelData*>(place(b));
        // The placed copy is checked before a work area is built from it; a block that is turned
        // down ends the process.
        if (!mdlCheckBlock(m, u32(b.size()))) std::abort();
        gScene.push_back({m, workFor(m), world});
    };
    add(mdlw::build(mdlw::pitch()), at(0, 0, 0));
    // Two rows of eleven, staggered in depth by i % 3. Figure 13 gets x = -1800 + 2 * 340 = -1120
    // and z = 500 + 60 = 560.
    for (int i = 0; i < 22; ++i) {
        // Every figure has its own copy: morphs write into the block.
        const f32 x = -1800.0f + 340.0f * f32(i % 11), z = i < 11 ? -500.0f : 500.0f;
        add(fig, at(x, 0, z + 60.0f * f32(i % 3)));
    }
    add(mdlw::build(mdlw::football()), at(120, -6, 0));
    gReady = true;
}

void frame(int n) {
    gfxListResetFrame();
    gfxClearScreen(0x208020);
    gfxFrameStartTask();
    for (Placed& p : gScene) {
        // Figures are told from the pitch and the ball by joint count alone, so another model with
        // that count would be posed too.
        if (p.model->jointCount == mdlw::kFigureJoints) {
            // A little pose: the chest and the arms swing, the morph breathes.
            ScePspFMatrix4* j = mdlWorkMatrices(p.work);
            // World x shifts the phase, so neighbours in a row differ while the two figures that
            // share an x move alike. The result stays within 0.3 of zero, which keeps the morph
            // weight between 0.2 and 0.8. The pose is assigned, not added, so it does not drift
            // over the frames.
            const f32 a = 0.3f * std::sin(0.1f * f32(n) + p.world.m[12]);
            j[mdlw::kChest].m[12] = 4 * a;
            j[mdlw::kArmL].m[13] = -74 + 3 * a;
            j[mdlw::kArmR].m[13] = -74 - 3 * a;
            p.work->morphWeights.get()[0] = 0.5f + a;
        }
        mdlDrawNow(p.model, p.work, &p.world);
    }
    // Waits for the display list to finish, so the GE's work counts towards the frame that caused
    // it.
    sceGuSync(0, 0);
}

void run(benchmark::State& state, bool execute) {
    setUp();
    ge::setExecute(execute);
    int n = 0;
    // Started after setUp, so building the scene in the first run is not measured.
    const benchgoal::Timer timer;
    for (auto _ : state) frame(n++);
    benchgoal::report(execute ? "model frame, 22 figures" : "model frame, engine only", timer.perIteration(state.iterations()) * 1e3, "ms");
    // One more frame is drawn with the GE on, outside the timing, so that the engine-only run has
    // triangles to count as well. Clearing the statistics first limits the count to this frame.
    ge::setExecute(true);
    state.counters["refused"] = f64(mdlRefusedCount() + gfxListRefusedCount());
    ge::clearStats();
    frame(n);
    state.counters["triangles/frame"] = f64(ge::stats().triangles);
    if (const char* out = std::getenv("QAL_BENCH_DUMP")) {
        FILE* f = std::fopen(out, "wb");
        std::fprintf(f, "P6 480 272 255\n");
        for (int y = 0; y < 272; ++y)
            for (int x = 0; x < 480; ++x) {
                // Rows are 512 pixels apart though 480 are shown, at two bytes a pixel: x = 3, y =
                // 2 is at byte (2 * 512 + 3) * 2 = 2054.
                const u16 px = *mem::ptr<u16>(gfxDrawBufferAddr() + u32(y * 512 + x) * 2);
                // Red is in the low five bits, then green, then blue. 0x1204 gives 32, 128, 32.
                const u8 rgb[3] = {u8((px & 31) << 3), u8(((px >> 5) & 31) << 3), u8(((px >> 10) & 31) << 3)};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
    }
}

void BM_ModelFrame(benchmark::State& state) { run(state, true); }
void BM_ModelFrameEngineOnly(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_ModelFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ModelFrameEngineOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
