// Pictures drawn through the GU and the GE, checked by pixel probes and a few reference images.
#include "ge_test_support.h"

#include <cmath>
#include <vector>

using namespace getest;

namespace {

// Byte (x, y) of a swizzled level with R bytes per row.
u32 swizzled(u32 x, u32 y, u32 R) { return (y >> 3) * 8 * R + (x >> 4) * 128 + (y & 7) * 16 + (x & 15); }

Rgb rgbOf(u32 c) { return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)}; }

}  // namespace

TEST(GePicture, ThroughModeSpritesWithAndWithoutTexture) {
    start();
    // a 4 x 4 8888 texture with a distinct colour per texel
    std::vector<u32> tex(16);
    for (u32 i = 0; i < 16; ++i) tex[i] = 0xFF000000u | (i * 16) | ((255 - i * 16) << 8) | ((i * 8) << 16);
    u32* t = place(tex);
    runList([&] {
        sceGuDisable(GU_TEXTURE_2D);
        sprite(10, 10, 50, 30, 0xFF0000FF);
        sceGuEnable(GU_TEXTURE_2D);
        sceGuTexMode(GU_PSM_8888, 0, 0, 0);
        sceGuTexImage(0, 4, 4, 4, t);
        sceGuTexFunc(0, 1);
        sceGuTexFilter(0, 0);
        sceGuColor(0xFFFFFFFF);
        texSprite(100, 100, 116, 116, 0, 0, 4, 4);
    });
    EXPECT_RGB(10, 10, (Rgb{255, 0, 0}), 0);
    EXPECT_RGB(49, 29, (Rgb{255, 0, 0}), 0);
    EXPECT_RGB(50, 29, (Rgb{0, 0, 0}), 0);
    EXPECT_RGB(49, 30, (Rgb{0, 0, 0}), 0);
    EXPECT_RGB(9, 10, (Rgb{0, 0, 0}), 0);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            EXPECT_RGB(100 + 4 * i, 100 + 4 * j, rgbOf(tex[size_t(j * 4 + i)]), 8);
            EXPECT_RGB(103 + 4 * i, 103 + 4 * j, rgbOf(tex[size_t(j * 4 + i)]), 8);
        }
    EXPECT_RGB(116, 108, (Rgb{0, 0, 0}), 0);
}

TEST(GePicture, SwizzledT8AndT4WithPalettes) {
    start();
    // T8 32 x 32, value = (x + 3y) & 255, 256-entry 8888 palette
    std::vector<u8> t8(32 * 32);
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 32; ++x) t8[swizzled(x, y, 32)] = u8((x + 3 * y) & 255);
    std::vector<u32> pal8(256);
    for (u32 i = 0; i < 256; ++i) pal8[i] = 0xFF000000u | ((i * 7) & 255) | (((i * 13) & 255) << 8) | (((i * 29) & 255) << 16);
    // T4 32 x 32, value = (x / 4 + y / 4) & 15, even pixel in the low nibble; entry 5 transparent
    std::vector<u8> t4(16 * 32);
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 32; ++x) {
            const u8 v = u8((x / 4 + y / 4) & 15);
            t4[swizzled(x / 2, y, 16)] |= (x & 1) ? u8(v << 4) : v;
        }
    std::vector<u32> pal4(32);
    for (u32 i = 0; i < 16; ++i) pal4[i] = 0xFF000000u | (i * 17) | ((255 - i * 17) << 16);
    pal4[5] = 0x00FFFFFF;
    for (u32 i = 16; i < 32; ++i) pal4[i] = 0xFF00FF00u;   // only reached with a palette start of 1
    u8* p8 = place(t8);
    u32* c8 = place(pal8);
    u8* p4 = place(t4);
    u32* c4 = place(pal4);
    runList([&] {
        sceGuEnable(GU_TEXTURE_2D);
        sceGuTexFunc(0, 1);
        sceGuTexFilter(0, 0);
        sceGuColor(0xFFFFFFFF);
        sceGuTexMode(GU_PSM_T8, 0, 0, 1);
        sceGuTexImage(0, 32, 32, 32, p8);
        sceGuClutMode(GU_PSM_8888, 0, 255, 0);
        sceGuClutLoad(32, c8);
        texSprite(0, 0, 32, 32, 0, 0, 32, 32);
        sceGuTexMode(GU_PSM_T4, 0, 0, 1);
        sceGuTexImage(0, 32, 32, 32, p4);
        sceGuClutMode(GU_PSM_8888, 0, 255, 0);
        sceGuClutLoad(4, c4);
        sceGuEnable(GU_ALPHA_TEST);
        sceGuAlphaFunc(6, 0, 0xFF);
        texSprite(64, 0, 96, 32, 0, 0, 32, 32);
        sceGuClutMode(GU_PSM_8888, 0, 255, 1);
        texSprite(128, 0, 160, 32, 0, 0, 32, 32);
    });
    const int probes[][2] = {{0, 0}, {1, 0}, {15, 0}, {16, 0}, {17, 3}, {31, 7}, {5, 8}, {30, 31}, {16, 16}};
    for (auto& p : probes) {
        const u32 x = u32(p[0]), y = u32(p[1]);
        EXPECT_RGB(p[0], p[1], rgbOf(pal8[(x + 3 * y) & 255]), 8);
        const u32 v4 = (x / 4 + y / 4) & 15;
        const Rgb expect4 = v4 == 5 ? Rgb{0, 0, 0} : rgbOf(pal4[v4]);
        EXPECT_RGB(64 + p[0], p[1], expect4, 8);
        EXPECT_RGB(128 + p[0], p[1], (Rgb{0, 255, 0}), 8);
    }
}

TEST(GePicture, AlphaBlendingFixedColoursAndAlphaTest) {
    start();
    runList([] {
        sprite(0, 0, 40, 40, 0xFF0000FF);             // red
        sprite(60, 0, 100, 40, 0xFFFFFFFF);           // white
        sceGuEnable(GU_BLEND);
        sceGuBlendFunc(0, 2, 3, 0, 0);                // normal alpha
        sprite(0, 0, 20, 40, 0x80FF0000);             // half blue over red
        sceGuBlendFunc(0, 10, 10, 0xFFFFFF, 0xFFFFFF);
        sprite(20, 0, 40, 40, 0xFF00FF00);            // add green to red
        sceGuBlendFunc(2, 10, 10, 0xFFFFFF, 0xFFFFFF);
        sprite(60, 0, 80, 40, 0xFF000080);            // white minus half red
        sceGuBlendFunc(0, 2, 10, 0, 0xFFFFFF);
        sprite(80, 0, 100, 20, 0x40404040);           // additive with source alpha onto white: stays white
        sceGuDisable(GU_BLEND);
        sceGuEnable(GU_ALPHA_TEST);
        sceGuAlphaFunc(6, 0x80, 0xFF);
        sprite(120, 0, 140, 20, 0x40FFFFFF);          // alpha 0x40 is not greater than 0x80: dropped
        sprite(140, 0, 160, 20, 0xC0FFFFFF);          // drawn
    });
    EXPECT_RGB(10, 10, (Rgb{127, 0, 128}), 10);
    EXPECT_RGB(30, 10, (Rgb{255, 255, 0}), 0);
    EXPECT_RGB(70, 10, (Rgb{127, 255, 255}), 10);
    EXPECT_RGB(90, 10, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(130, 10, (Rgb{0, 0, 0}), 0);
    EXPECT_RGB(150, 10, (Rgb{255, 255, 255}), 0);
}

TEST(GePicture, StencilOnTheAlphaBitDrawsEachPlaceOnce) {
    start();
    runList([] {
        sceGuEnable(GU_STENCIL_TEST);
        sceGuStencilFunc(2, 0, 255);     // equal to 0
        sceGuStencilOp(0, 3, 3);         // invert on pass
        sprite(0, 0, 40, 40, 0xFF0000FF);
        sprite(20, 0, 60, 40, 0xFF00FF00);
    });
    EXPECT_RGB(10, 10, (Rgb{255, 0, 0}), 0);
    EXPECT_RGB(30, 10, (Rgb{255, 0, 0}), 0);   // already marked: the second sprite fails the test
    EXPECT_RGB(50, 10, (Rgb{0, 255, 0}), 0);
    EXPECT_EQ(raw5551(30, 10) & 0x8000, 0x8000);
    EXPECT_EQ(raw5551(100, 10) & 0x8000, 0);
}

TEST(GePicture, ScissorLimitsEveryWrite) {
    start();
    runList([] {
        sceGuScissor(100, 50, 40, 30);
        sprite(0, 0, 480, 272, 0xFFFFFFFF);
        sceGuScissor(0, 0, 480, 272);
    });
    EXPECT_RGB(100, 50, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(139, 79, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(140, 79, (Rgb{0, 0, 0}), 0);
    EXPECT_RGB(139, 80, (Rgb{0, 0, 0}), 0);
    EXPECT_RGB(99, 50, (Rgb{0, 0, 0}), 0);
    EXPECT_RGB(100, 49, (Rgb{0, 0, 0}), 0);
    EXPECT_EQ(ge::stats().pixels, u64(480 * 272 + 40 * 30));
}

TEST(GePicture, BilinearFilterAndAutomaticLevelChoice) {
    start();
    // level 0: 8 x 8 red, level 1: 4 x 4 green (5551, linear rows)
    std::vector<u16> l0(64, u16(0x801F)), l1(16, u16(0x83E0));
    std::vector<u16> bw = {0x8000, 0xFFFF};   // 2 x 1: black, white
    u16* a0 = place(l0);
    u16* a1 = place(l1);
    u16* b = place(bw);
    runList([&] {
        sceGuEnable(GU_TEXTURE_2D);
        sceGuTexFunc(0, 1);
        sceGuColor(0xFFFFFFFF);
        sceGuTexMode(GU_PSM_5551, 1, 0, 0);
        sceGuTexImage(0, 8, 8, 8, a0);
        sceGuTexImage(1, 4, 4, 4, a1);
        sceGuTexLevelMode(0, 0.0f);
        sceGuTexFilter(4, 0);                   // nearest, nearest level
        texSprite(0, 0, 8, 8, 0, 0, 8, 8);      // one texel per pixel: level 0
        texSprite(20, 0, 24, 4, 0, 0, 8, 8);    // two texels per pixel: level 1
        sceGuTexMode(GU_PSM_5551, 0, 0, 0);
        sceGuTexImage(0, 2, 1, 2, b);
        sceGuTexWrap(1, 1);
        sceGuTexFilter(1, 1);
        texSprite(40, 0, 240, 1, 0, 0, 2, 1);   // magnified 100x: a ramp
    });
    EXPECT_RGB(4, 4, (Rgb{255, 0, 0}), 0);
    EXPECT_RGB(22, 2, (Rgb{0, 255, 0}), 0);
    EXPECT_RGB(45, 0, (Rgb{0, 0, 0}), 8);
    EXPECT_RGB(140, 0, (Rgb{128, 128, 128}), 10);
    EXPECT_RGB(235, 0, (Rgb{255, 255, 255}), 8);
}

namespace {

// A cube of side 2 around (0, 0, 0); each face is wound clockwise as seen from outside.
struct Face { float n[3], a[3], b[3]; };
constexpr Face kFaces[6] = {
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
};

template <typename V, typename Make>
std::vector<V> cube(Make make) {
    std::vector<V> out;
    for (int f = 0; f < 6; ++f) {
        const Face& F = kFaces[f];
        auto corner = [&](float sa, float sb, float u, float v) {
            float p[3];
            for (int k = 0; k < 3; ++k) p[k] = F.n[k] + sa * F.a[k] + sb * F.b[k];
            out.push_back(make(f, p, F.n, u, v));
        };
        corner(-1, -1, 0, 0); corner(1, -1, 1, 0); corner(-1, 1, 0, 1);
        corner(1, -1, 1, 0); corner(1, 1, 1, 1); corner(-1, 1, 0, 1);
    }
    return out;
}

ScePspFMatrix4 cubeWorld(float ay, float ax, float z, float x = 0.0f) {
    const float cy = std::cos(ay), sy = std::sin(ay), cx = std::cos(ax), sx = std::sin(ax);
    // rotate about y, then about x, then move to z (row vectors)
    ScePspFMatrix4 m{};
    const float r[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
    const float q[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float v = 0;
            for (int k = 0; k < 3; ++k) v += r[i][k] * q[k][j];
            m.m[i * 4 + j] = v;
        }
    m.m[12] = x;
    m.m[14] = z;
    m.m[15] = 1;
    return m;
}

}  // namespace

TEST(GePicture, CullingShowsTheOutsideOfAClosedModel) {
    start();
    const u32 faceColour[6] = {0xFF0000FF, 0xFFFF0000, 0xFF00FF00, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00};
    auto verts = cube<CFV>([&](int f, const float* p, const float*, float, float) { return CFV{faceColour[f], p[0], p[1], p[2]}; });
    // the face towards the camera (-z, red) comes first, so without culling the
    // back faces drawn after it would cover it
    CFV* v = place(verts);
    for (int order : {1, 0}) {
        runList([&] {
            sceGuClear(GU_COLOR_BUFFER_BIT);
            setCamera();
            const ScePspFMatrix4 w = cubeWorld(0.3f, 0.2f, 6.0f);
            sceGuSetMatrix(GU_MODEL, &w);
            sceGuFrontFace(order);
            sceGuEnable(GU_CULL_FACE);
            sceGuShadeModel(1);
            sceGuDrawArray(GU_TRIANGLES, GU_COLOR_8888 | GU_VERTEX_32BITF, 36, nullptr, v);
        });
        if (order == 1)
            EXPECT_RGB(240, 136, (Rgb{255, 0, 0}), 0);    // outside: the front face
        else
            EXPECT_RGB(240, 136, (Rgb{0, 0, 255}), 0);    // inside: the far face seen from within
    }
}

TEST(GePicture, LitTexturedCubeWithDepthTest) {
    start();
    std::vector<u32> tex(64);
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x) tex[y * 8 + x] = ((x ^ y) & 1) ? 0xFFFFFFFFu : 0xFF4080C0u;
    u32* t = place(tex);
    auto verts = cube<TNFV>([](int, const float* p, const float* n, float u, float v) {
        return TNFV{u, v, n[0], n[1], n[2], p[0], p[1], p[2]};
    });
    TNFV* v = place(verts);
    // A second cube behind the first, drawn after it: the depth test keeps the nearer one.
    runList([&] {
        setCamera();
        sceGuEnable(GU_DEPTH_TEST);
        sceGuDepthFunc(7);
        sceGuDepthMask(0);
        sceGuFrontFace(1);
        sceGuEnable(GU_CULL_FACE);
        sceGuShadeModel(1);
        sceGuEnable(GU_LIGHTING);
        sceGuEnable(GU_LIGHT0);
        const ScePspFVector3 toLight = {-0.3f, -0.5f, -1.0f};
        sceGuLight(0, GU_DIRECTIONAL, GU_DIFFUSE, &toLight);
        sceGuLightColor(0, GU_DIFFUSE, 0xFFFFFF);
        sceGuLightMode(0);
        sceGuAmbient(0xFF303030);
        sceGuMaterial(GU_AMBIENT | GU_DIFFUSE, 0xFFFFFFFF);
        sceGuEnable(GU_TEXTURE_2D);
        sceGuTexMode(GU_PSM_8888, 0, 0, 0);
        sceGuTexImage(0, 8, 8, 8, t);
        sceGuTexFunc(0, 1);
        sceGuTexFilter(1, 1);
        sceGuTexWrap(0, 0);
        sceGuTexScale(1.0f, 1.0f);
        sceGuTexOffset(0.0f, 0.0f);
        const ScePspFMatrix4 w = cubeWorld(0.5f, 0.4f, 6.0f);
        sceGuSetMatrix(GU_MODEL, &w);
        sceGuDrawArray(GU_TRIANGLES, GU_TEXTURE_32BITF | GU_NORMAL_32BITF | GU_VERTEX_32BITF, 36, nullptr, v);
        const ScePspFMatrix4 w2 = cubeWorld(0.1f, 0.1f, 9.0f, 2.2f);
        sceGuSetMatrix(GU_MODEL, &w2);
        sceGuDrawArray(GU_TRIANGLES, GU_TEXTURE_32BITF | GU_NORMAL_32BITF | GU_VERTEX_32BITF, 36, nullptr, v);
    });
    EXPECT_GT(depthAt(240, 136), 10000);   // the nearer cube (z about 5) and not the farther one (about 6700)
    EXPECT_GT(depthAt(330, 136), 5000);    // the farther cube shows beside it
    EXPECT_LT(depthAt(330, 136), 8000);
    EXPECT_RGB(10, 10, (Rgb{0, 0, 0}), 0);
    expectMatchesReference("lit_textured_cube");
}

TEST(GePicture, SkinnedStripBentByTwoBones) {
    start();
    std::vector<W2FV> verts;
    for (int i = 0; i <= 8; ++i) {
        const float x = float(i - 4);
        const float w1 = std::clamp((x + 1.0f) / 2.0f, 0.0f, 1.0f);
        verts.push_back({1.0f - w1, w1, x, -0.5f, 0.0f});
        verts.push_back({1.0f - w1, w1, x, 0.5f, 0.0f});
    }
    W2FV* v = place(verts);
    runList([&] {
        setCamera();
        ScePspFMatrix4 w = identity();
        w.m[14] = 10.0f;
        sceGuSetMatrix(GU_MODEL, &w);
        const ScePspFMatrix4 b0 = identity();
        ScePspFMatrix4 b1 = identity();
        b1.m[13] = -3.0f;   // the second bone lifts its end
        sceGuBoneMatrix(0, &b0);
        sceGuBoneMatrix(1, &b1);
        sceGuColor(0xFFFFFFFF);
        sceGuDrawArray(GU_TRIANGLE_STRIP, GU_WEIGHT_32BITF | GU_WEIGHTS(2) | GU_VERTEX_32BITF, int(verts.size()), nullptr, v);
    });
    // screen x = 240 + 24 x, y = 136 + 24 y
    EXPECT_RGB(160, 136, (Rgb{255, 255, 255}), 0);   // x = -3.3: bone 0 only
    EXPECT_RGB(320, 136, (Rgb{0, 0, 0}), 0);         // x = 3.3 lifted by 3 units (72 pixels)
    EXPECT_RGB(320, 64, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(240, 100, (Rgb{255, 255, 255}), 0);   // x = 0: halfway, lifted 1.5 units
    EXPECT_RGB(240, 136, (Rgb{0, 0, 0}), 0);
}

TEST(GePicture, FogBlendsTowardsTheFogColourWithDistance) {
    start();
    auto quad = [](float z) {
        return std::vector<CFV>{{0xFF0000FF, -1, -1, z}, {0xFF0000FF, 1, -1, z}, {0xFF0000FF, -1, 1, z}, {0xFF0000FF, 1, 1, z}};
    };
    CFV* q10 = place(quad(10.0f));
    CFV* q20 = place(quad(20.0f));
    CFV* q4 = place(quad(4.0f));
    runList([&] {
        setCamera();
        sceGuFog(-5.0f, -15.0f, 0xFF0000);   // near 5, far 15, blue; the engine's negated form
        sceGuEnable(GU_FOG);
        ScePspFMatrix4 w = identity();
        w.m[12] = -4.0f;
        sceGuSetMatrix(GU_MODEL, &w);
        sceGuDrawArray(GU_TRIANGLE_STRIP, GU_COLOR_8888 | GU_VERTEX_32BITF, 4, nullptr, q10);
        w.m[12] = 0.0f;
        sceGuSetMatrix(GU_MODEL, &w);
        sceGuDrawArray(GU_TRIANGLE_STRIP, GU_COLOR_8888 | GU_VERTEX_32BITF, 4, nullptr, q20);
        w.m[12] = 2.0f;
        sceGuSetMatrix(GU_MODEL, &w);
        sceGuDrawArray(GU_TRIANGLE_STRIP, GU_COLOR_8888 | GU_VERTEX_32BITF, 4, nullptr, q4);
        sceGuDisable(GU_FOG);
    });
    EXPECT_RGB(240 - 96, 136, (Rgb{128, 0, 128}), 12);   // z 10: half way
    EXPECT_RGB(240, 136, (Rgb{0, 0, 255}), 8);           // z 20: all fog
    EXPECT_RGB(240 + 120, 136, (Rgb{255, 0, 0}), 8);     // z 4: nearer than the fog start
}

TEST(GePicture, SplinePatchOpenEdgesReachTheControlGrid) {
    start();
    std::vector<CFV> grid;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) grid.push_back({0xFFFFFFFF, float(2 * i - 3), float(2 * j - 3), 10.0f});
    CFV* g = place(grid);
    for (int edge : {3, 0}) {
        runList([&] {
            sceGuClear(GU_COLOR_BUFFER_BIT);
            setCamera();
            sceGuPatchDivide(4, 4);
            sceGuDrawSpline(GU_COLOR_8888 | GU_VERTEX_32BITF, 4, 4, edge, edge, nullptr, g);
        });
        // screen x = 240 + 24 x: the grid spans -3..3, a uniform span only -1..1
        EXPECT_RGB(240, 136, (Rgb{255, 255, 255}), 0);
        if (edge == 3) {
            EXPECT_RGB(175, 136, (Rgb{255, 255, 255}), 0);
            EXPECT_RGB(305, 200, (Rgb{255, 255, 255}), 0);
            EXPECT_RGB(165, 136, (Rgb{0, 0, 0}), 0);
        } else {
            EXPECT_RGB(220, 136, (Rgb{255, 255, 255}), 0);
            EXPECT_RGB(212, 136, (Rgb{0, 0, 0}), 0);
            EXPECT_RGB(175, 136, (Rgb{0, 0, 0}), 0);
        }
    }
}

TEST(GePicture, TriangleCrossingTheNearPlaneIsClipped) {
    start();
    std::vector<CFV> tri = {{0xFFFFFFFF, -1, -1, 5}, {0xFFFFFFFF, 1, -1, 5}, {0xFFFFFFFF, 0, 2, -5}};
    CFV* t = place(tri);
    ge::clearStats();
    runList([&] {
        setCamera(240.0f, 1.0f, 100.0f);
        sceGuEnable(GU_DEPTH_TEST);
        sceGuDepthFunc(7);
        sceGuDrawArray(GU_TRIANGLES, GU_COLOR_8888 | GU_VERTEX_32BITF, 3, nullptr, t);
    });
    // top edge at z 5: y 88, x 192..288; the near plane (z 1) cuts it at y 184, x 96..384
    EXPECT_RGB(240, 92, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(240, 180, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(110, 180, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(240, 190, (Rgb{0, 0, 0}), 0);
    EXPECT_RGB(240, 84, (Rgb{0, 0, 0}), 0);
    EXPECT_RGB(50, 180, (Rgb{0, 0, 0}), 0);
    EXPECT_GT(depthAt(240, 183), 60000);
    EXPECT_LT(depthAt(240, 92), depthAt(240, 183));
    // the trapezoid's area, (96 + 288) / 2 x 96 pixels
    EXPECT_NEAR(double(ge::stats().pixels), 18432.0, 600.0);
}

TEST(GePicture, DrawingIsDeterministic) {
    auto draw = [] {
        start();
        std::vector<CFV> tri = {{0xFF0000FF, -2, -1, 5}, {0xFF00FF00, 2, -1.5f, 6}, {0xFFFF0000, 0, 2, 4}};
        CFV* t = place(tri);
        runList([&] {
            setCamera();
            sceGuShadeModel(1);
            sceGuEnable(GU_DITHER);
            const ScePspIMatrix4 d = {{-4, 0, -3, 1, 2, -2, 3, -1, -3, 1, -4, 0, 3, -1, 2, -2}};
            sceGuSetDither(&d);
            sceGuDrawArray(GU_TRIANGLES, GU_COLOR_8888 | GU_VERTEX_32BITF, 3, nullptr, t);
        });
        return capture().rgb;
    };
    const auto a = draw();
    const auto b = draw();
    EXPECT_EQ(a, b);
}

TEST(GePicture, LinesAndLineStripsLeaveTheirLastPixelToTheNext) {
    start();
    std::vector<SV> seg = {{10, 200, 0}, {60, 200, 0}};
    std::vector<SV> strip = {{100, 100, 0}, {100, 140, 0}, {140, 140, 0}};
    SV* a = place(seg);
    SV* b = place(strip);
    ge::clearStats();
    runList([&] {
        sceGuColor(0xFFFFFFFF);
        sceGuDrawArray(GU_LINES, kSprite2D, 2, nullptr, a);
        sceGuDrawArray(GU_LINE_STRIP, kSprite2D, 3, nullptr, b);
    });
    EXPECT_RGB(10, 200, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(59, 200, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(60, 200, (Rgb{0, 0, 0}), 0);
    EXPECT_RGB(100, 120, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(120, 140, (Rgb{255, 255, 255}), 0);
    EXPECT_EQ(ge::stats().pixels, 50u + 40u + 40u);
}

// The offset moves the centre from 32767 to 32769, across 32768, where the grid of the sum doubles: a depth
// term on whole units (z 0.5 with identity matrices, -16384) moves by the offset itself.
TEST(GePicture, DepthOffsetMovesEveryVertexDepth) {
    start();
    std::vector<CFV> q = {{0xFFFFFFFF, -1, -1, 0.5f}, {0xFFFFFFFF, 1, -1, 0.5f}, {0xFFFFFFFF, -1, 1, 0.5f}, {0xFFFFFFFF, 1, 1, 0.5f}};
    CFV* v = place(q);
    u16 depth[2];
    for (int k = 0; k < 2; ++k) {
        runList([&] {
            sceGuClear(GU_DEPTH_BUFFER_BIT);
            const ScePspFMatrix4 id = identity();
            sceGuSetMatrix(GU_PROJECTION, &id);
            sceGuSetMatrix(GU_VIEW, &id);
            sceGuSetMatrix(GU_MODEL, &id);
            sceGuDepthOffset(k == 0 ? 0 : 2);
            sceGuEnable(GU_DEPTH_TEST);
            sceGuDepthFunc(1);
            sceGuDrawArray(GU_TRIANGLE_STRIP, GU_COLOR_8888 | GU_VERTEX_32BITF, 4, nullptr, v);
            sceGuDepthOffset(0);
        });
        depth[k] = depthAt(240, 136);
    }
    EXPECT_EQ(depth[0], 16383);
    EXPECT_EQ(depth[1], depth[0] + 2);
}

TEST(GePicture, BlendedTexturedSpriteOverABackground) {
    start();
    std::vector<u32> tex = {0xFF0000FFu, 0x000000FFu, 0xFF00FF00u, 0xFF00FF00u};   // red, clear red, green, green
    u32* t = place(tex);
    runList([&] {
        sprite(0, 0, 64, 16, 0xFFFF0000);   // blue background
        sceGuEnable(GU_TEXTURE_2D);
        sceGuTexMode(GU_PSM_8888, 0, 0, 0);
        sceGuTexImage(0, 4, 1, 4, t);
        sceGuTexFunc(0, 1);
        sceGuTexFilter(0, 0);
        sceGuEnable(GU_BLEND);
        sceGuBlendFunc(0, 2, 3, 0, 0);
        sceGuColor(0x80FFFFFF);
        texSprite(0, 0, 64, 16, 0, 0, 4, 1);
        sceGuColor(0xFF00FFFF);             // yellow tint, opaque
        texSprite(0, 8, 64, 16, 0, 0, 4, 1);
    });
    EXPECT_RGB(8, 2, (Rgb{128, 0, 127}), 10);    // half red over blue
    EXPECT_RGB(24, 2, (Rgb{0, 0, 255}), 8);      // transparent texel: background stays
    EXPECT_RGB(40, 2, (Rgb{0, 128, 127}), 10);
    EXPECT_RGB(8, 12, (Rgb{255, 0, 0}), 8);      // red x yellow
    EXPECT_RGB(40, 12, (Rgb{0, 255, 0}), 8);     // green x yellow
}

TEST(GePicture, AdjacentTrianglesCoverEachPixelExactlyOnce) {
    // A jittered grid of small triangles and one of large ones, added onto black:
    // a pixel drawn twice or missed shows as a different level.
    struct FV { float x, y, z; };
    for (int cells : {48, 3}) {
        start();
        std::vector<FV> v;
        const int nx = cells, ny = cells / 2 + 1;
        auto pt = [&](int i, int j) {
            const float jx = (i > 0 && i < nx) ? 0.37f * float((i * 7 + j * 3) % 5 - 2) : 0.0f;
            const float jy = (j > 0 && j < ny) ? 0.29f * float((i * 5 + j * 11) % 5 - 2) : 0.0f;
            return FV{float(i) * 480.0f / float(nx) + jx, float(j) * 272.0f / float(ny) + jy, 0.0f};
        };
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const FV a = pt(i, j), b = pt(i + 1, j), c = pt(i, j + 1), d = pt(i + 1, j + 1);
                v.insert(v.end(), {a, b, c, b, d, c});
            }
        FV* p = place(v);
        runList([&] {
            sceGuEnable(GU_BLEND);
            sceGuBlendFunc(0, 10, 10, 0xFFFFFF, 0xFFFFFF);
            sceGuColor(0xFF000040);
            sceGuDrawArray(GU_TRIANGLES, GU_VERTEX_32BITF | GU_TRANSFORM_2D, int(v.size()), nullptr, p);
        });
        int wrong = 0;
        for (int y = 0; y < 272; ++y)
            for (int x = 0; x < 480; ++x) wrong += raw5551(x, y) != 0x0008;
        EXPECT_EQ(wrong, 0) << cells << " cells";
    }
}

// A triangle far larger than the screen, seen through a small scissor: its edge values are far
// beyond 32 bits, so a small visible box must not take the small-triangle arithmetic.
TEST(GePicture, HugeTriangleThroughASmallScissorFillsIt) {
    start();
    std::vector<CFV> tri = {{0xFFFFFFFF, -30000, -30000, 0}, {0xFFFFFFFF, 30000, -29000, 0}, {0xFFFFFFFF, -1000, 30000, 0}};
    CFV* t = place(tri);
    ge::clearStats();
    runList([&] {
        sceGuScissor(100, 50, 40, 30);
        sceGuDrawArray(GU_TRIANGLES, GU_COLOR_8888 | GU_VERTEX_32BITF | GU_TRANSFORM_2D, 3, nullptr, t);
        sceGuScissor(0, 0, 480, 272);
    });
    int white = 0;
    for (int y = 50; y < 80; ++y)
        for (int x = 100; x < 140; ++x) white += (raw5551(x, y) & 0x7FFF) == 0x7FFF;
    EXPECT_EQ(white, 40 * 30);
    EXPECT_EQ(ge::stats().pixels, u64(40 * 30));
}

// Large shaded triangles through column strips of the screen: each strip shows what the whole-screen draw
// put there and nothing beside it, however far the triangle reaches past the strip's sides.
TEST(GePicture, LargeTrianglesThroughColumnStripsMatchTheWholeScreen) {
    const u32 r = 0xFF0000FF, g = 0xFF00FF00, b = 0xFFFF0000;
    const std::vector<std::vector<CFV>> tris = {
        {{r, 10, 5, 0}, {g, 470, 40, 0}, {b, 12, 7.5f, 0}},                // a sliver, nearly level
        {{r, 3.3f, 200, 0}, {g, 476.8f, 190.25f, 0}, {b, 240, 260, 0}},    // a wedge across the screen
        {{r, 100.4f, 3, 0}, {g, 101.9f, 268, 0}, {b, 380.2f, 150.6f, 0}},  // steep on its left
        {{r, -2000, 136, 0}, {g, 400, 2, 0}, {b, 450, 270, 0}},            // reaching far off the left
    };
    const int strips[][2] = {{0, 7}, {61, 1}, {200, 33}, {399, 81}, {470, 10}};
    auto draw = [&](const std::vector<CFV>& tri, int x, int w) {   // no triangle: the cleared screen
        start();
        if (!tri.empty()) {
            CFV* t = place(tri);
            runList([&] {
                sceGuScissor(x, 0, w, 272);
                sceGuDrawArray(GU_TRIANGLES, GU_COLOR_8888 | GU_VERTEX_32BITF | GU_TRANSFORM_2D, 3, nullptr, t);
                sceGuScissor(0, 0, 480, 272);
            });
        }
        std::vector<u16> px;
        for (int y = 0; y < 272; ++y)
            for (int xx = 0; xx < 480; ++xx) px.push_back(raw5551(xx, y));
        return px;
    };
    for (size_t i = 0; i < tris.size(); ++i) {
        const std::vector<u16> whole = draw(tris[i], 0, 480);
        const std::vector<u16> none = draw({}, 0, 480);
        int covered = 0;
        for (size_t k = 0; k < whole.size(); ++k) covered += whole[k] != none[k];
        EXPECT_GT(covered, 300) << "triangle " << i;
        for (const auto& st : strips) {
            const std::vector<u16> part = draw(tris[i], st[0], st[1]);
            int wrong = 0;
            for (int y = 0; y < 272; ++y)
                for (int x = 0; x < 480; ++x) {
                    const size_t k = size_t(y) * 480 + size_t(x);
                    wrong += part[k] != (x >= st[0] && x < st[0] + st[1] ? whole[k] : none[k]);
                }
            EXPECT_EQ(wrong, 0) << "triangle " << i << ", strip at " << st[0];
        }
    }
}

// A triangle under 64 pixels across whose box of pixels is 65 wide: the pixels at its left end stay.
TEST(GePicture, TriangleWithABoxOf65PixelsKeepsItsLeftEnd) {
    start();
    std::vector<CFV> tri = {{0xFFFFFFFF, 0.5f, 10.0f, 0}, {0xFFFFFFFF, 64.4f, 10.0f, 0}, {0xFFFFFFFF, 0.5f, 20.0f, 0}};
    CFV* t = place(tri);
    runList([&] { sceGuDrawArray(GU_TRIANGLES, GU_COLOR_8888 | GU_VERTEX_32BITF | GU_TRANSFORM_2D, 3, nullptr, t); });
    // row 10 runs from the left edge to the long edge at x = 61.2
    for (int x = 0; x <= 60; ++x) EXPECT_EQ(raw5551(x, 10) & 0x7FFF, 0x7FFF) << "x " << x;
    EXPECT_EQ(raw5551(61, 10) & 0x7FFF, 0);
}

// Flat shading takes the colour of a triangle's last vertex, whichever way the triangle winds.
TEST(GePicture, FlatShadingTakesTheLastVertexColour) {
    for (bool clockwise : {true, false}) {
        start();
        std::vector<CFV> tri = {{0xFF0000FF, 100, 50, 0}, {0xFF00FF00, 200, 50, 0}, {0xFFFF0000, 100, 150, 0}};
        if (!clockwise) std::swap(tri[0], tri[1]);
        CFV* t = place(tri);
        runList([&] {
            sceGuShadeModel(0);
            sceGuDrawArray(GU_TRIANGLES, GU_COLOR_8888 | GU_VERTEX_32BITF | GU_TRANSFORM_2D, 3, nullptr, t);
            sceGuShadeModel(1);
        });
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        EXPECT_RGB(120, 70, (Rgb{0, 0, 255}), 0);
    }
}
