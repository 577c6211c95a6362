// The scene's data blocks, built byte by byte from their tables: shadow map,
// collision sets, light data and the board table; and the effect masks.
#include "stadium_rig.h"

#include "gfx3d/camera.h"
#include "gfx3d/view.h"
#include "runtime/settings.h"
#include "stadium/boards_sky.h"
#include "stadium/collision.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_settings.h"
#include "stadium/shadow_map.h"

#include <cmath>

namespace {

using strig::put16;
using strig::put32;
using strig::Rig;

struct SceneData : Rig {};

// Header 12 bytes, 900 cells of 8, then one list, two triangles and four vertices.
std::vector<u8> shadowBytes() {
    std::vector<u8> b(12 + 900 * 8 + 4 + 12 + 24, 0);
    const u32 cells = 12, list = 12 + 7200, tris = list + 4, verts = tris + 12;
    put32(b, 0, cells), put32(b, 4, tris), put32(b, 8, verts);
    for (int i = 0; i < 900; ++i) put32(b, cells + 8 * i + 4, list);
    put16(b, cells + 8 * (0 * 30 + 0) + 2, 65535);   // cell (0, 0): full shade
    put16(b, cells + 8 * (15 * 30 + 15), 2);          // cell (15, 15): two triangles
    put16(b, cells + 8 * (15 * 30 + 16), u16(-1));    // a negative count
    put16(b, cells + 8 * (29 * 30 + 29) + 2, 32768);
    put16(b, list, 0), put16(b, list + 2, 1);
    const s16 t[6] = {0, 3, 2, 0, 2, 1};   // counter-clockwise in (x, z)
    for (int i = 0; i < 6; ++i) put16(b, tris + 2 * i, u16(t[i]));
    const u16 v[4][3] = {{0, 0, 0}, {0, 2000, 65535}, {2000, 2000, 65535}, {2000, 0, 0}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) put16(b, verts + 6 * i + 2 * k, v[i][k]);
    return b;
}

TEST_F(SceneData, ShadowMapCellsAndTriangles) {
    EXPECT_FLOAT_EQ(stsLightFactorAt(0, 0), 1.0f);   // no map: fully lit
    stsSetShadowMap(place(shadowBytes()));
    struct {
        f32 x, z, shade;
    } cases[] = {
        {-29999, -29999, 1.0f},   // cell (0, 0)
        {30000, 0, 0},            // on the edge of the map
        {29999.9f, 29999.9f, 32768.0f / 65535},
        {2500, 100, 0},           // negative count
        {0, 0, 0},                // vertex A of the first triangle: its shade
        {0, 1000, 0.5f},          // on the edge A-B, halfway
        {500, 1500, 0.75f},       // inside, towards B-C
        {1999, 1, 0},             // the first triangle, near its unshaded edge
        {-100, 100, 0},           // a cell of no triangle holding it (cell 14)
    };
    for (const auto& c : cases) EXPECT_NEAR(stsShadowValueAt(c.x, c.z), c.shade, 1e-3f) << c.x << "," << c.z;
    EXPECT_NEAR(stsLightFactorAt(-29999, -29999), 0.0f, 1e-6f);
    // A degenerate edge B = C gives s0 rather than a division by zero.
    const ShadowVertex a{0, 0, 0}, b{10, 10, 65535};
    EXPECT_EQ(stsShadowTriValue(a, b, b, 5, 5), 0.0f);
    stsSetShadowMap({});
}

TEST_F(SceneData, AShadowMapWithListsOutsideIsRefused) {
    std::vector<u8> b = shadowBytes();
    put16(b, 12 + 8 * 3, 100);                      // a count past the block
    stsSetShadowMap(place(b));
    EXPECT_FALSE(stsHasShadowMap());
    EXPECT_FLOAT_EQ(stsShadowValueAt(-29999, -29999), 0);
}

// A block too short for its three header words at the very end of its
// memory: nothing past it is read (host memory, so the sanitizer sees it).
TEST_F(SceneData, AShadowMapShorterThanItsHeaderIsRefusedUnread) {
    for (u32 size : {4u, 11u}) {
        std::vector<u8> tail(size, 0x10);
        stsSetShadowMap(SceneBlock{tail.data(), size});
        EXPECT_FALSE(stsHasShadowMap()) << size;
        EXPECT_EQ(tail, std::vector<u8>(size, 0x10)) << size;
    }
}

// A set whose four holders share one list of `quads`.
std::vector<u8> collisionBytes(const std::vector<std::array<s16, 15>>& quads, bool marker) {
    std::vector<u8> b(40 + 2 + 30 * quads.size() + 18, 0);
    const u32 list = 36, mark = u32(40 + 2 + 30 * quads.size());
    for (int h = 0; h < 4; ++h) put32(b, 4 * h, 20 + 4 * h), put32(b, 20 + 4 * h, list);
    put32(b, 16, marker ? mark : 0);
    put16(b, list, u16(quads.size()));
    for (size_t q = 0; q < quads.size(); ++q)
        for (int k = 0; k < 15; ++k) put16(b, list + 2 + 30 * q + 2 * k, u16(quads[q][size_t(k)]));
    if (marker) put16(b, mark, 1), put16(b, mark + 10, 1), put16(b, mark + 12, 321), put16(b, mark + 16, u16(-77));
    return b;
}

// A square of side 100 in y = 0 facing -y (up), A B D C round.
constexpr std::array<s16, 15> kFloor = {-50, 0, -50, 50, 0, -50, -50, 0, 50, 50, 0, 50, 0, -4096, 0};

TEST_F(SceneData, InflationGrowsTheSquareAndLiftsIt) {
    const SceneBlock b = place(collisionBytes({kFloor}, false));
    stsSetCollisionSet(0, b);
    const u8* q = b.p + 38;
    const s16 want[12] = {-78, -28, -78, 78, -28, -78, -78, -28, 78, 78, -28, 78};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(s16(rdU16(q + 2 * k)), want[k]) << k;
    // A quad with an edge of no length stays finite.
    std::vector<u8> d = collisionBytes({{0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 100, 0, -4096, 0}}, false);
    const SceneBlock db = place(d);
    stsInflateQuads(db.p + 38, 1);
    for (int k = 0; k < 12; ++k) EXPECT_LT(std::abs(s16(rdU16(db.p + 38 + 2 * k))), 200) << k;
}

TEST_F(SceneData, SegmentsHitTheQuadsFromTheFront) {
    const f32 start[3] = {0, -100, 0};
    f32 hit[3], out[3];
    EXPECT_EQ(stsCollideStands(hit, out, start, start), 0);   // no sets
    stsSetCollisionSet(0, place(collisionBytes({kFloor}, true)));
    stsSetCollisionSet(1, place(collisionBytes({}, false)));
    struct {
        f32 move[3];
        int result;
    } cases[] = {
        {{0, 72, 0}, 2},     // ends exactly on the lifted face: t = 1
        {{0, 71, 0}, 0},     // stops short
        {{30, 144, 0}, 2},   // through it
        {{0, 200, 0}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(stsCollideStands(hit, out, start, c.move), c.result) << c.move[1];
    stsCollideStands(hit, out, start, cases[2].move);
    EXPECT_NEAR(hit[1], -28, 1e-3f);
    EXPECT_NEAR(hit[0], 15, 1e-3f);
    EXPECT_NEAR(out[1], -144 / std::sqrt(30.0f * 30 + 144 * 144), 1e-5f);   // bounced up
    // Moving away from the face never hits, even across the quad.
    const f32 below[3] = {0, 50, 0}, up[3] = {0, -200, 0};
    EXPECT_EQ(stsCollideStands(hit, out, below, up), 0);
    // The off-pitch test and the marker of set 0.
    const f32 in[3] = {14586, 0, 0}, off[3] = {14586.5f, 0, 0};
    EXPECT_EQ(stsIsOffPitchArea(in), 0);
    EXPECT_EQ(stsIsOffPitchArea(off), 1);
    f32 mx, mz;
    EXPECT_EQ(stsGetCollisionMarker(&mx, &mz), 1);
    EXPECT_EQ(mx, 321);
    EXPECT_EQ(mz, -77);
}

TEST_F(SceneData, ASetWithAListOutsideIsRefused) {
    std::vector<u8> b = collisionBytes({kFloor}, false);
    put16(b, 36, 40);   // forty quads in a block of one
    stsSetCollisionSet(0, place(b));
    EXPECT_FALSE(stsHasCollisionSet(0));
}

// Holder 0 is header word 1 itself: relocating it must not turn word 1,
// read next as holder 1, into an offset outside the block.
TEST_F(SceneData, AHolderOnAHeaderWordIsReadBeforeItMoves) {
    std::vector<u8> b(1310, 0);
    put32(b, 0, 4);   // holder 0: word 1, which holds 100
    for (int h = 1; h < 4; ++h) put32(b, 4 * h, 100);
    put32(b, 100, 40);   // list 0 at 100 (forty empty quads); lists 1-3 at 40 (none)
    const SceneBlock s = place(b);
    stsSetCollisionSet(0, s);
    EXPECT_TRUE(stsHasCollisionSet(0));
    const u32 base = mem::addrOf(s.p);
    for (int w = 1; w < 4; ++w) EXPECT_EQ(rdU32(s.p + 4 * w), base + 100) << w;
    EXPECT_EQ(rdU32(s.p + 0), base + 4);
    stsSetCollisionSet(0, {});
}

std::vector<u8> lightBytes() {
    std::vector<u8> b(12 + 48 + 168 + 168, 0);
    put32(b, 0, 12), put32(b, 4, 60), put32(b, 8, 228);
    b[12 + 2] = 1;
    b[12 + 7] = 1;
    const u8 net[6] = {255, 128, 1, 0, 0, 255};
    for (int i = 0; i < 6; ++i) b[12 + 40 + size_t(i)] = net[i];
    put32(b, 60, 1), put32(b, 228, 4);
    return b;
}

TEST_F(SceneData, SettingsAndLightSets) {
    // Without a scene every query answers 0.
    EXPECT_EQ(stsIsRainOnPitch(), 0);
    EXPECT_EQ(stsGetSceneVariant(), 0);
    u8 c[3] = {9, 9, 9};
    stsGetNetColour(1, c);
    EXPECT_EQ(c[0], 0);
    struct {
        int rain, cold;
        u32 mode;
        int rainOnPitch;
    } cases[] = {{1, 0, 1, 1}, {0, 0, 1, 0}, {1, 1, 4, 1}};
    for (const auto& k : cases) {
        stsSetConditions(0, k.rain, 0, k.cold);
        stsSetLightData(place(lightBytes()));
        ASSERT_NE(stsGetLightSet(), nullptr);
        EXPECT_EQ(rdU32(stsGetLightSet()), k.mode);
        EXPECT_EQ(stsIsRainOnPitch(), k.rainOnPitch);
    }
    stsGetNetColour(1, c);
    EXPECT_EQ(c[0], 127);
    EXPECT_EQ(c[1], 64);
    EXPECT_EQ(c[2], 0);
    stsGetNetColour(2, c);
    EXPECT_EQ(c[2], 127);
    u32 line[7];
    stsGetFrontLine(line);
    f32 z;
    std::memcpy(&z, &line[2], 4);
    EXPECT_EQ(z, 10176.0f);
    EXPECT_EQ(line[6], 1u);
    std::vector<u8> shortBlock = lightBytes();
    put32(shortBlock, 8, 500);   // the cold set past the end
    stsSetConditions(0, 0, 0, 1);
    stsSetLightData(place(shortBlock));
    EXPECT_EQ(stsGetLightSet(), nullptr);
    stsSetLightData({});
}

TEST_F(SceneData, BoardsScrollOncePerCycle) {
    ASSERT_TRUE(startSample());
    EXPECT_EQ(stsBoardScrollStep(), 0);
    // To a wrap of the cycle: a scroll of 50 frames starts there.
    do stsBoardTimer();
    while (stsBoardTimerValue() != 0);
    EXPECT_EQ(stsBoardScrollStep(), 1);
    const f32 start = stsBoardScrollOffset();
    for (int i = 0; i < 49; ++i) stsBoardTimer();
    EXPECT_EQ(stsBoardScrollStep(), 0);
    EXPECT_NEAR(stsBoardScrollOffset() - start, 0.245f, 1e-4f);   // 50 steps of 0.005 with the first
    const f32 rest = stsBoardScrollOffset();
    int frames = 49;
    do {
        stsBoardTimer();
        ++frames;
        if (stsBoardTimerValue() != 0) {
            ASSERT_EQ(stsBoardScrollStep(), 0) << frames;   // at rest for the rest of the cycle
            ASSERT_EQ(stsBoardScrollOffset(), rest);
        }
    } while (stsBoardTimerValue() != 0 && frames < 5000);
    EXPECT_EQ(frames, cfgGetRateFlag() ? 900 : 1080);   // 18 seconds either way
    EXPECT_EQ(stsBoardScrollStep(), 1);
}

TEST_F(SceneData, EffectMasks) {
    stfxClearMasks();
    stfxTakeSteppedKinds();
    stfxTakeDrawnKinds();
    stfxCreate(0x80);
    EXPECT_EQ(stfxCreatedMask(), 0x80u);
    EXPECT_NE(stfxState(7), nullptr);
    stsSetDrawEnabled(1);
    stsSetEffectsEnabled(1);
    stfxUpdateAll();
    stfxDrawPassAir();
    EXPECT_EQ(stfxTakeSteppedKinds(), 0u);   // created, but off in the draw and update masks
    EXPECT_EQ(stfxTakeDrawnKinds(), 0u);
    stfxStartSceneEffects();                  // flashes stay off
    stfxUpdateAll();
    EXPECT_EQ(stfxTakeSteppedKinds(), 0x1u);
    stfxResume(0x80);
    stfxUpdateAll();
    stfxDrawPassAir();
    stfxDrawPassFlash();
    EXPECT_EQ(stfxTakeSteppedKinds(), 0x81u);
    EXPECT_EQ(stfxTakeDrawnKinds(), 0x80u);
    stfxResume(0x8);
    stfxFree(0x8);
    EXPECT_EQ(stfxDrawMask() & 0x8, 0u);
    stfxResume(0x20000 | 0x10);
    stfxFreeAll();
    EXPECT_EQ(stfxCreatedMask(), 0u);
    EXPECT_EQ(stfxDrawMask(), 0x20000u);   // bits 17 and up stay
    EXPECT_EQ(stfxState(7), nullptr);
    stfxCreate(0x2);                        // no stand data: no crowd flags
    EXPECT_EQ(stfxState(1), nullptr);
    stfxCrowdToFlashes();
    EXPECT_EQ(stfxDrawMask() & 0x86, 0x80u);
    stfxClearMasks();
}

TEST_F(SceneData, BoxCulling) {
    camSetEyeXyz(0, 0, -5000);
    camSetTargetXyz(0, 0, 0);
    camSetFocal(400);
    camSetNearFar(50, 60000);
    camFrameUpdate();
    vwUpdateMatrices();
    struct {
        f32 box[4];
        int mode, culled;
    } cases[] = {
        {{0, 0, 0, 100}, 0, 0},          // in front of the camera
        {{0, -200000, 0, 100}, 0, 1},    // far above
        {{100000, 0, 0, 100}, 0, 1},     // far to the side
        {{0, 0, -5000, 3000}, 0, 0},     // round the eye: every corner out of some plane, none of one
        {{0, 0, 0, 20}, 2, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(stfxBoxCulled(1, c.box, c.mode), c.culled) << c.box[2];
}

}  // namespace
