// The console's own results where a plain reading could differ: palette loads, level choice, turned
// sprites, culling in through mode, the rounding of modulate, blend, two-colour mixes, light, patches,
// filters and the viewport, line placement, dither in clear mode and fog with equal distances. Each road through the engine that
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

// Draws taking turns between palettes (each player's) find each one's own colours: palettes that differ only
// in their middle, one loaded again after another, and the same bytes read through another mode.
TEST(GeResults, PalettesTakingTurnsKeepTheirOwnColours) {
    start();
    std::vector<u32> a(256, 0xFF0000FFu), b(256, 0xFF0000FFu);
    a[100] = 0xFF00FF00u;   // green
    b[100] = 0xFFFF0000u;   // blue
    u32* pa = place(a);
    u32* pb = place(b);
    u8* tex = place(std::vector<u8>{0, 100, 25, 0});
    struct Case { const char* what; const u32* pal; int shift; int want; };   // want: the second texel's 5551 colour bits
    const Case cases[] = {
        {"palette a", pa, 0, 0x03E0}, {"palette b", pb, 0, 0x7C00}, {"palette a again", pa, 0, 0x03E0},
        {"palette a, indices shifted down two", pa, 2, 0x001F},   // 100 >> 2 is 25: red
    };
    runList([&] {
        texture(GU_PSM_T8, 4, 1, tex);
        for (int k = 0; k < 4; ++k) {
            sceGuClutMode(GU_PSM_8888, cases[k].shift, 255, 0);
            sceGuClutLoad(32, cases[k].pal);
            texSprite(0, k, 2, k + 1, 0, 0, 2, 1);
        }
    });
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(cases[k].what);
        EXPECT_EQ(raw5551(0, k) & 0x7FFF, 0x001F);
        EXPECT_EQ(raw5551(1, k) & 0x7FFF, cases[k].want);
    }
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

namespace {

// The buffers a rule is drawn into: 8888, 5551 by its own fast roads, 5551 by the general one (a stencil test that
// always passes and keeps every bit sends each pixel through it) and 5650.
struct Buffer {
    const char* what;
    int fpf;
    bool general;
};
constexpr Buffer kBuffers[] = {{"8888", GU_PSM_8888, false}, {"5551", GU_PSM_5551, false},
                               {"5551, general road", GU_PSM_5551, true}, {"5650", GU_PSM_5650, false}};

void useBuffer(const Buffer& b) {
    sceGuDrawBuffer(b.fpf, nullptr, 512);
    if (!b.general) return;
    sceGuEnable(GU_STENCIL_TEST);
    sceGuStencilFunc(1, 0, 0xFF);
    sceGuStencilOp(0, 0, 0);
}
void leaveBuffer() { sceGuDisable(GU_STENCIL_TEST); }

// Red of a pixel as 8 bits: whole in 8888, its top five bits in the 16-bit buffers.
int red8(const Buffer& b, int x, int y) { return b.fpf == GU_PSM_8888 ? int(px8888(x, y) & 0xFF) : red5(x, y) << 3; }

// Where each road draws a rule's rectangle, and what the through-mode and 3D roads need for it.
struct Road {
    const char* what;
    int x, y;   // a pixel it covers
};
constexpr Road kThroughSprite{"through-mode sprite", 10, 10};
constexpr Road kTexturedSprite{"textured sprite", 104, 10};   // 44 wide: vector blocks and a tail
constexpr Road kTexturedSpriteTail{"textured sprite, the tail of its row", 142, 10};
constexpr Road kThroughTriangles{"through-mode triangles", 210, 10};
constexpr Road kBigQuad{"3D quad", 60, 60};
constexpr Road kSmallQuad{"small 3D quad", 303, 43};

// A through-mode strip over [x0, x1) x [y0, y1), texture corners (0, 0)-(u1, v1), one colour.
void throughStrip(int x0, int y0, int x1, int y1, int u1, int v1, u32 colour) {
    struct V { u16 u, v; u32 c; s16 x, y, z; };
    sceGuDrawArray(GU_TRIANGLE_STRIP, kTexSpriteColour2D, 4, nullptr,
                   place(std::vector<V>{{0, 0, colour, s16(x0), s16(y0), 0}, {u16(u1), 0, colour, s16(x1), s16(y0), 0},
                                        {0, u16(v1), colour, s16(x0), s16(y1), 0}, {u16(u1), u16(v1), colour, s16(x1), s16(y1), 0}}));
}

// Raw GE words, run by a call from the open list.
void callWords(const std::vector<u32>& words) {
    std::vector<u32> w = words;
    w.push_back(0x0B000000u);   // RET
    sceGuCallList(place(w));
}
u32 floatWord(u32 cmd, float f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return cmd << 24 | b >> 8;
}

}  // namespace

// Each blend term is floor((c + 1/2)(f + 1/2) / 256), the inverse factor 255 - f and the doubled ones 2a unclamped
// (their inverses at least 0); the two terms are summed or taken apart and clamped. A 16-bit destination is read as
// its channels widened by replication (5650 has no alpha: 0) and the result is cut to its bits.
TEST(GeResults, BlendTermsRoundDownEachOnItsOwn) {
    struct Case {
        const char* what;
        int dst;            // destination red, one a 5-bit channel widens to, so that every buffer holds it
        int op, src, dstF;
        u32 fixA, fixB;
        u32 colour;         // source colour and alpha
        int expected;       // red of the result, on a destination of alpha 255
        int expected5650;   // and on one of alpha 0
    };
    const int d82 = 82, d99 = 99, d247 = 247, d206 = 206;   // 10, 12, 30 and 25 in five bits
    const Case cases[] = {
        // (401 x 127) >> 10 = 49, where (200 x 64) >> 8 gives 50
        {"source alpha 63", 0, 0, 2, 3, 0, 0, 0x3F0000C8, 49, 49},
        // (201 x 641) >> 10 = 125: the doubled alpha 320 is not clamped to 255
        {"doubled source alpha 160", 0, 0, 6, 10, 0, 0, 0xA0000064, 125, 125},
        {"source alpha 100 over 82", d82, 0, 2, 3, 0, 0, 0x64000064, 89, 89},
        {"source: destination colour", d99, 0, 0, 10, 0, 0, 0xFF0000A5, 64, 64},
        {"source: inverse destination colour", d99, 0, 1, 10, 0, 0, 0xFF0000A5, 101, 101},
        {"destination: source colour", d99, 0, 10, 0, 0x404040, 0, 0xFF000064, 64, 64},
        {"destination: inverse source colour", d99, 0, 10, 1, 0x404040, 0, 0xFF000064, 85, 85},
        {"destination alpha, its inverse", d82, 0, 4, 5, 0, 0, 0x64000064, 100, 82},
        {"inverse destination alpha, destination alpha", d82, 0, 5, 4, 0, 0, 0x64000064, 82, 100},
        {"doubled source alpha, its inverse", d82, 0, 6, 7, 0, 0, 0x64000064, 95, 95},
        {"inverse doubled source alpha, doubled source alpha", d82, 0, 7, 6, 0, 0, 0x64000064, 85, 85},
        {"doubled destination alpha 510", d82, 0, 10, 8, 0x808080, 0, 0xFF000064, 214, 50},
        {"inverse doubled destination alpha", d82, 0, 10, 9, 0x808080, 0, 0xFF000064, 50, 132},
        {"doubled destination alpha, its inverse", d82, 0, 8, 9, 0, 0, 0xFF000064, 200, 82},
        {"doubled factors clamp the sum at 255", d206, 0, 6, 8, 0, 0, 0xC80000C8, 255, 255},
        {"subtract", d82, 1, 10, 10, 0x808080, 0x808080, 0xFF0000C8, 59, 59},
        {"reverse subtract clamps at 0", d82, 2, 10, 10, 0x808080, 0x808080, 0xFF0000C8, 0, 0},
        {"reverse subtract", d247, 2, 10, 10, 0xFFFFFF, 0x404040, 0xFF000018, 38, 38},
        {"min takes the raw colours", d82, 3, 2, 3, 0, 0, 0x000000C8, 82, 82},
        {"max takes the raw colours", d82, 4, 2, 3, 0, 0, 0x000000C8, 200, 200},
        {"absolute difference", d82, 5, 2, 3, 0, 0, 0x00000028, 42, 42},
    };
    for (const Case& c : cases) {
        start();
        u32* white = place(std::vector<u32>(64 * 64, 0xFFFFFFFFu));
        TCFV* big = quad3D(40, 40, 80, 80, c.colour);
        TCFV* small = quad3D(300, 40, 306, 46, c.colour);
        for (const Buffer& buf : kBuffers) {
            inBothForms([&](const std::string& form) {
                SCOPED_TRACE(std::string(c.what) + ", " + buf.what + form);
                runList([&] {
                    useBuffer(buf);
                    sceGuClearColor(u32(c.dst) | u32(c.dst) << 8 | u32(c.dst) << 16);
                    sceGuClearStencil(255);   // destination alpha 255 where the buffer keeps alpha
                    sceGuClear(GU_COLOR_BUFFER_BIT | GU_STENCIL_BUFFER_BIT);
                    flatCamera();
                    sceGuEnable(GU_BLEND);
                    sceGuBlendFunc(c.op, c.src, c.dstF, c.fixA, c.fixB);
                    sceGuColor(c.colour);
                    sceGuDrawArray(GU_SPRITES, kSprite2D, 2, nullptr, place(std::vector<SV>{{0, 0, 0}, {20, 20, 0}}));
                    texture(GU_PSM_8888, 64, 64, white);   // white texels: the colour as it is
                    colourSprite2D(100, 0, 144, 20, 64, 64, c.colour);
                    throughStrip(200, 0, 220, 20, 64, 64, c.colour);
                    sceGuDrawArray(GU_TRIANGLE_STRIP, kTexColour3D, 4, nullptr, big);
                    sceGuDrawArray(GU_TRIANGLE_STRIP, kTexColour3D, 4, nullptr, small);
                    sceGuDisable(GU_TEXTURE_2D);
                    sceGuDisable(GU_BLEND);
                    leaveBuffer();
                });
                const int want = (buf.fpf == GU_PSM_5650 ? c.expected5650 : c.expected) & (buf.fpf == GU_PSM_8888 ? 0xFF : 0xF8);
                for (const Road& r : {kThroughSprite, kTexturedSprite, kTexturedSpriteTail, kThroughTriangles, kBigQuad, kSmallQuad})
                    EXPECT_EQ(red8(buf, r.x, r.y), want) << r.what;
            });
        }
    }
    // A 16-bit result is cut, not rounded: (511 x 271) >> 10 = 135 of a white 5650 destination keeps 16 of 31,
    // and 4444 keeps (511 x 319) >> 10 = 159 as 9 of 15.
    for (int fpf : {GU_PSM_5650, GU_PSM_4444}) {
        start();
        runList([&] {
            sceGuDrawBuffer(fpf, nullptr, 512);
            sceGuClearColor(0xFFFFFF);
            sceGuClear(GU_COLOR_BUFFER_BIT);
            sceGuEnable(GU_BLEND);
            sceGuBlendFunc(0, 10, 10, 0, fpf == GU_PSM_5650 ? 0x878787 : 0x9F9F9F);
            sprite(0, 0, 20, 20, 0xFF000000);
            sceGuDisable(GU_BLEND);
        });
        EXPECT_EQ(int(raw5551(10, 10) & (fpf == GU_PSM_5650 ? 31 : 15)), fpf == GU_PSM_5650 ? 16 : 9) << "format " << fpf;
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

namespace {

struct TFSV { float u, v; s16 x, y, z, pad; };   // GU_TEXTURE_32BITF | GU_VERTEX_16BIT | GU_TRANSFORM_2D
struct TFFV { float u, v, x, y, z; };           // GU_TEXTURE_32BITF | GU_VERTEX_32BITF | GU_TRANSFORM_2D
constexpr int kFloatTexSprite2D = GU_TEXTURE_32BITF | GU_VERTEX_16BIT | GU_TRANSFORM_2D;
constexpr int kFloatSprite2D = GU_TEXTURE_32BITF | GU_VERTEX_32BITF | GU_TRANSFORM_2D;

}  // namespace

// The texel is floor(s), s the texel coordinate at the pixel centre: a coordinate exactly on a boundary takes the
// texel at or after it, in through mode and in 3D, for sprites and triangles.
TEST(GeResults, NearestSamplingOnATexelBoundaryTakesTheTexelAtOrAfterIt) {
    start();
    std::vector<u32> ramp(16);
    for (u32 i = 0; i < 16; ++i) ramp[i] = 0xFF000000u | (i * 16);
    u32* r = place(ramp);
    std::vector<u32> rows(16);
    for (u32 i = 0; i < 16; ++i) rows[i] = 0xFF000000u | ((i / 4 + 1) * 0x30);   // 4 x 4, row k red 0x30 (k + 1)
    u32* byRow = place(rows);
    // 3D: pixel p at s = p / 8 on the ramp, repeated (u runs from -1/256 at x 0 to 3.74609375 at x 480)
    const float u0 = -1.0f / 256.0f, u1 = 3.74609375f;
    TCFV* strip = place(std::vector<TCFV>{{u0, 0, 0xFFFFFFFF, -1, clipY(20), 0}, {u1, 0, 0xFFFFFFFF, 1, clipY(20), 0},
                                          {u0, 1, 0xFFFFFFFF, -1, clipY(60), 0}, {u1, 1, 0xFFFFFFFF, 1, clipY(60), 0}});
    // a transformed sprite whose top edge lies on the centre of row 127 (y 0.0625 is 127.5 exactly)
    TCFV* sprite3D = place(std::vector<TCFV>{{0, 0, 0xFFFFFFFF, -0.5f, 0.0625f, 0}, {1, 1, 0xFFFFFFFF, 0.5f, -0.5f, 0}});
    for (const Buffer& buf : kBuffers) {
        inBothForms([&](const std::string& form) {
            SCOPED_TRACE(std::string(buf.what) + form);
            runList([&] {
                useBuffer(buf);
                sceGuClear(GU_COLOR_BUFFER_BIT);
                flatCamera();
                texture(GU_PSM_8888, 16, 1, r);
                texSprite(0, 0, 8, 1, 0, 0, 16, 1);   // pixel p at u = 2p + 1, the boundary of texels 2p and 2p + 1
                sceGuDrawArray(GU_TRIANGLE_STRIP, kTexSprite2D, 4, nullptr,
                               place(std::vector<TSV>{{0, 0, 0, 1, 0}, {16, 0, 8, 1, 0}, {0, 1, 0, 2, 0}, {16, 1, 8, 2, 0}}));
                // x 10..14 with u 0.5..4.5: pixel 10's centre at u = 1
                sceGuDrawArray(GU_SPRITES, kFloatTexSprite2D, 2, nullptr,
                               place(std::vector<TFSV>{{0.5f, 0, 10, 4, 0, 0}, {4.5f, 1, 14, 5, 0, 0}}));
                sceGuDrawArray(GU_TRIANGLE_STRIP, kFloatTexSprite2D, 4, nullptr,
                               place(std::vector<TFSV>{{0.5f, 0, 10, 6, 0, 0}, {4.5f, 0, 14, 6, 0, 0}, {0.5f, 1, 10, 7, 0, 0},
                                                       {4.5f, 1, 14, 7, 0, 0}}));
                texture(GU_PSM_8888, 16, 1, r, 0, 0);
                sceGuDrawArray(GU_TRIANGLE_STRIP, kTexColour3D, 4, nullptr, strip);
                texture(GU_PSM_8888, 4, 4, byRow, 0, 0);
                sceGuDrawArray(GU_SPRITES, kTexColour3D, 2, nullptr, sprite3D);
                sceGuDisable(GU_TEXTURE_2D);
                leaveBuffer();
            });
            auto red = [&](int x, int y) { return red8(buf, x, y) & (buf.fpf == GU_PSM_8888 ? 0xFF : 0xF0); };
            for (int p = 0; p < 8; ++p) {
                EXPECT_EQ(red(p, 0), 16 * (2 * p + 1)) << "sprite, pixel " << p;
                EXPECT_EQ(red(p, 1), 16 * (2 * p + 1)) << "triangles, pixel " << p;
            }
            for (int p = 10; p < 14; ++p) {
                EXPECT_EQ(red(p, 4), 16 * (p - 9)) << "sprite at half texels, pixel " << p;
                EXPECT_EQ(red(p, 6), 16 * (p - 9)) << "triangles at half texels, pixel " << p;
            }
            for (int m = 1; m < 8; ++m) {
                EXPECT_EQ(red(8 * m, 40), 16 * m) << "3D triangles, pixel " << 8 * m;
                EXPECT_EQ(red(8 * m - 1, 40), 16 * (m - 1)) << "3D triangles, pixel " << 8 * m - 1;
            }
            EXPECT_EQ(red(200, 127), 0x30) << "3D sprite, first row: texel row 0, not the last under repeat";
            EXPECT_EQ(red(200, 126), 0) << "above the 3D sprite";
        });
    }
}

// The first texel is floor(s - 1/2) and the weight floor(16 frac(s - 1/2)) sixteenths, s exact to 1/256 and cut:
// a sprite at 256 pixels a texel whose u starts at 0.25 texel at x0 reaches its first 1/16 of white (15) where
// x + 1/2 - x0 - 64 reaches 16.
TEST(GeResults, BilinearCoordinatesAreCutTo256thsOfATexel) {
    u32* bw = nullptr;
    struct Case { int sixteenths, first; };
    for (const Case c : {Case{0, 80}, Case{7, 80}, Case{8, 80}, Case{15, 81}}) {
        start();
        bw = place(std::vector<u32>{0xFF000000u, 0xFFFFFFFFu});
        const float x0 = float(c.sixteenths) / 16.0f, ua = 0.25f, ub = 0.25f + 480.0f / 256.0f;
        // the 3D quad from x 0 to 480 samples the same texels with its u moved instead
        const float un = (0.25f - x0 / 256.0f) / 2.0f, unb = un + 480.0f / 512.0f;
        TCFV* quad = place(std::vector<TCFV>{{un, 0, 0xFFFFFFFF, -1, clipY(100), 0}, {unb, 0, 0xFFFFFFFF, 1, clipY(100), 0},
                                             {un, 1, 0xFFFFFFFF, -1, clipY(140), 0}, {unb, 1, 0xFFFFFFFF, 1, clipY(140), 0}});
        for (const Buffer& buf : kBuffers) {
            inBothForms([&](const std::string& form) {
                SCOPED_TRACE(std::to_string(c.sixteenths) + " sixteenths, " + buf.what + form);
                runList([&] {
                    useBuffer(buf);
                    sceGuClear(GU_COLOR_BUFFER_BIT);
                    flatCamera();
                    texture(GU_PSM_8888, 2, 1, bw, 1);
                    sceGuDrawArray(GU_SPRITES, kFloatSprite2D, 2, nullptr,
                                   place(std::vector<TFFV>{{ua, 0, x0, 0, 0}, {ub, 1, x0 + 480.0f, 4, 0}}));
                    sceGuDrawArray(GU_TRIANGLE_STRIP, kFloatSprite2D, 4, nullptr,
                                   place(std::vector<TFFV>{{ua, 0, x0, 10, 0}, {ub, 0, x0 + 480.0f, 10, 0}, {ua, 1, x0, 14, 0},
                                                           {ub, 1, x0 + 480.0f, 14, 0}}));
                    sceGuDrawArray(GU_TRIANGLE_STRIP, kTexColour3D, 4, nullptr, quad);
                    sceGuDisable(GU_TEXTURE_2D);
                    leaveBuffer();
                });
                const int one = buf.fpf == GU_PSM_8888 ? 15 : 8;   // 15 in 8 bits; in five bits 1
                for (const Road& r : {Road{"sprite", 0, 2}, Road{"through-mode triangles", 0, 12}, Road{"3D triangles", 0, 120}}) {
                    EXPECT_EQ(red8(buf, c.first, r.y), one) << r.what;
                    EXPECT_EQ(red8(buf, c.first - 1, r.y), 0) << r.what;
                }
            });
        }
    }
}

// With identity matrices a vertex at z = -0.7 / 32768 lies at 32767 + 0.7: the term cut to the grid of 32767
// (halves) gives 32767.5, and depth is its floor.
TEST(GeResults, TransformedDepthIsTheFloorOfItsSum) {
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
        EXPECT_EQ(depthAt(5, 5), 32767) << "one triangle";
        EXPECT_EQ(depthAt(105, 5), 32767) << "a strip of four";
        EXPECT_EQ(depthAt(205, 5), 32767) << "lit 16-bit vertices";
    });
}

// The viewport in 24-bit floats: the clip value cut, times 1/w, times the scale, each product cut; then the centre
// and that term both cut toward zero to the grid of the larger (its 16-bit significand) and summed. Depth is the
// floor of the sum. Each row is drawn through every road that maps vertices: one triangle alone, a strip of four
// side by side, and lit 16-bit vertices.
TEST(GeResults, ViewportStepsIn24BitFloats) {
    // Three roads over the same box, the clip value set by the model's translation (the vertices lie at 0 and 0.5).
    auto draw = [](int road, float x, float z) {
        ScePspFMatrix4 w = identity();
        w.m[12] = x;
        w.m[14] = z;
        sceGuSetMatrix(GU_MODEL, &w);
        if (road == 0) {
            sceGuDrawArray(GU_TRIANGLES, GU_COLOR_8888 | GU_VERTEX_32BITF, 3, nullptr,
                           place(std::vector<CFV>{{0xFFFFFFFF, 0, 0.5f, 0}, {0xFFFFFFFF, 0.5f, 0.5f, 0}, {0xFFFFFFFF, 0, -0.5f, 0}}));
        } else if (road == 1) {
            sceGuDrawArray(GU_TRIANGLE_STRIP, GU_COLOR_8888 | GU_VERTEX_32BITF, 4, nullptr,
                           place(std::vector<CFV>{{0xFFFFFFFF, 0, 0.5f, 0}, {0xFFFFFFFF, 0.5f, 0.5f, 0}, {0xFFFFFFFF, 0, -0.5f, 0},
                                                  {0xFFFFFFFF, 0.5f, -0.5f, 0}}));
        } else {
            sceGuEnable(GU_LIGHTING);
            sceGuEnable(GU_LIGHT0);
            sceGuDrawArray(GU_TRIANGLE_STRIP, GU_TEXTURE_16BIT | GU_NORMAL_16BIT | GU_VERTEX_16BIT, 4, nullptr,
                           place(std::vector<N16V>{{0, 0, 0, 0, -32767, 0, 16384, 0}, {0, 0, 0, 0, -32767, 16384, 16384, 0},
                                                   {0, 0, 0, 0, -32767, 0, -16384, 0}, {0, 0, 0, 0, -32767, 16384, -16384, 0}}));
            sceGuDisable(GU_LIGHTING);
        }
    };
    const char* roads[] = {"one triangle", "a strip of four", "lit 16-bit vertices"};
    struct Position { float clip, scale, centre, screen; };   // x; the offset is 1808
    const Position positions[] = {
        {0.3f, 240, 2048, 311.9375f},    // 2119.9375, where a single's sum gives 2120
        {-0.3f, 240, 2048, 168.0625f},   // the cuts go toward zero on both sides
        {0.3f, 240, 2047, 310.9375f},    // a centre below 2048: its grid is 1/32, the sum's 1/16
        {0.7f, 200, 2048, 379.9375f},
    };
    struct Depth { float clip, scale, centre; int depth; };
    const Depth depths[] = {
        {0.1f, -32768, 32768, 29492},    // 32768 - 3276 (3276.75 cut to whole units), where rounding gives 29491
        {0.1f, -32768, 32767, 29490},    // one less across the power of two: halves, 29490.5
        {-0.45f, -20000, 32768, 41767},
        {-0.2f, -32768, 32768, 39321},
        {0.9f, -30000, 32766, 5766},
    };
    for (int road = 0; road < 3; ++road) {
        start();
        inBothForms([&](const std::string& form) {
            for (const Position& p : positions) {
                SCOPED_TRACE(std::string(roads[road]) + ", x " + std::to_string(p.clip) + " by " + std::to_string(p.scale) +
                             " about " + std::to_string(p.centre) + form);
                // The left edge's first pixel in row 136 with the offset moved on by 0..15 sixteenths: the edge owns a
                // pixel whose centre lies at or after it, so the count of moves that keep the first pixel gives the
                // edge's sixteenth.
                int first0 = -1, kept = 0;
                for (u32 j = 0; j < 16; ++j) {
                    runList([&] {   // covered pixels are the ones given a depth (lit vertices come out black)
                        sceGuClear(GU_DEPTH_BUFFER_BIT);
                        flatCamera();
                        callWords({floatWord(0x42, p.scale), floatWord(0x45, p.centre), 0x4Cu << 24 | (1808u * 16 + j)});
                        sceGuEnable(GU_DEPTH_TEST);
                        sceGuDepthFunc(7);
                        sceGuDepthMask(0);
                        draw(road, p.clip, 0);
                        sceGuDisable(GU_DEPTH_TEST);
                        sceGuOffset(1808, 1912);
                        sceGuViewport(2048, 2048, 480, 272);
                    });
                    int first = 0;
                    while (first < 480 && depthAt(first, 136) == 0) ++first;
                    if (j == 0) first0 = first;
                    kept += first == first0;
                }
                EXPECT_EQ(16 * first0 + kept - 8, int(p.screen * 16.0f)) << "in sixteenths";
            }
            for (const Depth& d : depths) {
                SCOPED_TRACE(std::string(roads[road]) + ", z " + std::to_string(d.clip) + " by " + std::to_string(d.scale) +
                             " about " + std::to_string(d.centre) + form);
                runList([&] {
                    sceGuClear(GU_DEPTH_BUFFER_BIT);
                    flatCamera();
                    callWords({floatWord(0x44, d.scale), floatWord(0x47, d.centre)});
                    sceGuEnable(GU_DEPTH_TEST);
                    sceGuDepthFunc(7);
                    sceGuDepthMask(0);
                    draw(road, 0, d.clip);
                    sceGuDisable(GU_DEPTH_TEST);
                    sceGuDepthRange(65535, 0);
                });
                EXPECT_EQ(depthAt(250, 136), d.depth);
            }
        });
    }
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

// Batched 3D fragments with fog, blending and dither on a 5551 buffer, a large quad and a small one: the fog colour
// goes towards the modulated colour by 127 of 255 (one sum, one shift), the result is blended over the cleared
// colour by its alpha (each term floor((c + 1/2)(f + 1/2) / 256)), then takes the dither offset of its place
// before it is cut to five bits.
TEST(GeResults, BatchedFragmentsFogThenBlendThenDither) {
    const ScePspIMatrix4 dither = {{-4, 0, -3, 1, 2, -2, 3, -1, -3, 1, -4, 0, 3, -1, 2, -2}};
    start();
    u32* tex = place(std::vector<u32>(4, 0x80649664u));   // r 100, g 150, b 100, alpha 128
    TCFV* big = quad3D(40, 40, 240, 80, 0xFFC8C8C8u);
    TCFV* small = quad3D(300, 40, 306, 46, 0xFFC8C8C8u);
    auto mod = [](int a, int b) { return (a * b + a + b) >> 8; };
    auto term = [](int c, int f) { return ((2 * c + 1) * (2 * f + 1)) >> 10; };
    auto mix = [](int x, int y, int w) { return ((x + 1) * (255 - w) + (y + 1) * w) >> 8; };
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
                const int fogged = mix(fog[ch], m, 127);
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

// Decal (the vertex colour towards the texel by its alpha), the texture function's blend (the vertex colour towards
// the environment colour by the texel) and fog (the fog colour towards the fragment by its factor; 255 is no fog)
// mix x towards y by w as ((x + 1)(255 - w) + (y + 1) w) >> 8: one sum and one shift.
TEST(GeResults, DecalBlendAndFogMixAsTheBlendUnit) {
    struct Case { int x, y, w, expected; };
    const Case cases[] = {
        {40, 220, 100, 111},   // where two terms rounded down on their own give 110
        {200, 100, 0, 200},  {200, 100, 255, 100}, {200, 100, 128, 150}, {200, 100, 127, 150},
        {0, 255, 1, 1},      {255, 0, 254, 1},     {16, 248, 200, 198},
    };
    auto grey = [](int v, int a) { return u32(v) * 0x010101u | u32(a) << 24; };
    const char* kinds[] = {"decal", "blend", "fog"};
    for (const Case& c : cases) {
        start();
        u32* decal = place(std::vector<u32>(4, grey(c.y, c.w)));
        u32* weight = place(std::vector<u32>(4, grey(c.w, 255)));
        u32* white = place(std::vector<u32>(4, 0xFFFFFFFFu));
        const u32 x = grey(c.x, 255), y = grey(c.y, 255);
        TCFV* quadX = quad3D(40, 40, 80, 80, x);
        TCFV* quadY = quad3D(40, 40, 80, 80, y);
        TCFV* smallY = quad3D(300, 40, 306, 46, y);
        CFV* plain = place(std::vector<CFV>{{y, clipX(100), clipY(100), 0}, {y, clipX(120), clipY(100), 0}, {y, clipX(100), clipY(120), 0},
                                            {y, clipX(120), clipY(120), 0}});
        CFV* line = place(std::vector<CFV>{{y, clipX(150), clipY(150.5f), 0}, {y, clipX(250), clipY(150.5f), 0}});
        for (const Buffer& buf : kBuffers) {
            inBothForms([&](const std::string& form) {
                for (int kind = 0; kind < 3; ++kind) {
                    SCOPED_TRACE(std::string(kinds[kind]) + " of " + std::to_string(c.x) + " towards " + std::to_string(c.y) + " by " +
                                 std::to_string(c.w) + ", " + buf.what + form);
                    runList([&] {
                        useBuffer(buf);
                        sceGuClear(GU_COLOR_BUFFER_BIT);
                        flatCamera();
                        if (kind < 2) {
                            if (kind == 0) {
                                texture(GU_PSM_8888, 2, 2, decal);
                                sceGuTexFunc(1, 1);   // decal, with the texel's alpha
                            } else {
                                texture(GU_PSM_8888, 2, 2, weight);
                                sceGuTexEnvColor(y & 0xFFFFFF);
                                sceGuTexFunc(2, 0);   // blend with the environment colour
                            }
                            colourSprite2D(0, 0, 20, 20, 2, 2, x);
                            throughStrip(200, 0, 220, 20, 2, 2, x);
                            sceGuDrawArray(GU_TRIANGLE_STRIP, kTexColour3D, 4, nullptr, quadX);
                        } else {
                            // at z 0 the factor is far / (far - near): (w + 1/2) / 255
                            sceGuFog(float(c.w) + 0.5f - 255.0f, float(c.w) + 0.5f, x & 0xFFFFFF);
                            sceGuEnable(GU_FOG);
                            sceGuDrawArray(GU_TRIANGLE_STRIP, GU_COLOR_8888 | GU_VERTEX_32BITF, 4, nullptr, plain);
                            sceGuDrawArray(GU_LINES, GU_COLOR_8888 | GU_VERTEX_32BITF, 2, nullptr, line);
                            texture(GU_PSM_8888, 2, 2, white);
                            sceGuDrawArray(GU_TRIANGLE_STRIP, kTexColour3D, 4, nullptr, quadY);
                            sceGuDrawArray(GU_TRIANGLE_STRIP, kTexColour3D, 4, nullptr, smallY);
                            sceGuDisable(GU_FOG);
                        }
                        sceGuDisable(GU_TEXTURE_2D);
                        leaveBuffer();
                    });
                    const int want = c.expected & (buf.fpf == GU_PSM_8888 ? 0xFF : 0xF8);
                    if (kind < 2) {
                        for (const Road& r : {kThroughSprite, kThroughTriangles, kBigQuad}) EXPECT_EQ(red8(buf, r.x, r.y), want) << r.what;
                    } else {
                        for (const Road& r : {Road{"untextured 3D quad", 110, 110}, Road{"3D line", 200, 150}, kBigQuad, kSmallQuad})
                            EXPECT_EQ(red8(buf, r.x, r.y), want) << r.what;
                    }
                }
            });
        }
    }
}
