// Textured 3D triangles shaded in batches across a draw, and blended sprites whose rows share their
// source terms: one big draw must give the same picture, to the last bit, as the same work cut into
// small draws, and a draw that samples its own pixels must see every fragment written before.
#include "ge_test_support.h"

#include "console/ge/ge_state.h"
#include "console/ge/ge_texture.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace getest;

namespace {

constexpr u32 kMesh = 0x09200000;
constexpr u32 kTex = 0x09300000;
constexpr int kGrid = 24;
constexpr u32 kFlatTex = kTex + 0x10000;
constexpr u32 kOpaqueTex = kTex + 0x20000;   // 5551, every texel with its alpha bit

struct MV { u16 u, v; s16 nx, ny, nz; s16 x, y, z; };   // GU_TEXTURE_16BIT | GU_NORMAL_16BIT | GU_VERTEX_16BIT

// Two folded grids, the second partly in front of the first, as one indexed list of triangles.
u32 buildMesh(MV*& verts, u16*& idx) {
    verts = mem::ptr<MV>(kMesh);
    int nv = 0;
    for (int g = 0; g < 2; ++g)
        for (int j = 0; j <= kGrid; ++j)
            for (int i = 0; i <= kGrid; ++i) {
                const float fx = float(i) / kGrid, fy = float(j) / kGrid;
                const float x = (fx - 0.5f) * (g ? 3.0f : 6.0f) + (g ? 1.0f : 0.0f);
                const float y = (fy - 0.5f) * (g ? 2.0f : 3.5f);
                const float h = 0.4f * std::sin(fx * 9.0f + float(g)) * std::cos(fy * 7.0f) - (g ? 0.3f : 0.0f);
                const float nx = 0.3f * std::cos(fx * 9.0f), ny = 0.3f * std::sin(fy * 7.0f), nz = -1.0f;
                const float l = std::sqrt(nx * nx + ny * ny + nz * nz);
                verts[nv++] = {u16(0x8000 + int(fx * 4096 * 5)), u16(0x8000 + int(fy * 4096 * 3)),
                               s16(nx / l * 32767), s16(ny / l * 32767), s16(nz / l * 32767),
                               s16(x / 8.0f * 32767), s16(y / 8.0f * 32767), s16(h / 8.0f * 32767)};
            }
    idx = mem::ptr<u16>(kMesh + u32(nv * sizeof(MV) + 15) / 16 * 16);
    u32 n = 0;
    for (int g = 0; g < 2; ++g)
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                const u16 a = u16(g * (kGrid + 1) * (kGrid + 1) + j * (kGrid + 1) + i), b = u16(a + 1);
                const u16 c = u16(a + kGrid + 1), d = u16(c + 1);
                const u16 tri[6] = {a, b, c, b, d, c};
                for (u16 t : tri) idx[n++] = t;
            }
    return n;
}

// 64 x 64 textures in every format the batches read, with alpha that varies.
void fillTextures() {
    u8* t8 = mem::ptr<u8>(kTex);                       // T8 and T4 share these bytes
    for (u32 i = 0; i < 64 * 64; ++i) t8[i] = u8(i * 7 + (i >> 6) * 13);
    u32* pal = mem::ptr<u32>(kTex + 0x1000);
    for (u32 i = 0; i < 256; ++i) pal[i] = (i * 5 & 255) | ((255 - i) << 8) | ((i * 3 & 255) << 16) | ((i * 11 & 255) << 24);
    u16* t16 = mem::ptr<u16>(kTex + 0x2000);
    for (u32 i = 0; i < 64 * 64; ++i) t16[i] = u16((i * 37) ^ (i >> 3));
    u32* t32 = mem::ptr<u32>(kTex + 0x4000);
    for (u32 i = 0; i < 64 * 64; ++i) t32[i] = i * 0x9E3779B9u;
    std::memset(mem::ptr<u8>(kFlatTex), 0x9A, 64 * 64 * 4);   // one texel value in every format
    u16* opaque = mem::ptr<u16>(kOpaqueTex);
    for (u32 i = 0; i < 64 * 64; ++i) opaque[i] = u16(0x8000 | (i * 53 + (i >> 5) * 7));
}

// A fresh console with the textures and the mesh in memory; returns the mesh's index count.
u32 freshMesh(MV*& verts, u16*& idx) {
    freshConsole();
    fillTextures();
    return buildMesh(verts, idx);
}

struct MeshCase {
    int fmt, swizzle, filter, wrap;
    bool blend, alphaTest;
    bool fog = false, dither = false;
    bool flat = false;   // every texel the same
    int depthFunc = 7;   // greater or equal; 1 passes every pixel
    bool unlit = false;
    int vtype = 0;       // the vertices' form, when not MV's
    float fogNear = -4.0f, fogFar = -6.5f;
    bool opaqueTex = false;   // kOpaqueTex in place of the 5551 texture
    int alphaFunc = 6;        // greater than 0x50; 4 is less
    u32 texAt = 0;            // the texture's bytes here, when not 0
    int size = 64;            // the level's width and height (a smaller one reads the first rows of the 64-texel buffer)
};

constexpr int kMeshType = GU_INDEX_16BIT | GU_TEXTURE_16BIT | GU_NORMAL_16BIT | GU_VERTEX_16BIT;

void drawTriangles(bool perTriangle, u32 count, const u16* idx, const void* verts, int vtype) {
    if (!perTriangle) {
        sceGuDrawArray(GU_TRIANGLES, vtype, int(count), idx, verts);
        return;
    }
    for (u32 i = 0; i < count; i += 3) sceGuDrawArray(GU_TRIANGLES, vtype, 3, idx + i, verts);
}

std::vector<u8> buffers() {
    const u8* p = mem::ptr<u8>(kFrame);
    return std::vector<u8>(p, p + 0x88000 + 512 * 272 * 2);   // colour, then depth
}

// sx, sy: the mesh's scale across and down (8 keeps its squares square).
std::vector<u8> drawMesh(const MeshCase& mc, bool perTriangle, u32 count, const void* verts, const u16* idx, float sx = 8.0f,
                         float sy = 8.0f) {
    runList([&] {
        sceGuClearColor(0xFF402010);
        sceGuClearDepth(0x2345);   // not 0, so that a pixel the alpha test drops shows if its depth is written
        sceGuClear(GU_COLOR_BUFFER_BIT | GU_DEPTH_BUFFER_BIT);
        ScePspFMatrix4 w = identity();
        const ScePspFMatrix4 p = perspective(240.0f, 1.0f, 100.0f), id = identity();
        sceGuSetMatrix(GU_PROJECTION, &p);
        sceGuSetMatrix(GU_VIEW, &id);
        w.m[0] = sx;
        w.m[5] = sy;
        w.m[10] = 8.0f;
        w.m[14] = 5.0f;
        sceGuSetMatrix(GU_MODEL, &w);
        sceGuEnable(GU_DEPTH_TEST);
        sceGuDepthFunc(mc.depthFunc);
        sceGuShadeModel(1);
        if (!mc.unlit) sceGuEnable(GU_LIGHTING);
        sceGuEnable(GU_LIGHT0);
        const ScePspFVector3 l0 = {-0.4f, -0.6f, -1.0f};
        sceGuLight(0, GU_DIRECTIONAL, GU_DIFFUSE, &l0);
        sceGuLightColor(0, GU_DIFFUSE, 0xD0E0F0);
        sceGuAmbient(0xC0303030);
        sceGuMaterial(7, 0xFFFFFFFF);
        sceGuEnable(GU_TEXTURE_2D);
        const u32 data = mc.texAt       ? mc.texAt
                         : mc.flat      ? kFlatTex
                         : mc.opaqueTex ? kOpaqueTex
                         : mc.fmt == GU_PSM_8888 ? kTex + 0x4000
                         : mc.fmt == GU_PSM_5551 ? kTex + 0x2000
                                                 : kTex;
        sceGuTexMode(mc.fmt, 0, 0, mc.swizzle);
        sceGuTexImage(0, mc.size, mc.size, 64, mem::ptr<void>(data));
        sceGuClutMode(GU_PSM_8888, 0, 255, 0);
        sceGuClutLoad(32, mem::ptr<void>(kTex + 0x1000));
        sceGuTexFunc(0, 1);
        sceGuTexFilter(mc.filter, mc.filter);
        sceGuTexWrap(mc.wrap, mc.wrap);
        sceGuTexScale(8.0f, 8.0f);
        sceGuTexOffset(-8.0f, -8.0f);
        if (mc.blend) {
            sceGuEnable(GU_BLEND);
            sceGuBlendFunc(0, 2, 3, 0, 0);
        }
        if (mc.alphaTest) {
            sceGuEnable(GU_ALPHA_TEST);
            sceGuAlphaFunc(mc.alphaFunc, 0x50, 0xFF);
        }
        if (mc.fog) {
            sceGuFog(mc.fogNear, mc.fogFar, 0x305070);
            sceGuEnable(GU_FOG);
        }
        if (mc.dither) {
            const ScePspIMatrix4 dither = {{-4, 0, -3, 1, 2, -2, 3, -1, -3, 1, -4, 0, 3, -1, 2, -2}};
            sceGuSetDither(&dither);
            sceGuEnable(GU_DITHER);
        }
        drawTriangles(perTriangle, count, idx, verts, mc.vtype ? mc.vtype : kMeshType);
        sceGuDisable(GU_FOG);
        sceGuDisable(GU_DITHER);
        sceGuDisable(GU_BLEND);
        sceGuDisable(GU_ALPHA_TEST);
        sceGuDisable(GU_LIGHTING);
        sceGuDisable(GU_TEXTURE_2D);
    });
    return buffers();
}

}  // namespace

TEST(GeBatch, OneDrawMatchesOneDrawPerTriangle) {
    MV* verts;
    u16* idx;
    const u32 count = freshMesh(verts, idx);
    const MeshCase cases[] = {
        {GU_PSM_T8, 1, 1, 0, false, false}, {GU_PSM_T8, 0, 0, 1, false, false}, {GU_PSM_T4, 1, 1, 1, false, false},
        {GU_PSM_T4, 0, 0, 0, true, false},  {GU_PSM_5551, 0, 1, 0, false, true}, {GU_PSM_5551, 1, 0, 1, true, false},
        {GU_PSM_8888, 0, 1, 1, true, true}, {GU_PSM_8888, 1, 0, 0, false, false},
        {GU_PSM_T8, 1, 1, 0, true, false, true, true}, {GU_PSM_T4, 0, 0, 1, false, false, true, false},
        {GU_PSM_5551, 1, 1, 1, false, true, false, true},
    };
    for (const MeshCase& mc : cases) {
        SCOPED_TRACE("format " + std::to_string(mc.fmt) + " swizzle " + std::to_string(mc.swizzle) + " filter " +
                     std::to_string(mc.filter) + " clamp " + std::to_string(mc.wrap) + " blend " + std::to_string(mc.blend) +
                     " alpha test " + std::to_string(mc.alphaTest) + " fog " + std::to_string(mc.fog) + " dither " +
                     std::to_string(mc.dither));
        const std::vector<u8> one = drawMesh(mc, false, count, verts, idx);
        const std::vector<u8> each = drawMesh(mc, true, count, verts, idx);
        EXPECT_TRUE(one == each);
        int drawn = 0;   // the mesh is there
        for (int y = 0; y < 272; ++y)
            for (int x = 0; x < 480; ++x) drawn += raw5551(x, y) != raw5551(0, 0);
        EXPECT_GT(drawn, 5000);
        if (mc.fog || mc.dither) {   // the fog and the dither reach the picture
            MeshCase plain = mc;
            plain.fog = plain.dither = false;
            EXPECT_TRUE(drawMesh(plain, false, count, verts, idx) != one);
        }
    }
}

namespace {

// The cases the vector forms are compared on.
std::vector<MeshCase> formCases() {
    const MeshCase cases[] = {
        {GU_PSM_T8, 1, 1, 0, false, false}, {GU_PSM_T4, 0, 0, 1, true, false}, {GU_PSM_5551, 1, 1, 1, true, true},
        {GU_PSM_8888, 0, 0, 0, false, true}, {GU_PSM_T8, 1, 1, 0, true, false, true, true},
        {GU_PSM_8888, 0, 1, 1, false, false, true, false}, {GU_PSM_5551, 0, 1, 0, true, false, true, true, true},
        {GU_PSM_T8, 1, 0, 1, false, true, false, false, true}, {GU_PSM_5551, 0, 1, 1, false, true, false, true, false, 1},
    };
    // texels all of alpha 255, blended and alpha-tested: unlit (vertex alpha 255), lit (alpha 192), and unlit under a test 255 fails
    MeshCase opaque[3] = {{GU_PSM_5551, 0, 1, 0, true, true, true, true}, {GU_PSM_5551, 0, 1, 0, true, true, false, true},
                          {GU_PSM_5551, 0, 0, 1, true, true, true, false}};
    for (MeshCase& mc : opaque) mc.opaqueTex = true;
    opaque[0].unlit = opaque[2].unlit = true;
    opaque[2].alphaFunc = 4;
    // small levels, filtered: each footprint read whole, wrapped and clamped, blended, fogged and dithered
    MeshCase small[4] = {{GU_PSM_T8, 0, 1, 0, false, false}, {GU_PSM_5551, 1, 1, 1, true, false, true, true},
                         {GU_PSM_8888, 0, 1, 0, true, true}, {GU_PSM_T4, 1, 1, 1, false, false, false, true}};
    small[0].size = small[1].size = 32;
    small[2].size = 16;
    small[3].size = 8;
    std::vector<MeshCase> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(opaque), std::end(opaque));
    all.insert(all.end(), std::begin(small), std::end(small));
    return all;
}
// square cells, then cells a few pixels wide and many tall, then the other way round, then cells
// wider than the small triangles' box, the mesh running off the screen
constexpr float kFormScales[][2] = {{8.0f, 8.0f}, {2.0f, 40.0f}, {40.0f, 2.0f}, {30.0f, 30.0f}};

std::string meshTrace(const MeshCase& mc, const float* sc) {
    return "format " + std::to_string(mc.fmt) + " size " + std::to_string(mc.size) + " filter " + std::to_string(mc.filter) + " flat " + std::to_string(mc.flat) +
           " depth test " + std::to_string(mc.depthFunc) + " scale " + std::to_string(sc[0]) + " x " + std::to_string(sc[1]);
}

}  // namespace

// The eight-lane forms of the vertex, fragment and shading loops give the picture of the four-lane ones.
TEST(GeBatch, Sse2FormsMatchTheAvx2Forms) {
    if (!ge::cpuHasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
    MV* verts;
    u16* idx;
    const u32 count = freshMesh(verts, idx);
    for (const MeshCase& mc : formCases())
        for (const auto& sc : kFormScales) {
            SCOPED_TRACE(meshTrace(mc, sc));
            const std::vector<u8> wide = drawMesh(mc, false, count, verts, idx, sc[0], sc[1]);
            ge::limitToSse2(true);
            const std::vector<u8> narrow = drawMesh(mc, false, count, verts, idx, sc[0], sc[1]);
            ge::limitToSse2(false);
            EXPECT_TRUE(wide == narrow);
        }
}

// Unlit vertices go four at a time in a draw of many and one at a time in a draw of three: the two give the
// same picture, with 16-bit positions and with float positions and colours of their own, fogged or not.
TEST(GeBatch, UnlitVerticesFourAtATimeMatchOneAtATime) {
    MV* verts;
    u16* idx;
    const u32 count = freshMesh(verts, idx);
    struct FV { u16 u, v; u32 c; float x, y, z; };   // GU_TEXTURE_16BIT | GU_COLOR_8888 | GU_VERTEX_32BITF
    FV* fv = mem::ptr<FV>(kMesh + 0x40000);
    for (int i = 0; i < 2 * (kGrid + 1) * (kGrid + 1); ++i) {
        const MV& m = verts[i];
        fv[i] = {m.u, m.v, 0xFF000000u | u32(i * 0x9E3779B1u >> 8), float(m.x) / 32768.0f, float(m.y) / 32768.0f, float(m.z) / 32768.0f};
    }
    constexpr int kFloatType = GU_INDEX_16BIT | GU_TEXTURE_16BIT | GU_COLOR_8888 | GU_VERTEX_32BITF;
    for (bool floats : {false, true})
        for (int fog : {0, 1, 2}) {   // none, the mesh inside the fog's range, the range inside the mesh (factors clamped)
            SCOPED_TRACE(std::string(floats ? "float positions" : "16-bit positions") + ", fog " + std::to_string(fog));
            MeshCase mc{GU_PSM_T8, 0, 1, 0, false, false, fog != 0};
            mc.unlit = true;
            if (fog == 2) mc.fogNear = -4.9f, mc.fogFar = -5.1f;
            mc.vtype = floats ? kFloatType : 0;
            const void* v = floats ? static_cast<const void*>(fv) : verts;
            const std::vector<u8> one = drawMesh(mc, false, count, v, idx);
            int drawn = 0;
            for (int y = 0; y < 272; ++y)
                for (int x = 0; x < 480; ++x) drawn += raw5551(x, y) != raw5551(0, 0);
            EXPECT_GT(drawn, 5000);
            EXPECT_TRUE(drawMesh(mc, true, count, v, idx) == one);
        }
}

// A level decoded for one draw is not taken for a later one once its bytes or its palette change in place.
TEST(GeBatch, ChangedTextureBytesAndPaletteAreDecodedAgain) {
    MV* verts;
    u16* idx;
    const u32 count = freshMesh(verts, idx);
    const MeshCase mc{GU_PSM_T8, 0, 1, 0, false, false};
    const std::vector<u8> first = drawMesh(mc, false, count, verts, idx);
    auto changeBytes = [] { for (u32 i = 0; i < 64 * 64; i += 3) mem::ptr<u8>(kTex)[i] ^= 0x55; };
    auto changePalette = [] { mem::ptr<u32>(kTex + 0x1000)[7 * 3 + 13] ^= 0x00FFFF00u; };
    for (auto change : {+changeBytes, +changePalette}) {
        change();
        const std::vector<u8> after = drawMesh(mc, false, count, verts, idx);
        EXPECT_TRUE(after != first);
        // nor for the draws of a triangle each, whose level is decoded once their pixels add up
        EXPECT_TRUE(drawMesh(mc, true, count, verts, idx) == after);
    }
    // An engine started afresh in between (as each console is) counts its lists anew: bytes compared in the
    // first console's list of that number are compared again, not taken as seen.
    freshMesh(verts, idx);
    const std::vector<u8> again = drawMesh(mc, false, count, verts, idx);
    freshMesh(verts, idx);
    changeBytes();
    const std::vector<u8> changed = drawMesh(mc, false, count, verts, idx);
    EXPECT_TRUE(changed != again);
    EXPECT_TRUE(drawMesh(mc, true, count, verts, idx) == changed);
}

// More levels taking turns than the draws of a match use (each player's kit, the stands): each level's picture
// stays its own when drawn again, found among the levels decoded before, and a level changed in place meanwhile
// is decoded anew.
TEST(GeBatch, ManyLevelsTakingTurnsKeepTheirPictures) {
    MV* verts;
    u16* idx;
    const u32 count = freshMesh(verts, idx);
    constexpr int kLevels = 48;
    constexpr u32 kLevelsAt = kTex + 0x100000;
    for (int i = 0; i < kLevels; ++i) {   // the T8 bytes, each level with its own pattern
        u8* t = mem::ptr<u8>(kLevelsAt + u32(i) * 0x1000);
        std::memcpy(t, mem::ptr<u8>(kTex), 64 * 64);
        for (u32 k = u32(i); k < 64 * 64; k += 5) t[k] ^= u8(0x11 * (i % 15 + 1));
    }
    MeshCase mc{GU_PSM_T8, 0, 1, 0, false, false};
    std::vector<std::vector<u8>> first;
    for (int i = 0; i < kLevels; ++i) {
        mc.texAt = kLevelsAt + u32(i) * 0x1000;
        first.push_back(drawMesh(mc, false, count, verts, idx));
        if (i > 0) {
            EXPECT_TRUE(first[size_t(i)] != first[size_t(i) - 1]) << "level " << i;
        }
    }
    mem::ptr<u8>(kLevelsAt + 5 * 0x1000)[64 * 32 + 7] ^= 0xFF;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kLevels; ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", level " + std::to_string(i));
            mc.texAt = kLevelsAt + u32(i) * 0x1000;
            const std::vector<u8> again = drawMesh(mc, false, count, verts, idx);
            if (i == 5) {
                EXPECT_TRUE(again != first[5]);
                EXPECT_TRUE(drawMesh(mc, true, count, verts, idx) == again);
            } else {
                EXPECT_TRUE(again == first[size_t(i)]);
            }
        }
    }
}

// A triangle textured with its own pixels, each fragment reading the pixel to its left: drawn
// fragment after fragment, every run of a row takes the colour of the pixel just before it.
TEST(GeBatch, TriangleReadingThePixelToItsLeftSmearsEachRow) {
    struct FV { float u, v, x, y, z; };   // GU_TEXTURE_32BITF | GU_VERTEX_32BITF
    auto at = [](float sx, float sy) {
        const float z = 2.0f;
        return FV{(sx - 1.0f) / 512.0f, sy / 256.0f, (sx - 240.0f) * z / 240.0f, (sy - 136.0f) * z / 240.0f, z};
    };
    freshConsole();
    u16* fb = mem::ptr<u16>(kFrame);
    auto initial = [](u32 x, u32 y) { return u16(0x8000 | ((x * 37) ^ (y * 11))); };
    for (u32 y = 0; y < 272; ++y)
        for (u32 x = 0; x < 512; ++x) fb[y * 512 + x] = initial(x, y);
    FV* v = mem::ptr<FV>(kMesh);
    v[0] = at(300, 110); v[1] = at(360, 110); v[2] = at(300, 162);
    runList([&] {
        const ScePspFMatrix4 p = perspective(240.0f, 1.0f, 100.0f), id = identity();
        sceGuSetMatrix(GU_PROJECTION, &p);
        sceGuSetMatrix(GU_VIEW, &id);
        sceGuSetMatrix(GU_MODEL, &id);
        sceGuEnable(GU_TEXTURE_2D);
        sceGuTexMode(GU_PSM_5551, 0, 0, 0);
        sceGuTexImage(0, 512, 256, 512, mem::ptr<void>(kFrame));
        sceGuTexFunc(0, 1);
        sceGuTexFilter(0, 0);
        sceGuTexWrap(1, 1);
        sceGuColor(0xFFFFFFFF);   // white: the texel's colour goes through unchanged
        sceGuDrawArray(GU_TRIANGLES, GU_TEXTURE_32BITF | GU_VERTEX_32BITF, 3, nullptr, v);
        sceGuDisable(GU_TEXTURE_2D);
    });
    EXPECT_NE(raw5551(350, 115), initial(350, 115));   // inside the triangle
    int runs = 0;
    for (int y = 100; y < 172; ++y)
        for (int x = 290; x < 370; ++x) {
            if (raw5551(x, y) == initial(u32(x), u32(y)) || raw5551(x - 1, y) != initial(u32(x - 1), u32(y))) continue;
            ++runs;   // the first pixel of a run
            const u16 left = raw5551(x - 1, y);
            for (int k = x; k < 370 && raw5551(k, y) != initial(u32(k), u32(y)); ++k)
                EXPECT_EQ(raw5551(k, y), left) << "pixel " << k << "," << y;
        }
    EXPECT_GT(runs, 40);
}

// Blended sprites, texels 1:1 across and 2:1 down: a whole sprite against sprites one pixel wide and
// two rows high, and against sprites one row high. Widths leave tails to the one-pixel loop; dither
// shifts every pixel; a sprite over its own texture reads each row after the rows above are written.
namespace {

struct SpriteCase {
    int x0, y0, w, h;
    bool ownTexture, dither;
};
constexpr SpriteCase kSpriteCases[] = {
    {0, 0, 64, 64, false, false}, {3, 10, 61, 40, false, true}, {100, 7, 13, 22, false, false},
    {0, 0, 64, 64, true, false},  {0, 0, 45, 60, true, true},
};

// A blended textured sprite over a patterned frame: whole (cut 0), as column pairs (1) or as rows (2).
std::vector<u8> drawBlendedSprite(const SpriteCase& sc, int cut) {
    struct TV { u16 u, v; s16 x, y, z; };
    freshConsole();
    u16* tex = mem::ptr<u16>(kTex);
    for (u32 i = 0; i < 64 * 64; ++i) tex[i] = u16((i * 0x2F1) ^ (i << 5));
    u16* fb = mem::ptr<u16>(kFrame);
    for (u32 y = 0; y < 272; ++y)
        for (u32 x = 0; x < 512; ++x) fb[y * 512 + x] = u16((x * 7) ^ (y * 131)) | ((x + y) % 3 ? 0x8000 : 0);
    TV* v = mem::ptr<TV>(kTex + 0x4000);
    runList([&] {
        sceGuEnable(GU_TEXTURE_2D);
        sceGuTexMode(GU_PSM_5551, 0, 0, 0);
        if (sc.ownTexture) sceGuTexImage(0, 64, 64, 512, mem::ptr<void>(kFrame));
        else sceGuTexImage(0, 64, 64, 64, tex);
        sceGuTexFunc(0, 1);
        sceGuTexFilter(0, 0);
        sceGuTexWrap(1, 1);
        sceGuEnable(GU_BLEND);
        sceGuBlendFunc(0, 2, 3, 0, 0);
        if (sc.dither) {
            const ScePspIMatrix4 d = {{-4, 0, -3, 1, 2, -2, 3, -1, -3, 1, -4, 0, 3, -1, 2, -2}};
            sceGuSetDither(&d);
            sceGuEnable(GU_DITHER);
        }
        sceGuColor(0xA0F0C0FF);
        auto put = [&](int x, int y, int w, int h, int t0, int t1) {
            v[0] = {u16(x - sc.x0), u16(t0), s16(x), s16(y), 0};
            v[1] = {u16(x - sc.x0 + w), u16(t1), s16(x + w), s16(y + h), 0};
            sceGuDrawArray(GU_SPRITES, GU_TEXTURE_16BIT | GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, v);
            v += 2;
        };
        if (cut == 0) put(sc.x0, sc.y0, sc.w, sc.h, 0, sc.h / 2);
        for (int y = sc.y0; cut == 1 && y < sc.y0 + sc.h; y += 2)
            for (int x = sc.x0; x < sc.x0 + sc.w; ++x) put(x, y, 1, 2, (y - sc.y0) / 2, (y - sc.y0) / 2 + 1);
        for (int y = sc.y0; cut == 2 && y < sc.y0 + sc.h; ++y) put(sc.x0, y, sc.w, 1, (y - sc.y0) / 2, (y - sc.y0) / 2 + 1);
        sceGuDisable(GU_DITHER);
        sceGuDisable(GU_BLEND);
        sceGuDisable(GU_TEXTURE_2D);
    }, 0x100000);
    return buffers();
}

std::string spriteTrace(const SpriteCase& sc) {
    return "sprite at " + std::to_string(sc.x0) + "," + std::to_string(sc.y0) + " size " + std::to_string(sc.w) + "x" +
           std::to_string(sc.h) + " own texture " + std::to_string(sc.ownTexture) + " dither " + std::to_string(sc.dither);
}

}  // namespace

TEST(GeBatch, BlendedSpriteMatchesColumnSprites) {
    for (const SpriteCase& sc : kSpriteCases) {
        SCOPED_TRACE(spriteTrace(sc));
        auto draw = [&](int cut) { return drawBlendedSprite(sc, cut); };
        const std::vector<u8> whole = draw(0);
        EXPECT_TRUE(whole == draw(1));
        EXPECT_TRUE(whole == draw(2));
    }
}

// The same lists through every road this processor offers: plain (vertices one at a time, sprites by the span
// road), the SSE2 forms and the AVX2 forms give the same frame, byte for byte. The batched triangles have no
// plain form: the span road's own stepping differs from their planes in a few pixels of a frame.
TEST(GeBatch, EveryVectorFormDrawsThePlainRoadsFrame) {
    MV* verts;
    u16* idx;
    const u32 count = freshMesh(verts, idx);
    for (const MeshCase& mc : formCases())
        for (const auto& sc : kFormScales) {
            SCOPED_TRACE(meshTrace(mc, sc));
            ge::limitToPlain(true);
            const std::vector<u8> plain = drawMesh(mc, false, count, verts, idx, sc[0], sc[1]);
            ge::limitToPlain(false);
            ge::limitToSse2(true);
            const std::vector<u8> sse2 = drawMesh(mc, false, count, verts, idx, sc[0], sc[1]);
            ge::limitToSse2(false);
            EXPECT_TRUE(plain == sse2) << "SSE2";
            if (ge::cpuHasAvx2()) {
                EXPECT_TRUE(plain == drawMesh(mc, false, count, verts, idx, sc[0], sc[1])) << "AVX2";
            }
        }
    for (const SpriteCase& sc : kSpriteCases) {
        SCOPED_TRACE(spriteTrace(sc));
        ge::limitToPlain(true);
        const std::vector<u8> plain = drawBlendedSprite(sc, 0);
        ge::limitToPlain(false);
        ge::limitToSse2(true);
        EXPECT_TRUE(plain == drawBlendedSprite(sc, 0)) << "SSE2";
        ge::limitToSse2(false);
        if (ge::cpuHasAvx2()) {
            EXPECT_TRUE(plain == drawBlendedSprite(sc, 0)) << "AVX2";
        }
    }
}

namespace {

// Screen-space triangles of a grid, two layers with depths and alphas that vary, drawn in through mode (the
// span road): tests, blend and dither as the case says.
struct SpanCase {
    int filter;
    bool blend, alphaTest, depthTest, dither;
};

// The grid's texture: the 64 x 64 T8 level of fillTextures, or a 64 x 64 level of this format at this address.
struct GridTex {
    int psm = GU_PSM_T8;
    u32 at = kTex;
};

// A blend equation and its factors, over a frame whose left half has alpha `leftAlpha` and right half the other.
struct GridBlend {
    int op, src, dst;
    u32 fixA, fixB;
    u32 leftAlpha;
};

std::vector<u8> drawThroughGrid(const SpanCase& sc, GridTex gt = {}, const GridBlend* gb = nullptr) {
    struct TV { u16 u, v; u32 c; s16 x, y, z; u16 pad; };   // GU_TEXTURE_16BIT | GU_COLOR_8888 | GU_VERTEX_16BIT
    static_assert(sizeof(TV) == 16);
    constexpr int kN = 12;
    TV* tv = mem::ptr<TV>(kMesh + 0x80000);
    u16* idx = mem::ptr<u16>(kMesh + 0x90000);
    int nv = 0;
    u32 n = 0;
    for (int g = 0; g < 2; ++g) {
        const int first = nv;
        for (int j = 0; j <= kN; ++j)
            for (int i = 0; i <= kN; ++i) {
                const u32 a = u32(60 + (i * 37 + j * 53 + g * 90) % 196);
                tv[nv++] = {u16(i * 11 + g * 3), u16(j * 9), a << 24 | u32(0x80C0E0 + i * 0x0301 + j * 0x050000),
                            s16(-7 + i * 43 + g * 15), s16(-5 + j * 25 + g * 9), s16(20000 + ((i * 7919 + j * 104729 + g) % 30000)), 0};
            }
        for (int j = 0; j < kN; ++j)
            for (int i = 0; i < kN; ++i) {
                const u16 a = u16(first + j * (kN + 1) + i), b = u16(a + 1), c = u16(a + kN + 1), d = u16(c + 1);
                for (u16 t : {a, b, c, b, d, c}) idx[n++] = t;
            }
    }
    runList([&] {
        sceGuClearColor(0xFF402010);
        sceGuClearDepth(0x6000);
        sceGuClear(GU_COLOR_BUFFER_BIT | GU_DEPTH_BUFFER_BIT);
        if (gb) {
            sceGuEnable(GU_SCISSOR_TEST);
            for (int half = 0; half < 2; ++half) {
                sceGuScissor(half * 240, 0, 240, 272);
                sceGuClearStencil(half ? 255 - gb->leftAlpha : gb->leftAlpha);
                sceGuClear(GU_STENCIL_BUFFER_BIT);
            }
            sceGuScissor(0, 0, 480, 272);
            sceGuClearStencil(0);
        }
        if (sc.depthTest) {
            sceGuEnable(GU_DEPTH_TEST);
            sceGuDepthFunc(7);
        } else {
            sceGuDisable(GU_DEPTH_TEST);
        }
        sceGuShadeModel(1);
        sceGuEnable(GU_TEXTURE_2D);
        sceGuTexMode(gt.psm, 0, 0, gt.psm == GU_PSM_T8);
        sceGuTexImage(0, 64, 64, 64, mem::ptr<void>(gt.at));
        sceGuClutMode(GU_PSM_8888, 0, 255, 0);
        sceGuClutLoad(32, mem::ptr<void>(kTex + 0x1000));
        sceGuTexFunc(0, 1);
        sceGuTexFilter(sc.filter, sc.filter);
        sceGuTexWrap(0, 0);
        if (sc.blend) {
            sceGuEnable(GU_BLEND);
            if (gb) sceGuBlendFunc(gb->op, gb->src, gb->dst, gb->fixA, gb->fixB);
            else sceGuBlendFunc(0, 2, 3, 0, 0);
        }
        if (sc.alphaTest) {
            sceGuEnable(GU_ALPHA_TEST);
            sceGuAlphaFunc(6, 0x50, 0xFF);
        }
        if (sc.dither) {
            const ScePspIMatrix4 dither = {{-4, 0, -3, 1, 2, -2, 3, -1, -3, 1, -4, 0, 3, -1, 2, -2}};
            sceGuSetDither(&dither);
            sceGuEnable(GU_DITHER);
        }
        sceGuDrawArray(GU_TRIANGLES, GU_INDEX_16BIT | GU_TEXTURE_16BIT | GU_COLOR_8888 | GU_VERTEX_16BIT | GU_TRANSFORM_2D, int(n),
                       idx, tv);
        sceGuDisable(GU_DITHER);
        sceGuDisable(GU_BLEND);
        sceGuDisable(GU_ALPHA_TEST);
        sceGuDisable(GU_TEXTURE_2D);
        sceGuDisable(GU_DEPTH_TEST);
    });
    return buffers();
}

}  // namespace

// Screen-space triangles take the span road in every form; its vector writes give the plain road's frame and
// depth, byte for byte, under each mix of tests, blend, dither and filter.
TEST(GeBatch, ScreenTrianglesWriteThePlainRoadsPixels) {
    freshConsole();
    fillTextures();
    std::vector<SpanCase> cases;
    for (int k = 0; k < 32; ++k) cases.push_back({k & 1, bool(k & 2), bool(k & 4), bool(k & 8), bool(k & 16)});
    for (const SpanCase& sc : cases) {
        SCOPED_TRACE("filter " + std::to_string(sc.filter) + " blend " + std::to_string(sc.blend) + " alpha test " +
                     std::to_string(sc.alphaTest) + " depth test " + std::to_string(sc.depthTest) + " dither " + std::to_string(sc.dither));
        ge::limitToPlain(true);
        const std::vector<u8> plain = drawThroughGrid(sc);
        ge::limitToPlain(false);
        int drawn = 0, deep = 0;   // the grid is there, and where depth is tested it kept some pixels out
        for (int y = 0; y < 272; ++y)
            for (int x = 0; x < 480; ++x) {
                drawn += raw5551(x, y) != raw5551(479, 271);
                deep += depthAt(x, y) != 0x6000;
            }
        EXPECT_GT(drawn, 40000);
        if (sc.depthTest) {
            EXPECT_GT(deep, 10000);
        }
        ge::limitToSse2(true);
        EXPECT_TRUE(plain == drawThroughGrid(sc)) << "SSE2";
        ge::limitToSse2(false);
        if (ge::cpuHasAvx2()) {
            EXPECT_TRUE(plain == drawThroughGrid(sc)) << "AVX2";
        }
    }
}

// The general blend on the span road: every equation (min, max and abs take no factors), each factor on one side or
// the other, the doubled factors past 255 and the fixed colours, over frame alpha 0 and 255, under the tests and
// dither; each vector form gives the plain road's frame and depth byte for byte.
TEST(GeBatch, EveryBlendEquationWritesThePlainRoadsPixels) {
    freshConsole();
    fillTextures();
    const GridBlend kBlends[] = {
        {0, 2, 10, 0, 0xFFFFFF, 0},          // additive glow: source alpha, destination whole
        {0, 10, 10, 0x804020, 0x40FF80, 255},
        {1, 2, 3, 0, 0, 0},                  // subtract
        {2, 10, 10, 0xFFFFFF, 0xFFFFFF, 0},  // reverse subtract, the screen flash's first fill
        {2, 2, 5, 0, 0, 255},
        {3, 2, 3, 0, 0, 0},                  // min
        {4, 2, 3, 0, 0, 0},                  // max
        {5, 2, 3, 0, 0, 0},                  // abs
        {7, 2, 3, 0, 0, 0},                  // the unused codes blend as abs
        {0, 0, 1, 0, 0, 0},                  // colour factors: the other side's colour and its complement
        {0, 1, 0, 0, 0, 255},
        {0, 4, 5, 0, 0, 0},                  // destination alpha
        {0, 6, 7, 0, 0, 0},                  // doubled source alpha, past 255, and its complement at 0
        {1, 8, 9, 0, 0, 255},                // doubled destination alpha
        {0, 9, 8, 0, 0, 0},
        {2, 3, 6, 0, 0, 255},
        {0, 15, 12, 0x10C0F0, 0xE01008, 0},  // the codes past 9 take the fixed colours
    };
    for (const GridBlend& gb : kBlends)
        for (int k = 0; k < 3; ++k) {
            const SpanCase sc{k & 1, true, k == 1, k != 0, k != 0};
            SCOPED_TRACE("blend op " + std::to_string(gb.op) + " src " + std::to_string(gb.src) + " dst " + std::to_string(gb.dst) +
                         " left alpha " + std::to_string(gb.leftAlpha) + " form " + std::to_string(k));
            ge::limitToPlain(true);
            const std::vector<u8> plain = drawThroughGrid(sc, {}, &gb);
            ge::limitToPlain(false);
            ge::limitToSse2(true);
            EXPECT_TRUE(plain == drawThroughGrid(sc, {}, &gb)) << "SSE2";
            ge::limitToSse2(false);
            if (ge::cpuHasAvx2()) {
                EXPECT_TRUE(plain == drawThroughGrid(sc, {}, &gb)) << "AVX2";
            }
        }
}

// Untextured sprites under the general blend take their source once a span: against a frame and depth of varied
// pixels (so that groups pass the depth test in part), each vector form gives the plain road's frame and depth.
namespace {

std::vector<u8> drawFlatSprites(const GridBlend& gb, bool alphaTest, bool zWrite, bool dither) {
    start();
    u16* fb = mem::ptr<u16>(kFrame);
    u16* zb = mem::ptr<u16>(kDepth);
    for (u32 y = 0; y < 272; ++y)
        for (u32 x = 0; x < 512; ++x) {
            fb[y * 512 + x] = u16((x * 7) ^ (y * 131)) | ((x + y) % 3 ? 0x8000 : 0);
            zb[y * 512 + x] = u16(20000 + ((x * 7919 + y * 104729) % 30000));
        }
    runList([&] {
        sceGuEnable(GU_DEPTH_TEST);
        sceGuDepthFunc(7);
        sceGuDepthMask(zWrite ? 0 : 1);
        sceGuEnable(GU_BLEND);
        sceGuBlendFunc(gb.op, gb.src, gb.dst, gb.fixA, gb.fixB);
        if (alphaTest) {
            sceGuEnable(GU_ALPHA_TEST);
            sceGuAlphaFunc(6, 0x50, 0xFF);
        }
        if (dither) {
            const ScePspIMatrix4 d = {{-4, 0, -3, 1, 2, -2, 3, -1, -3, 1, -4, 0, 3, -1, 2, -2}};
            sceGuSetDither(&d);
            sceGuEnable(GU_DITHER);
        }
        // widths that leave tails, one under eight; the last fails the alpha test where it is on
        sprite(3, 5, 480, 60, 0xC0F08040, 35000);
        sprite(10, 70, 47, 130, 0x3020C0FF, 42000);
        sprite(200, 90, 207, 140, 0x80FFFFFF, 30000);
        sprite(60, 150, 301, 270, 0x40408020, 25000);
        sprite(320, 150, 470, 200, 0xFF102030, 60000);
        sprite(100, 200, 140, 260, 0x20FF00FF, 45000);
        sceGuDisable(GU_DITHER);
        sceGuDisable(GU_ALPHA_TEST);
        sceGuDisable(GU_BLEND);
        sceGuDepthMask(0);
        sceGuDisable(GU_DEPTH_TEST);
    });
    return buffers();
}

}  // namespace

TEST(GeBatch, FlatSpritesUnderEveryBlendWriteThePlainRoadsPixels) {
    const GridBlend kBlends[] = {
        {0, 2, 10, 0, 0xFFFFFF, 0},          // additive glow
        {2, 10, 10, 0xFFFFFF, 0xFFFFFF, 0},  // reverse subtract, the screen flash
        {1, 2, 3, 0, 0, 0},
        {0, 0, 1, 0, 0, 0},                  // colour factors: each side takes the other's colour
        {0, 4, 9, 0, 0, 0},                  // destination alpha, doubled on one side
        {0, 6, 7, 0, 0, 0},                  // doubled source alpha
        {4, 2, 3, 0, 0, 0},                  // max
        {5, 2, 3, 0, 0, 0},                  // abs
    };
    for (const GridBlend& gb : kBlends)
        for (int k = 0; k < 3; ++k) {
            const bool alphaTest = k == 1, zWrite = k != 0, dither = k == 2;
            SCOPED_TRACE("blend op " + std::to_string(gb.op) + " src " + std::to_string(gb.src) + " dst " + std::to_string(gb.dst) +
                         " form " + std::to_string(k));
            ge::limitToPlain(true);
            const std::vector<u8> plain = drawFlatSprites(gb, alphaTest, zWrite, dither);
            ge::limitToPlain(false);
            int drawn = 0, kept = 0;   // the first sprite changes pixels, and its depth keeps others as they were
            for (int y = 5; y < 60; ++y)
                for (int x = 3; x < 480; ++x) {
                    const u16 was = u16((x * 7) ^ (y * 131)) | ((x + y) % 3 ? 0x8000 : 0);
                    drawn += raw5551(x, y) != was;
                    kept += raw5551(x, y) == was;
                }
            EXPECT_GT(drawn, 2000);
            EXPECT_GT(kept, 5000);
            ge::limitToSse2(true);
            EXPECT_TRUE(plain == drawFlatSprites(gb, alphaTest, zWrite, dither)) << "SSE2";
            ge::limitToSse2(false);
            if (ge::cpuHasAvx2()) {
                EXPECT_TRUE(plain == drawFlatSprites(gb, alphaTest, zWrite, dither)) << "AVX2";
            }
        }
}

// A block-compressed level on the span road, its texels read through the blocks each footprint touches, gives the
// frame of the same texels read one by one and laid out as 8888.
namespace {

// 16 x 16 blocks of a 64 x 64 level, their bytes varied from `seed`: both orders of the end colours occur, so both
// block modes.
void fillBlocks(u8* blocks, u32 seed) {
    for (u32 i = 0; i < 16 * 16 * 8; ++i) {
        seed = seed * 1103515245u + 12345u;
        blocks[i] = u8(seed >> 16);
    }
}
// The blocks' texels laid out as 8888, as the texel reader decodes them one at a time.
void layBlocksAs8888(const u8* blocks, u32* open) {
    ge::TexLevel level;
    level.data = blocks;
    level.rowBytes = 64;
    level.w = level.h = 64;
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x) open[y * 64 + x] = ge::dxt1Texel(level, x, y);
}

}  // namespace

TEST(GeBatch, BlockTexelsOfASpanAreTheTexelsReadAlone) {
    freshConsole();
    fillTextures();
    constexpr u32 kDxt = kTex + 0x30000, kOpen = kTex + 0x38000;
    fillBlocks(mem::ptr<u8>(kDxt), 12345);
    layBlocksAs8888(mem::ptr<u8>(kDxt), mem::ptr<u32>(kOpen));
    for (int k = 0; k < 4; ++k) {
        const SpanCase sc{k & 1, bool(k & 2), false, false, false};
        SCOPED_TRACE("filter " + std::to_string(sc.filter) + " blend " + std::to_string(sc.blend));
        // the plain road reads 8888 texels one at a time, as it reads the blocks' texels
        ge::limitToPlain(true);
        const std::vector<u8> alone = drawThroughGrid(sc, {GU_PSM_8888, kOpen});
        const std::vector<u8> dxt = drawThroughGrid(sc, {GU_PSM_DXT1, kDxt});
        ge::limitToPlain(false);
        EXPECT_TRUE(alone == dxt);
        EXPECT_TRUE(dxt == drawThroughGrid(sc, {GU_PSM_DXT1, kDxt})) << "vector road";
    }
}

// A block-compressed level on the batched road (decoded whole first) draws the mesh as the same texels laid out
// as 8888 do, filtered or not, blended or not; blocks changed in place are decoded again.
TEST(GeBatch, BlockCompressedMeshMatchesItsTexelsAs8888) {
    MV* verts;
    u16* idx;
    const u32 count = freshMesh(verts, idx);
    constexpr u32 kDxt = kTex + 0x30000, kOpen = kTex + 0x38000;
    u8* blocks = mem::ptr<u8>(kDxt);
    fillBlocks(blocks, 777);
    layBlocksAs8888(blocks, mem::ptr<u32>(kOpen));
    std::vector<u8> before;
    for (int k = 0; k < 4; ++k) {
        MeshCase dxt{GU_PSM_DXT1, 0, k & 1, 0, bool(k & 2), false};
        dxt.texAt = kDxt;
        MeshCase open = dxt;
        open.fmt = GU_PSM_8888;
        open.texAt = kOpen;
        SCOPED_TRACE("filter " + std::to_string(dxt.filter) + " blend " + std::to_string(dxt.blend));
        const std::vector<u8> got = drawMesh(dxt, false, count, verts, idx);
        EXPECT_TRUE(got == drawMesh(open, false, count, verts, idx));
        if (k == 0) before = got;
    }
    for (u32 b = 0; b < 16 * 16; b += 7) blocks[b * 8 + 4] ^= 0xA5;   // indices of every seventh block
    layBlocksAs8888(blocks, mem::ptr<u32>(kOpen));
    MeshCase dxt{GU_PSM_DXT1, 0, 0, 0, false, false}, open = dxt;
    dxt.texAt = kDxt;
    open.fmt = GU_PSM_8888;
    open.texAt = kOpen;
    const std::vector<u8> after = drawMesh(dxt, false, count, verts, idx);
    EXPECT_TRUE(after != before);
    EXPECT_TRUE(after == drawMesh(open, false, count, verts, idx));
}
