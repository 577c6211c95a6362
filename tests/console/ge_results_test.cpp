// The console's own results where a plain reading could differ: palette loads, level choice, turned
// sprites, culling in through mode, the rounding of modulate, blend, light, patches, filters and depth,
// line placement, dither in clear mode and fog with equal distances. Each road through the engine that
// computes a rule (the 5551 fast paths, the general paths, the batches in both vector forms) is drawn.
#include "ge_test_support.h"

#include "console/ge/ge_state.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace getest;

namespace {

struct TCFV { float u, v; u32 c; float x, y, z; };              // GU_TEXTURE_32BITF | GU_COLOR_8888 | GU_VERTEX_32BITF
struct NFV { float nx, ny, nz, x, y, z; };                      // GU_NORMAL_32BITF | GU_VERTEX_32BITF
struct WNFV { float w; float nx, ny, nz, x, y, z; };            // one float weight, then as NFV
struct N16V { u16 u, v; s16 nx, ny, nz; s16 x, y, z; };         // GU_TEXTURE_16BIT | GU_NORMAL_16BIT | GU_VERTEX_16BIT

constexpr int kTexColour3D = GU_TEXTURE_32BITF | GU_COLOR_8888 | GU_VERTEX_32BITF;
constexpr int kTexSpriteColour2D = GU_TEXTURE_16BIT | GU_COLOR_8888 | GU_VERTEX_16BIT | GU_TRANSFORM_2D;

u32 px8888(int x, int y) { return rdU32(mem::ptr<u8>(kFrame + u32(y * 512 + x) * 4)); }
int red5(int x, int y) { return raw5551(x, y) & 31; }

// Identity matrices everywhere: clip space is the vertex itself, pixel (px, py) at x = (px - 240) / 240,
// y = (136 - py) / 136, and depth 32767 - 32768 z.
void flatCamera() {
    const ScePspFMatrix4 id = identity();
    sceGuSetMatrix(GU_PROJECTION, &id);
    sceGuSetMatrix(GU_VIEW, &id);
    sceGuSetMatrix(GU_MODEL, &id);
}
float clipX(float px) { return (px - 240.0f) / 240.0f; }
float clipY(float py) { return (136.0f - py) / 136.0f; }

// A transform-mode quad over pixels [x0, x1) x [y0, y1) as a strip, texture corners (0, 0)-(1, 1).
TCFV* quad3D(float x0, float y0, float x1, float y1, u32 colour, float z = 0.0f) {
    return place(std::vector<TCFV>{{0, 0, colour, clipX(x0), clipY(y0), z}, {1, 0, colour, clipX(x1), clipY(y0), z},
                                   {0, 1, colour, clipX(x0), clipY(y1), z}, {1, 1, colour, clipX(x1), clipY(y1), z}});
}

void texture(int psm, int w, int h, const void* data, int filter = 0, int clamp = 1) {
    sceGuEnable(GU_TEXTURE_2D);
    sceGuTexMode(psm, 0, 0, 0);
    sceGuTexImage(0, w, h, w, data);
    sceGuTexFunc(0, 1);
    sceGuTexFilter(filter, filter);
    sceGuTexWrap(clamp, clamp);
    sceGuTexScale(1.0f, 1.0f);
    sceGuTexOffset(0.0f, 0.0f);
    sceGuColor(0xFFFFFFFF);   // the material colour that modulates vertices without one
}

void colourSprite2D(int x0, int y0, int x1, int y1, int u1, int v1, u32 colour) {
    struct V { u16 u, v; u32 c; s16 x, y, z; };
    sceGuDrawArray(GU_SPRITES, kTexSpriteColour2D, 2, nullptr,
                   place(std::vector<V>{{0, 0, colour, s16(x0), s16(y0), 0}, {u16(u1), u16(v1), colour, s16(x1), s16(y1), 0}}));
}

// Runs `draw` once, and again in the SSE2 forms when this processor has AVX2 (the two must agree).
template <typename F>
void inBothForms(F draw) {
    draw("");
    if (!ge::cpuHasAvx2()) return;
    ge::limitToSse2(true);
    draw(" (SSE2 forms)");
    ge::limitToSse2(false);
}

}  // namespace

TEST(GeResults, PaletteLoadOfMoreBlocksThanTheCacheFillsItAndNoMore) {
    start();
    // 63 blocks of palette, 2,016 bytes: the cache takes the first 1,024 (256 entries of 8888).
    std::vector<u32> pal(63 * 8);
    for (u32 i = 0; i < pal.size(); ++i) pal[i] = 0xFF000000u | (i < 256 ? i : 0x00EEEEEEu);
    u32* p = place(pal);
    u8* tex = place(std::vector<u8>{255, 1});
    const u64 listsBefore = ge::stats().lists;
    runList([&] {
        texture(GU_PSM_T8, 2, 1, tex);
        sceGuClutMode(GU_PSM_8888, 0, 255, 0);
        sceGuClutLoad(63, p);
        texSprite(0, 0, 2, 1, 0, 0, 2, 1);
    });
    EXPECT_EQ(ge::stats().lists, listsBefore + 1);   // the engine's own state is whole
    EXPECT_EQ(ge::stats().stoppedLists, 0u);
    EXPECT_EQ(pixel(0, 0).r, 255);
    EXPECT_EQ(raw5551(1, 0) & 0x7FFF, 0);            // entry 1: (1, 0, 0) is black in 5551
}

TEST(GeResults, AutomaticLevelFollowsTheAxisMinifiedMost) {
    start();
    // levels 16, 8, 4, 2 texels square: red, green, blue, white
    const u16 colours[4] = {0x801F, 0x83E0, 0xFC00, 0xFFFF};
    u16* lv[4];
    for (int k = 0; k < 4; ++k) lv[k] = place(std::vector<u16>(size_t(256 >> (2 * k)), colours[k]));
    struct Case { const char* what; int w, h; bool triangles; u16 level; };
    const Case cases[] = {
        {"4x across, 0.5x down", 4, 32, false, 0xFC00},
        {"0.5x across, 4x down", 32, 4, false, 0xFC00},
        {"4x across, 0.5x down, as two triangles", 4, 32, true, 0xFC00},
        {"2x both ways", 8, 8, false, 0x83E0},
        {"0.5x both ways", 32, 32, false, 0x801F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runList([&] {
            sceGuClear(GU_COLOR_BUFFER_BIT);
            sceGuEnable(GU_TEXTURE_2D);
            sceGuTexMode(GU_PSM_5551, 3, 0, 0);
            for (int k = 0; k < 4; ++k) sceGuTexImage(k, 16 >> k, 16 >> k, 16 >> k, lv[k]);
            sceGuTexFunc(0, 1);
            sceGuColor(0xFFFFFFFF);
            sceGuTexLevelMode(0, 0.0f);
            sceGuTexFilter(4, 0);   // nearest, nearest level
            if (!c.triangles) {
                texSprite(0, 0, c.w, c.h, 0, 0, 16, 16);
            } else {
                std::vector<TSV> s = {{0, 0, 0, 0, 0}, {16, 0, s16(c.w), 0, 0}, {0, 16, 0, s16(c.h), 0}, {16, 16, s16(c.w), s16(c.h), 0}};
                sceGuDrawArray(GU_TRIANGLE_STRIP, kTexSprite2D, 4, nullptr, place(s));
            }
        });
        EXPECT_EQ(raw5551(1, 1) & 0x7FFF, c.level & 0x7FFF);   // the alpha bit is the destination's
    }
}

TEST(GeResults, SpriteByTopRightAndBottomLeftCornersShowsItsTextureTurned) {
    start();
    u16* tex = place(std::vector<u16>{0x801F, 0x83E0, 0xFC00, 0xFFFF});   // 2 x 2: red green / blue white
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    struct Case { const char* what; TSV a, b; Rgb topLeft, topRight, bottomLeft, bottomRight; };
    const Case cases[] = {
        {"top-left, bottom-right: as it lies", {0, 0, 0, 0, 0}, {2, 2, 20, 20, 0}, red, green, blue, white},
        {"top-right first: u runs down, v across", {0, 0, 20, 0, 0}, {2, 2, 0, 20, 0}, blue, red, white, green},
        {"bottom-left first: the same turn", {2, 2, 0, 20, 0}, {0, 0, 20, 0, 0}, blue, red, white, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runList([&] {
            sceGuClear(GU_COLOR_BUFFER_BIT);
            texture(GU_PSM_5551, 2, 2, tex);
            sceGuDrawArray(GU_SPRITES, kTexSprite2D, 2, nullptr, place(std::vector<TSV>{c.a, c.b}));
        });
        EXPECT_RGB(5, 5, c.topLeft, 0);
        EXPECT_RGB(15, 5, c.topRight, 0);
        EXPECT_RGB(5, 15, c.bottomLeft, 0);
        EXPECT_RGB(15, 15, c.bottomRight, 0);
    }
}

TEST(GeResults, ThroughModeTrianglesAreCulledByTheirWinding) {
    start();
    // clockwise on the screen, then the same triangle the other way round
    SV* cw = place(std::vector<SV>{{10, 10, 0}, {30, 10, 0}, {10, 30, 0}});
    SV* ccw = place(std::vector<SV>{{50, 10, 0}, {50, 30, 0}, {70, 10, 0}});
    SV* strip = place(std::vector<SV>{{90, 10, 0}, {110, 10, 0}, {90, 30, 0}, {110, 30, 0}});   // as 2D layouts send it
    const u32 g = 0xFF00FF00;
    CFV* mesh = place(std::vector<CFV>{{g, clipX(200), clipY(100), 0}, {g, clipX(280), clipY(100), 0},
                                       {g, clipX(200), clipY(160), 0}, {g, clipX(280), clipY(160), 0}});
    for (int order : {1, 0}) {
        SCOPED_TRACE("front faces " + std::string(order ? "clockwise" : "counter-clockwise"));
        runList([&] {
            sceGuClear(GU_COLOR_BUFFER_BIT);
            flatCamera();
            sceGuFrontFace(order);
            sceGuEnable(GU_CULL_FACE);   // a mesh leaves culling on for the 2D drawing after it
            sceGuDrawArray(GU_TRIANGLE_STRIP, GU_COLOR_8888 | GU_VERTEX_32BITF, 4, nullptr, mesh);
            sceGuColor(0xFFFFFFFF);
            sceGuDrawArray(GU_TRIANGLES, kSprite2D, 3, nullptr, cw);
            sceGuDrawArray(GU_TRIANGLES, kSprite2D, 3, nullptr, ccw);
            sceGuDrawArray(GU_TRIANGLE_STRIP, kSprite2D, 4, nullptr, strip);
            sprite(130, 10, 150, 30, 0xFFFFFFFF);
        });
        const Rgb white{255, 255, 255}, black{0, 0, 0};
        EXPECT_RGB(15, 15, order ? white : black, 0);
        EXPECT_RGB(55, 15, order ? black : white, 0);
        EXPECT_RGB(100, 20, order ? white : black, 0);
        EXPECT_RGB(140, 20, white, 0);   // sprites are never culled
        EXPECT_RGB(240, 130, order ? (Rgb{0, 255, 0}) : black, 0);
    }
}

TEST(GeResults, ThroughModeVerticesWithEightBitPositionsDrawNothing) {
    start();
    struct S8 { s8 x, y, z; };
    S8* v = place(std::vector<S8>{{0, 0, 0}, {20, 20, 0}, {30, 0, 0}, {50, 20, 0}});
    runList([&] {
        sceGuColor(0xFFFFFFFF);
        sceGuDrawArray(GU_SPRITES, GU_VERTEX_8BIT | GU_TRANSFORM_2D, 4, nullptr, v);
        sprite(60, 0, 70, 10, 0xFFFFFFFF);
    });
    EXPECT_RGB(10, 10, (Rgb{0, 0, 0}), 0);
    EXPECT_RGB(40, 10, (Rgb{0, 0, 0}), 0);
    EXPECT_RGB(65, 5, (Rgb{255, 255, 255}), 0);
}

// Colour 100 by texel 100 is ((101 x 101) - 1) >> 8 = 39, which 5551 keeps as 4 in five bits.
TEST(GeResults, ModulateIsTheProductOfTheSuccessorsLessOne) {
    u32* big = nullptr;
    for (int fpf : {GU_PSM_5551, GU_PSM_8888})
        for (int side : {2, 64}) {   // a small level is decoded at once, a large one read in its format
            start();
            big = place(std::vector<u32>(size_t(side * side), 0xFF646464u));
            TCFV* q = quad3D(40, 40, 80, 80, 0xFF646464u);
            inBothForms([&](const std::string& form) {
                SCOPED_TRACE("format " + std::to_string(fpf) + ", texture " + std::to_string(side) + form);
                runList([&] {
                    sceGuDrawBuffer(fpf, nullptr, 512);
                    sceGuClear(GU_COLOR_BUFFER_BIT);
                    flatCamera();
                    texture(GU_PSM_8888, side, side, big);
                    colourSprite2D(0, 0, 20, 20, side, side, 0xFF646464u);
                    sceGuDrawArray(GU_TRIANGLE_STRIP, kTexColour3D, 4, nullptr, q);
                });
                for (auto [x, y] : {std::pair{10, 10}, std::pair{60, 60}}) {
                    if (fpf == GU_PSM_8888) EXPECT_EQ(px8888(x, y) & 0xFFFFFF, 0x272727u) << x << "," << y;
                    else EXPECT_EQ(red5(x, y), 4) << x << "," << y;
                }
            });
        }
}

// Each blend term is (c x (f + 1)) >> 8, the inverse factor 255 - f; the terms are summed and clamped.
TEST(GeResults, BlendTermsRoundDownEachOnItsOwn) {
    u32* white = nullptr;
    struct Case {
        const char* what;
        int fpf;
        u32 clear;        // destination
        int op, src, dst;
        u32 fixA, fixB;
        u32 colour;       // source colour and alpha
        bool textured;    // through the textured sprite and triangle roads as well
        int expected;     // red of the result as the buffer stores it
    };
    const Case cases[] = {
        // (100 x 101) >> 8 + (100 x 156) >> 8 = 39 + 60
        {"source alpha, 8888", GU_PSM_8888, 0x646464, 0, 2, 3, 0, 0, 0x64646464, true, 99},
        // destination 10 in five bits is 82: (16 x 101) >> 8 + (82 x 156) >> 8 = 6 + 49 = 55
        {"source alpha, 5551", GU_PSM_5551, 0x525252, 0, 2, 3, 0, 0, 0x64101010, true, 55 >> 3},
        // (16 x 65) >> 8 + (231 x 129) >> 8 = 4 + 116
        {"fixed factors, 5551", GU_PSM_5551, 0xE7E7E7, 0, 10, 10, 0x404040, 0x808080, 0xFF101010, false, 120 >> 3},
        // a 5650 pixel has no alpha: destination alpha is 0, so the source term is (255 x 1) >> 8 = 0
        {"destination alpha, 5650", GU_PSM_5650, 0x000000, 0, 4, 10, 0, 0xFFFFFF, 0xFFFFFFFF, false, 0},
        // 31 in five bits expands to 255 by replication: (255 x 129) >> 8 = 128, stored as 16
        {"half the destination, 5650", GU_PSM_5650, 0xFFFFFF, 0, 10, 10, 0, 0x808080, 0xFF000000, false, 16},
        // (255 x 136) >> 8 = 135 is cut to 16, not rounded to 17
        {"a little more than half, 5650", GU_PSM_5650, 0xFFFFFF, 0, 10, 10, 0, 0x878787, 0xFF000000, false, 16},
        // 4444: 15 expands to 255; (255 x 160) >> 8 = 159 is cut to 9
        {"four bits, 4444", GU_PSM_4444, 0xFFFFFF, 0, 10, 10, 0, 0x9F9F9F, 0xFF000000, false, 9},
        // reverse subtract: (200 x 129) >> 8 - (255 x 129) >> 8 is below 0, clamped
        {"reverse subtract clamps at 0, 8888", GU_PSM_8888, 0xC8C8C8, 2, 10, 10, 0x808080, 0x808080, 0xFFFFFFFF, false, 0},
    };
    for (const Case& c : cases) {
        start();
        white = place(std::vector<u32>(64 * 64, 0xFFFFFFFFu));
        TCFV* q = quad3D(40, 40, 80, 80, c.colour);
        inBothForms([&](const std::string& form) {
            SCOPED_TRACE(c.what + form);
            runList([&] {
                sceGuDrawBuffer(c.fpf, nullptr, 512);
                sceGuClearColor(c.clear);
                sceGuClear(GU_COLOR_BUFFER_BIT);
                flatCamera();
                sceGuEnable(GU_BLEND);
                sceGuBlendFunc(c.op, c.src, c.dst, c.fixA, c.fixB);
                sceGuColor(c.colour);
                std::vector<SV> s = {{0, 0, 0}, {20, 20, 0}};
                sceGuDrawArray(GU_SPRITES, kSprite2D, 2, nullptr, place(s));
                if (c.textured) {
                    texture(GU_PSM_8888, 64, 64, white);
                    colourSprite2D(100, 0, 140, 20, 64, 64, c.colour);   // 40 wide: vector blocks and a tail
                    sceGuDrawArray(GU_TRIANGLE_STRIP, kTexColour3D, 4, nullptr, q);
                }
                sceGuDisable(GU_BLEND);
            });
            auto red = [&](int x, int y) {
                const u32 p = c.fpf == GU_PSM_8888 ? px8888(x, y) : raw5551(x, y);
                return c.fpf == GU_PSM_8888 ? int(p & 0xFF) : c.fpf == GU_PSM_4444 ? int(p & 15) : int(p & 31);
            };
            EXPECT_EQ(red(10, 10), c.expected) << "untextured sprite";
            if (c.textured) {
                EXPECT_EQ(red(105, 10), c.expected) << "textured sprite";
                EXPECT_EQ(red(138, 10), c.expected) << "textured sprite, the tail of its row";
                EXPECT_EQ(red(60, 60), c.expected) << "textured triangles";
            }
        });
    }
}

// A light at 60 degrees from the normal gives half its diffuse colour: 127.5 of 255, lit as 128
// (16 in five bits, where cutting it would give 15).
TEST(GeResults, LitColourIsRoundedOnEveryVertexRoad) {
    start();
    const float nz = -1.0f;
    std::vector<NFV> flt;
    std::vector<WNFV> skinned;
    std::vector<N16V> packed;
    const float xs[2] = {clipX(0), clipX(40)}, ys[2] = {clipY(0), clipY(40)};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            flt.push_back({0, 0, nz, xs[i], ys[j], 0});
            skinned.push_back({1.0f, 0, 0, nz, xs[i], ys[j], 0});
            packed.push_back({0, 0, 0, 0, -32767, s16(xs[i] * 32767), s16(ys[j] * 32767), 0});
        }
    NFV* f = place(flt);
    WNFV* s = place(skinned);
    N16V* p = place(packed);
    inBothForms([&](const std::string& form) {
        SCOPED_TRACE(form);
        runList([&] {
            sceGuClear(GU_COLOR_BUFFER_BIT);
            flatCamera();
            ScePspFMatrix4 bone = identity();
            sceGuBoneMatrix(0, &bone);
            sceGuEnable(GU_LIGHTING);
            sceGuEnable(GU_LIGHT0);
            const ScePspFVector3 toLight = {0.0f, std::sqrt(3.0f), -1.0f};
            sceGuLight(0, GU_DIRECTIONAL, GU_DIFFUSE, &toLight);
            sceGuLightColor(0, GU_DIFFUSE, 0xFFFFFF);
            sceGuLightMode(0);
            sceGuAmbient(0xFF000000);
            sceGuMaterial(GU_AMBIENT, 0xFF000000);
            sceGuMaterial(GU_DIFFUSE, 0xFFFFFF);
            ScePspFMatrix4 w = identity();
            for (int k = 0; k < 3; ++k) {
                w.m[12] = float(k) * 100.0f / 240.0f;   // side by side, 100 pixels apart
                sceGuSetMatrix(GU_MODEL, &w);
                if (k == 0) sceGuDrawArray(GU_TRIANGLE_STRIP, GU_NORMAL_32BITF | GU_VERTEX_32BITF, 4, nullptr, f);
                if (k == 1)
                    sceGuDrawArray(GU_TRIANGLE_STRIP, GU_WEIGHT_32BITF | GU_WEIGHTS(1) | GU_NORMAL_32BITF | GU_VERTEX_32BITF, 4, nullptr, s);
                if (k == 2) sceGuDrawArray(GU_TRIANGLE_STRIP, GU_TEXTURE_16BIT | GU_NORMAL_16BIT | GU_VERTEX_16BIT, 4, nullptr, p);
            }
            sceGuDisable(GU_LIGHTING);
        });
        EXPECT_EQ(red5(20, 20), 16) << "float normals, four at a time";
        EXPECT_EQ(red5(120, 20), 16) << "skinned, one at a time";
        EXPECT_EQ(red5(220, 20), 16) << "16-bit vertices";
    });
}

TEST(GeResults, FlatSplinePatchKeepsItsColour) {
    start();
    for (u32 colour : {0xFFFFFFFFu, 0xFFF8F8F8u}) {
        std::vector<CFV> grid;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) grid.push_back({colour, clipX(40.0f + 30.0f * float(i)), clipY(40.0f + 30.0f * float(j)), 0});
        CFV* g = place(grid);
        runList([&] {
            sceGuDrawBuffer(GU_PSM_8888, nullptr, 512);
            sceGuClear(GU_COLOR_BUFFER_BIT);
            flatCamera();
            sceGuPatchDivide(7, 7);
            sceGuDrawSpline(GU_COLOR_8888 | GU_VERTEX_32BITF, 4, 4, 3, 3, nullptr, g);
        });
        int covered = 0, off = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const u32 p = px8888(x, y) & 0xFFFFFF;
                if (p == 0) continue;
                ++covered;
                off += p != (colour & 0xFFFFFF);
            }
        EXPECT_GT(covered, 6000);
        EXPECT_EQ(off, 0) << std::hex << colour;
    }
}

// In through mode the control points are pixels: the patch is drawn where they say, in their colour,
// and a patch without colours takes the material colour.
TEST(GeResults, SplinePatchesAreDrawnInThroughMode) {
    start();
    struct V2 { u32 c; float x, y, z; };   // GU_COLOR_8888 | GU_VERTEX_32BITF | GU_TRANSFORM_2D
    struct P2 { float x, y, z; };          // GU_VERTEX_32BITF | GU_TRANSFORM_2D
    std::vector<V2> coloured;
    std::vector<P2> plain;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            coloured.push_back({0xFF0000FFu, 40.0f + 30.0f * float(i), 40.0f + 30.0f * float(j), 0});
            plain.push_back({240.0f + 30.0f * float(i), 40.0f + 30.0f * float(j), 0});
        }
    V2* g = place(coloured);
    P2* q = place(plain);
    runList([&] {
        sceGuDrawBuffer(GU_PSM_8888, nullptr, 512);
        sceGuClear(GU_COLOR_BUFFER_BIT);
        sceGuPatchDivide(4, 4);
        sceGuDrawSpline(GU_COLOR_8888 | GU_VERTEX_32BITF | GU_TRANSFORM_2D, 4, 4, 3, 3, nullptr, g);
        sceGuColor(0xFF00FF00u);
        sceGuDrawSpline(GU_VERTEX_32BITF | GU_TRANSFORM_2D, 4, 4, 3, 3, nullptr, q);
    });
    // Open edges reach the outer control points: 40 to 130 in both directions.
    EXPECT_EQ(px8888(85, 85) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(px8888(45, 125) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(px8888(35, 85) & 0xFFFFFF, 0u);
    EXPECT_EQ(px8888(135, 85) & 0xFFFFFF, 0u);
    EXPECT_EQ(px8888(285, 85) & 0xFFFFFF, 0x00FF00u);
}

// A black and a white texel magnified: the weights step by sixteenths, (255 x 16k) >> 8.
TEST(GeResults, BilinearWeightsComeInSixteenthsOfATexel) {
    start();
    u32* bw = place(std::vector<u32>{0xFF000000u, 0xFFFFFFFFu});
    runList([&] {
        sceGuDrawBuffer(GU_PSM_8888, nullptr, 512);
        texture(GU_PSM_8888, 2, 1, bw, 1);
        texSprite(0, 0, 32, 1, 0, 0, 2, 1);   // 16 pixels a texel
        std::vector<TSV> s = {{0, 0, 0, 2, 0}, {2, 0, 32, 2, 0}, {0, 1, 0, 3, 0}, {2, 1, 32, 3, 0}};
        sceGuDrawArray(GU_TRIANGLE_STRIP, kTexSprite2D, 4, nullptr, place(s));
    });
    // pixel p samples 16p + 8 - 128 in 1/256 texel past texel 0: its fraction cut to sixteenths
    const int expected[][2] = {{8, 0}, {9, 15}, {12, 63}, {16, 127}, {23, 239}};
    for (const auto& e : expected) {
        EXPECT_EQ(int(px8888(e[0], 0) & 0xFF), e[1]) << "sprite, pixel " << e[0];
        EXPECT_EQ(int(px8888(e[0], 2) & 0xFF), e[1]) << "triangles, pixel " << e[0];
    }

    // In 3D batches on 5551 every value of the ramp, cut to five bits, is one of these.
    std::set<int> allowed;
    for (int k = 0; k <= 16; ++k) allowed.insert(std::min(255, (255 * 16 * k) >> 8) >> 3);
    for (int side : {2, 64}) {
        start();
        std::vector<u32> stripes(size_t(side) * size_t(side));
        for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i & 1) ? 0xFFFFFFFFu : 0xFF000000u;
        u32* t = place(stripes);
        TCFV* q = quad3D(0, 0, 480, 40, 0xFFFFFFFFu);
        inBothForms([&](const std::string& form) {
            SCOPED_TRACE("texture " + std::to_string(side) + form);
            runList([&] {
                sceGuClear(GU_COLOR_BUFFER_BIT);
                flatCamera();
                texture(GU_PSM_8888, side, side, t, 1, 0);
                sceGuDrawArray(GU_TRIANGLE_STRIP, kTexColour3D, 4, nullptr, q);
            });
            std::set<int> seen;
            for (int x = 0; x < 480; ++x) seen.insert(red5(x, 20));
            for (int v : seen) EXPECT_TRUE(allowed.count(v)) << "five-bit red " << v;
            EXPECT_GT(seen.size(), 8u);
        });
    }
}

TEST(GeResults, NearestSamplingOnATexelBoundaryTakesTheTexelBefore) {
    start();
    std::vector<u32> ramp(16);
    for (u32 i = 0; i < 16; ++i) ramp[i] = 0xFF000000u | (i * 16);
    u32* r = place(ramp);
    u32* two = place(std::vector<u32>{0xFF000000u, 0xFFFFFFFFu});
    for (int fpf : {GU_PSM_5551, GU_PSM_8888}) {
        SCOPED_TRACE("format " + std::to_string(fpf));
        runList([&] {
            sceGuDrawBuffer(fpf, nullptr, 512);
            sceGuClear(GU_COLOR_BUFFER_BIT);
            texture(GU_PSM_8888, 16, 1, r);
            texSprite(0, 0, 8, 1, 0, 0, 16, 1);   // pixel p at u = 2p + 1, the boundary of texels 2p and 2p + 1
            std::vector<TSV> s = {{0, 0, 0, 1, 0}, {16, 0, 8, 1, 0}, {0, 1, 0, 2, 0}, {16, 1, 8, 2, 0}};
            sceGuDrawArray(GU_TRIANGLE_STRIP, kTexSprite2D, 4, nullptr, place(s));
            texture(GU_PSM_8888, 2, 1, two);
            texSprite(0, 4, 512, 5, 0, 0, 2, 1);   // two texels over 512 pixels
        });
        auto red = [&](int x, int y) { return fpf == GU_PSM_8888 ? int(px8888(x, y) & 0xFF) : red5(x, y) << 3; };
        for (int p = 0; p < 8; ++p) {
            EXPECT_EQ(red(p, 0), 32 * p) << "sprite, pixel " << p;
            EXPECT_EQ(red(p, 1), 32 * p) << "triangles, pixel " << p;
        }
        EXPECT_EQ(red(255, 4), 0);
        EXPECT_EQ(red(256, 4), 0xF8 | (fpf == GU_PSM_8888 ? 7 : 0));
    }
}

// With identity matrices a vertex at z = -0.7 / 32768 lies at depth 32767.7: rounded, 32768.
TEST(GeResults, TransformedDepthIsRoundedToTheNearestUnit) {
    start();
    const float z = -0.7f / 32768.0f;
    std::vector<CFV> tri = {{0xFFFFFFFF, clipX(0), clipY(0), z}, {0xFFFFFFFF, clipX(40), clipY(0), z},
                            {0xFFFFFFFF, clipX(0), clipY(40), z}};
    std::vector<CFV> strip = tri;
    strip.push_back({0xFFFFFFFF, clipX(40), clipY(40), z});
    std::vector<N16V> packed;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            packed.push_back({0, 0, 0, 0, -32767, s16(clipX(200.0f + 40.0f * float(i)) * 32767), s16(clipY(40.0f * float(j)) * 32767), -1});
    CFV* t = place(tri);
    CFV* s = place(strip);
    N16V* p = place(packed);
    inBothForms([&](const std::string& form) {
        SCOPED_TRACE(form);
        runList([&] {
            sceGuClear(GU_COLOR_BUFFER_BIT | GU_DEPTH_BUFFER_BIT);
            flatCamera();
            sceGuEnable(GU_DEPTH_TEST);
            sceGuDepthFunc(7);
            sceGuDepthMask(0);
            sceGuDrawArray(GU_TRIANGLES, GU_COLOR_8888 | GU_VERTEX_32BITF, 3, nullptr, t);
            ScePspFMatrix4 w = identity();
            w.m[12] = 100.0f / 240.0f;
            sceGuSetMatrix(GU_MODEL, &w);
            sceGuDrawArray(GU_TRIANGLE_STRIP, GU_COLOR_8888 | GU_VERTEX_32BITF, 4, nullptr, s);
            // 16-bit z of -1 is -1/32768; scaled by 0.7 it is the same depth
            w = identity();
            w.m[10] = 0.7f;
            sceGuSetMatrix(GU_MODEL, &w);
            sceGuEnable(GU_LIGHTING);
            sceGuEnable(GU_LIGHT0);
            sceGuDrawArray(GU_TRIANGLE_STRIP, GU_TEXTURE_16BIT | GU_NORMAL_16BIT | GU_VERTEX_16BIT, 4, nullptr, p);
            sceGuDisable(GU_LIGHTING);
            sceGuDisable(GU_DEPTH_TEST);
        });
        EXPECT_EQ(depthAt(5, 5), 32768) << "one triangle";
        EXPECT_EQ(depthAt(105, 5), 32768) << "a strip of four";
        EXPECT_EQ(depthAt(205, 5), 32768) << "lit 16-bit vertices";
    });
}

TEST(GeResults, TransformModeLineLiesWhereItsSnappedPositionIs) {
    start();
    const float y = clipY(19.9966f);
    CFV* line = place(std::vector<CFV>{{0xFFFFFFFF, clipX(100), y, 0}, {0xFFFFFFFF, clipX(200), y, 0}});
    runList([&] {
        flatCamera();
        sceGuDrawArray(GU_LINES, GU_COLOR_8888 | GU_VERTEX_32BITF, 2, nullptr, line);
    });
    EXPECT_RGB(150, 20, (Rgb{255, 255, 255}), 0);
    EXPECT_RGB(150, 19, (Rgb{0, 0, 0}), 0);
}

TEST(GeResults, ClearModeDithers) {
    // Colour 6 moves by the matrix: +2 at (0, 1) gives 8, 1 in five bits; -4 at (0, 0) gives 2, still 0.
    const ScePspIMatrix4 dither = {{-4, 0, -3, 1, 2, -2, 3, -1, -3, 1, -4, 0, 3, -1, 2, -2}};
    for (int fpf : {GU_PSM_5551, GU_PSM_5650}) {
        SCOPED_TRACE("format " + std::to_string(fpf));
        start();
        runList([&] {
            sceGuDrawBuffer(fpf, nullptr, 512);
            sceGuSetDither(&dither);
            sceGuEnable(GU_DITHER);
            sceGuClearColor(0x060606);
            sceGuClear(GU_COLOR_BUFFER_BIT);
            // then a box from an odd column, over runs of eight and a tail: 14 moves to 10..17, one or two in five bits
            sceGuScissor(5, 2, 39, 9);
            sceGuClearColor(0x0E0E0E);
            sceGuClear(GU_COLOR_BUFFER_BIT);
            sceGuDisable(GU_DITHER);
        });
        EXPECT_EQ(red5(0, 1), 1);
        EXPECT_EQ(red5(2, 1), 1);
        EXPECT_EQ(red5(0, 0), 0);
        EXPECT_EQ(red5(4, 5), 1);   // the matrix repeats every four pixels
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 48; ++x) {
                const int base = x >= 5 && x <= 43 && y >= 2 && y <= 10 ? 14 : 6;
                EXPECT_EQ(red5(x, y), std::clamp(base + dither.m[(y & 3) * 4 + (x & 3)], 0, 255) >> 3) << x << "," << y;
            }
    }
}

// Batched 3D fragments with fog, blending and dither on a 5551 buffer, a large quad and a small one: the
// modulated colour goes halfway to the fog colour (127 of 255), is blended over the cleared colour by its
// alpha, then takes the dither offset of its place before it is cut to five bits.
TEST(GeResults, BatchedFragmentsFogThenBlendThenDither) {
    const ScePspIMatrix4 dither = {{-4, 0, -3, 1, 2, -2, 3, -1, -3, 1, -4, 0, 3, -1, 2, -2}};
    start();
    u32* tex = place(std::vector<u32>(4, 0x80649664u));   // r 100, g 150, b 100, alpha 128
    TCFV* big = quad3D(40, 40, 240, 80, 0xFFC8C8C8u);
    TCFV* small = quad3D(300, 40, 306, 46, 0xFFC8C8C8u);
    auto mod = [](int a, int b) { return (a * b + a + b) >> 8; };
    auto term = [](int c, int f) { return (c * (f + 1)) >> 8; };
    const int fog[3] = {0x70, 0x50, 0x30}, texel[3] = {100, 150, 100}, dst5[3] = {16, 8, 4};
    const int alpha = mod(255, 128);
    inBothForms([&](const std::string& form) {
        runList([&] {
            sceGuClearColor(0x00204080);   // 5-bit r 16, g 8, b 4
            sceGuClear(GU_COLOR_BUFFER_BIT);
            flatCamera();
            texture(GU_PSM_8888, 2, 2, tex);
            sceGuEnable(GU_BLEND);
            sceGuBlendFunc(0, 2, 3, 0, 0);
            sceGuFog(-1.0f, 1.0f, 0x305070);
            sceGuEnable(GU_FOG);
            sceGuSetDither(&dither);
            sceGuEnable(GU_DITHER);
            sceGuDrawArray(GU_TRIANGLE_STRIP, kTexColour3D, 4, nullptr, big);
            sceGuDrawArray(GU_TRIANGLE_STRIP, kTexColour3D, 4, nullptr, small);
            sceGuDisable(GU_DITHER);
            sceGuDisable(GU_FOG);
            sceGuDisable(GU_BLEND);
            sceGuDisable(GU_TEXTURE_2D);
        });
        for (const auto& at : {std::pair{40, 40}, std::pair{41, 41}, std::pair{130, 62}, std::pair{239, 79}, std::pair{302, 43},
                               std::pair{303, 44}}) {
            const int x = at.first, y = at.second, dv = dither.m[(y & 3) * 4 + (x & 3)];
            const u16 got = raw5551(x, y);
            for (int ch = 0; ch < 3; ++ch) {
                const int m = mod(200, texel[ch]);
                const int fogged = term(fog[ch], 255 - 127) + term(m, 127);
                const int d = dst5[ch] << 3 | dst5[ch] >> 2;
                const int blended = term(fogged, alpha) + term(d, 255 - alpha);
                const int want = std::clamp(blended + dv, 0, 255) >> 3;
                EXPECT_EQ(int(got >> (5 * ch)) & 31, want) << "pixel " << x << "," << y << " channel " << ch << form;
            }
        }
    });
}

TEST(GeResults, FogWithEqualNearAndFarIsFullFog) {
    start();
    CFV* q = place(std::vector<CFV>{{0xFF0000FF, -1, -1, 12}, {0xFF0000FF, 1, -1, 12}, {0xFF0000FF, -1, 1, 12}, {0xFF0000FF, 1, 1, 12}});
    runList([&] {
        setCamera();
        sceGuFog(-10.0f, -10.0f, 0xFF0000);   // the engine's negated distances, both 10
        sceGuEnable(GU_FOG);
        sceGuDrawArray(GU_TRIANGLE_STRIP, GU_COLOR_8888 | GU_VERTEX_32BITF, 4, nullptr, q);
        sceGuDisable(GU_FOG);
    });
    EXPECT_RGB(240, 136, (Rgb{0, 0, 255}), 0);
}

namespace {

// Decal and blend texture functions and fog mix as the blend unit does, each term (c x (f + 1)) >> 8:
// a mix by 127 or 128 of 200 and 100 gives 100 + 50 = 150, where a division by 255 gives 149.
TEST(GeResults, DecalBlendAndFogMixAsTheBlendUnit) {
    start();
    u32* half = place(std::vector<u32>(4, 0x80646464u));   // texel 100, alpha 128
    u32* grey = place(std::vector<u32>(4, 0xFF808080u));   // texel 128 for the blend function
    runList([&] {
        sceGuDrawBuffer(GU_PSM_8888, nullptr, 512);
        sceGuClear(GU_COLOR_BUFFER_BIT);
        texture(GU_PSM_8888, 2, 2, half);
        sceGuTexFunc(1, 1);   // decal, with the texture's alpha
        colourSprite2D(0, 0, 20, 20, 2, 2, 0xFFC8C8C8u);   // colour 200
        texture(GU_PSM_8888, 2, 2, grey);
        sceGuTexEnvColor(0x646464);                      // 100
        sceGuTexFunc(2, 0);   // blend with the environment colour
        colourSprite2D(40, 0, 60, 20, 2, 2, 0xFFC8C8C8u);
        sceGuDisable(GU_TEXTURE_2D);
    });
    EXPECT_EQ(px8888(10, 10) & 0xFF, 150u) << "decal";
    EXPECT_EQ(px8888(50, 10) & 0xFF, 150u) << "blend";
    // Fog halfway (the quad at z 0 between -1 and 1): 200 towards black by 127 of 255 is 100, not 99.
    CFV* q = place(std::vector<CFV>{{0xFF0000C8, -1, -1, 0}, {0xFF0000C8, 1, -1, 0}, {0xFF0000C8, -1, 1, 0}, {0xFF0000C8, 1, 1, 0}});
    runList([&] {
        sceGuDrawBuffer(GU_PSM_8888, nullptr, 512);
        sceGuClear(GU_COLOR_BUFFER_BIT);
        flatCamera();
        sceGuFog(-1.0f, 1.0f, 0x000000);
        sceGuEnable(GU_FOG);
        sceGuDrawArray(GU_TRIANGLE_STRIP, GU_COLOR_8888 | GU_VERTEX_32BITF, 4, nullptr, q);
        sceGuDisable(GU_FOG);
    });
    EXPECT_EQ(px8888(240, 136) & 0xFF, 100u) << "fog";
}

}  // namespace
