// One frame through the GU and the GE: 20,000 lit, textured, depth-tested triangles
// over the 480 x 272 frame, then 4 full-screen alpha-blended textured sprites.
#include "goal_line.h"
#include "console/ge/ge.h"
#include "console/gu.h"
#include "console/memory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kList = 0x09000000;
constexpr u32 kMesh = 0x09200000;
// The 101 x 101 = 10,201 vertices stay within the reach of 16-bit indices.
constexpr int kGridX = 100, kGridY = 100;   // 100 x 100 quads = 20,000 triangles

// Field order and widths must agree with the vertex flags of the mesh draw in frame: texture,
// normal, position, 16 bits each.
struct MeshVertex { u16 u, v; s16 nx, ny, nz; s16 x, y, z; };   // 0x1000 | 0x42 | 0x100
static_assert(sizeof(MeshVertex) == 16);
struct SpriteVertex { u16 u, v; s16 x, y, z; };

// The pointers lead into console memory laid out by build. The scene owns none of it, and another
// build writes the same places again.
struct Scene {
    MeshVertex* verts;
    u16* indices;
    u8* tex8;
    u32* pal;
    u16* tex16;
    SpriteVertex* sprite;
};

Scene build() {
    mem::init();
    mem::reset();
    Scene s{};
    u32 at = kMesh;
    s.verts = mem::ptr<MeshVertex>(at);
    for (int j = 0; j <= kGridY; ++j)
        for (int i = 0; i <= kGridX; ++i) {
            const float fx = float(i) / kGridX, fy = float(j) / kGridY;
            const float x = (fx - 0.5f) * 10.6f, y = (fy - 0.5f) * 6.0f;
            const float h = 0.3f * std::sin(fx * 12.0f) * std::cos(fy * 9.0f);
            float nx = -0.3f * 12.0f * std::cos(fx * 12.0f) * std::cos(fy * 9.0f) / 10.6f;
            float ny = 0.3f * 9.0f * std::sin(fx * 12.0f) * std::sin(fy * 9.0f) / 6.0f;
            float nz = -1.0f;
            // Unit length keeps each component within -1 to 1, so the scaling by 32767 fits a
            // signed 16-bit value.
            const float l = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= l; ny /= l; nz /= l;
            // Positions are stored as eighths: x 5.3 becomes 21708, and the model matrix in frame
            // multiplies by 8 again. In texture coordinates 0x8000 stands for 1.0, so u runs from
            // 1.0 to 1.5 and v from 1.0 to 1.375; the scale and offset in frame turn these into 0
            // to 4 and 0 to 3 repeats.
            s.verts[j * (kGridX + 1) + i] = {u16(0x8000 + int(fx * 4096 * 4)), u16(0x8000 + int(fy * 4096 * 3)),
                                             s16(nx * 32767), s16(ny * 32767), s16(nz * 32767),
                                             s16(x / 8.0f * 32767), s16(y / 8.0f * 32767), s16(h / 8.0f * 32767)};
        }
    at += u32(sizeof(MeshVertex) * (kGridX + 1) * (kGridY + 1));
    at = (at + 15) & ~15u;
    s.indices = mem::ptr<u16>(at);
    int n = 0;
    for (int j = 0; j < kGridY; ++j)
        for (int i = 0; i < kGridX; ++i) {
            // The quad's corners are a and b on one row, c and d on the next: the first quad has
            // 0, 1, 101 and 102.
            const u16 a = u16(j * (kGridX + 1) + i), b = u16(a + 1), c = u16(a + kGridX + 1), d = u16(c + 1);
            // clockwise on screen
            s.indices[n++] = a; s.indices[n++] = b; s.indices[n++] = c;
            // Same winding as the first triangle; otherwise culling would drop half of each quad.
            s.indices[n++] = b; s.indices[n++] = d; s.indices[n++] = c;
        }
    at += u32(n * 2);
    at = (at + 15) & ~15u;
    s.tex8 = mem::ptr<u8>(at);   // 64 x 64 T8, swizzled
    // Swizzled order stores blocks of 16 bytes by 8 rows, 128 bytes each, four to a row of blocks.
    // Texel x 17, y 9 lands at 512 + 128 + 16 + 1 = 657.
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x)
            s.tex8[(y >> 3) * 8 * 64 + (x >> 4) * 128 + (y & 7) * 16 + (x & 15)] = u8(((x >> 3) ^ (y >> 3)) * 17 + x);
    at += 64 * 64;
    s.pal = mem::ptr<u32>(at);
    // Opaque colours with red in the low byte: entry 100 has red 44, green 155 and blue 188, as
    // red and blue wrap at 256.
    for (u32 i = 0; i < 256; ++i) s.pal[i] = 0xFF000000u | (i * 3 & 255) | ((255 - i) << 8) | ((i * 7 & 255) << 16);
    at += 1024;
    s.tex16 = mem::ptr<u16>(at);   // 64 x 64 5551 for the sprites
    // Each colour stays within five bits, 0 to 31, and the top bit makes every texel opaque.
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x) s.tex16[y * 64 + x] = u16(0x8000 | (x >> 1) | ((y >> 1) << 5) | (((x + y) >> 2) << 10));
    at += 64 * 64 * 2;
    s.sprite = mem::ptr<SpriteVertex>(at);
    s.sprite[0] = {0, 0, 0, 0, 0};
    // A sprite is given by two opposite corners, here stretching the 64 x 64 texture over the
    // whole frame.
    s.sprite[1] = {64, 64, 480, 272, 0};

    sceGuInit();
    return s;
}

ScePspFMatrix4 identity() {
    ScePspFMatrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

// The flags leave out just the draw calls. The clear and the state set-up stay, so the two partial
// timings both contain them and do not add up to the full frame.
void frame(const Scene& s, bool mesh = true, bool sprites = true) {
    sceGuStart(GU_SEND, mem::ptr<void>(kList), 0x80000);
    sceGuDrawBufferList(GU_PSM_5551, nullptr, 512);
    // A 512 x 272 buffer of 16-bit pixels takes 0x44000 bytes, so this offset lies two such
    // buffers after the start of the colour buffer.
    sceGuDepthBuffer(mem::ptr<void>(0x88000), 512);
    // 2048 - 240 and 2048 - 136, which puts the viewport's centre at the middle of the frame.
    sceGuOffset(1808, 1912);
    sceGuViewport(2048, 2048, 480, 272);
    // Depth is reversed, with near at 65535 and far at 0. The clear to 0 and the greater-or-equal
    // test below depend on it, and changing one alone would hide the mesh.
    sceGuDepthRange(65535, 0);
    sceGuScissor(0, 0, 480, 272);
    sceGuClearColor(0);
    sceGuClearDepth(0);
    sceGuClear(GU_COLOR_BUFFER_BIT | GU_DEPTH_BUFFER_BIT | GU_STENCIL_BUFFER_BIT);

    ScePspFMatrix4 p{};
    const float nearZ = 1.0f, farZ = 100.0f, d = 240.0f;
    p.m[0] = 2.0f * d / 480.0f;
    p.m[5] = -2.0f * d / 272.0f;
    p.m[10] = (farZ + nearZ) / (farZ - nearZ);
    // Takes w from z, so the view looks along positive z and the division by w gives the
    // perspective.
    p.m[11] = 1.0f;
    p.m[14] = -2.0f * farZ * nearZ / (farZ - nearZ);
    const ScePspFMatrix4 id = identity();
    sceGuSetMatrix(GU_PROJECTION, &p);
    sceGuSetMatrix(GU_VIEW, &id);
    ScePspFMatrix4 w{};
    w.m[0] = w.m[5] = w.m[10] = 8.0f;
    // At distance 5 the mesh's half width of 5.3 projects to about 254 pixels and its half height
    // of 3 to 144, just past the frame's 240 and 136.
    w.m[14] = 5.0f;
    w.m[15] = 1.0f;
    sceGuSetMatrix(GU_MODEL, &w);

    sceGuEnable(GU_DEPTH_TEST);
    sceGuDepthFunc(7);
    sceGuDepthMask(0);
    sceGuFrontFace(1);
    sceGuEnable(GU_CULL_FACE);
    sceGuShadeModel(1);
    sceGuEnable(GU_LIGHTING);
    sceGuEnable(GU_LIGHT0);
    sceGuEnable(GU_LIGHT1);
    const ScePspFVector3 l0 = {-0.4f, -0.6f, -1.0f}, l1 = {1.0f, 0.2f, -0.5f};
    sceGuLight(0, GU_DIRECTIONAL, GU_DIFFUSE, &l0);
    sceGuLightColor(0, GU_DIFFUSE, 0xE0E0E0);
    sceGuLight(1, GU_DIRECTIONAL, GU_DIFFUSE, &l1);
    sceGuLightColor(1, GU_DIFFUSE, 0x403020);
    sceGuLightMode(0);
    sceGuAmbient(0xFF202020);
    sceGuMaterial(7, 0xFFFFFFFF);
    sceGuEnable(GU_TEXTURE_2D);
    // The last argument declares the swizzled layout that build wrote; the sprite texture further
    // down is in plain rows and passes 0.
    sceGuTexMode(GU_PSM_T8, 0, 0, 1);
    sceGuTexImage(0, 64, 64, 64, s.tex8);
    sceGuClutMode(GU_PSM_8888, 0, 255, 0);
    // Counted in blocks of eight colours: 32 blocks load all 256 entries.
    sceGuClutLoad(32, s.pal);
    sceGuTexFunc(0, 1);
    sceGuTexFilter(1, 1);
    // Repeat mode, needed because the coordinates run up to 4 and 3.
    sceGuTexWrap(0, 0);
    sceGuTexScale(8.0f, 8.0f);
    sceGuTexOffset(-8.0f, -8.0f);
    if (mesh)
        sceGuDrawArray(GU_TRIANGLES, GU_INDEX_16BIT | GU_TEXTURE_16BIT | GU_NORMAL_16BIT | GU_VERTEX_16BIT,
                   kGridX * kGridY * 6, s.indices, s.verts);

    sceGuDisable(GU_LIGHTING);
    // The sprites must cover the mesh whatever depth it left behind.
    sceGuDisable(GU_DEPTH_TEST);
    sceGuDisable(GU_CULL_FACE);
    sceGuEnable(GU_BLEND);
    // Source alpha against one minus source alpha. The colour's alpha of 0x40 times the opaque
    // texels gives each sprite a weight of about a quarter.
    sceGuBlendFunc(0, 2, 3, 0, 0);
    sceGuTexMode(GU_PSM_5551, 0, 0, 0);
    sceGuTexImage(0, 64, 64, 64, s.tex16);
    sceGuTexFilter(0, 0);
    sceGuTexWrap(1, 1);
    sceGuColor(0x40FFFFFF);
    // Each sprite covers 480 x 272 = 130,560 pixels, so four blend 522,240.
    for (int i = 0; i < (sprites ? 4 : 0); ++i)
        sceGuDrawArray(GU_SPRITES, GU_TEXTURE_16BIT | GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, s.sprite);
    sceGuDisable(GU_BLEND);
    sceGuFinish();
    // A list started with GU_SEND does not run until it is sent.
    sceGuSendList(0, mem::ptr<void>(kList), nullptr);
    // Waiting here brings the drawing into the measured time and lets the next frame reuse the
    // list memory.
    sceGuSync(0, 0);
}

void run(benchmark::State& state, bool mesh, bool sprites) {
    const Scene s = build();
    // An untimed first frame takes the start-up costs; clearing the counters after it keeps the
    // per-frame figures in step with the iterations.
    frame(s, mesh, sprites);
    ge::clearStats();
    // Each frame timed on its own too: the median frame is the figure that counts, and it shrugs off
    // the odd frame that another process on the machine slows down.
    std::vector<double> ms;
    ms.reserve(4096);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame(s, mesh, sprites);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    // With an even count this is the upper of the two middle values: the sixth smallest of ten.
    state.counters["frame_median_ms"] = ms[ms.size() / 2];
    benchgoal::report(std::string("GE frame") + (mesh && sprites ? "" : mesh ? ", mesh only" : ", sprites only"), ms[ms.size() / 2], "ms (median)");
    state.counters["frame_best_ms"] = ms.front();
    const ge::Stats& st = ge::stats();
    // A rate counter is divided by the run's time, whereas the per-frame counters below divide by
    // the iterations.
    state.counters["triangles/s"] = benchmark::Counter(double(st.triangles), benchmark::Counter::kIsRate);
    state.counters["pixels/s"] = benchmark::Counter(double(st.pixels), benchmark::Counter::kIsRate);
    state.counters["triangles/frame"] = double(st.triangles) / double(state.iterations());
    state.counters["pixels/frame"] = double(st.pixels) / double(state.iterations());
}
void BM_GeFrame(benchmark::State& state) { run(state, true, true); }
// The two halves alone, to see where a frame's time goes.
void BM_GeFrameMeshOnly(benchmark::State& state) { run(state, true, false); }
void BM_GeFrameSpritesOnly(benchmark::State& state) { run(state, false, true); }
// Every repetition calls run again, so the scene is rebuilt and warmed up each time.
BENCHMARK(BM_GeFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GeFrameMeshOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GeFrameSpritesOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
