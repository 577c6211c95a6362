// Keyframe blocks laid out by hand, sampled against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "anim_bytes.h"
#include "gfx3d/animation.h"

namespace {

constexpr f32 kS = 0.70710678f;

// Three keys at times 0, 1, 2: rotation about y by 0, 90 and 180 degrees,
// position (0,0,0), (2,0,0), (2,4,0); channel 3 (near) a base value 7.
std::vector<u8> threeKeys(bool compressed, bool loop) {
    AnimBytes a;
    const u32 mask = 0x3;
    a.u32v(kAnimBlockTag).u32v((loop ? 1 : 0) | (compressed ? 2 : 0)).f32v(2.0f).u16v(0);
    a.u16v(compressed ? 20 : 28);
    a.u32v(0).u32v(mask);
    // base values of channels 2-8: vector, six scalars
    if (compressed) {
        for (int i = 0; i < 3; ++i) a.u16v(0);
        a.u16v(0x4700);  // 7.0
        for (int i = 0; i < 5; ++i) a.u16v(0);
    } else {
        for (int i = 0; i < 3; ++i) a.f32v(0);
        a.f32v(7.0f);
        for (int i = 0; i < 5; ++i) a.f32v(0);
    }
    while (a.size() % 4) a.u8v(0);
    a.put32(16, a.size());
    a.u32v(3).f32v(1.0f).f32v(2.0f).f32v(2.0f);
    const f32 rots[3][4] = {{0, 0, 0, 1}, {0, kS, 0, kS}, {0, 1, 0, 0}};
    const f32 pos[3][3] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}};
    for (int k = 0; k < 3; ++k) {
        for (f32 r : rots[k]) {
            if (compressed) a.u16v(u16(s16(std::lround(r * 32767.0f))));
            else a.f32v(r);
        }
        for (f32 p : pos[k]) a.f32v(p);  // compressed: the same bytes, read as halves
    }
    return a.b;
}

struct Sample {
    f32 time;
    f32 yaw;  // rotation about y, radians
    f32 px, py;
    int loop = 1;
};

void expectPose(const KeyframePlayer& p, const Sample& s, f32 tol) {
    // Row 0 of a y rotation is (cos, 0, -sin); row 3 = -(p R).
    EXPECT_NEAR(p.matrix.m[0][0], std::cos(s.yaw), tol) << s.time;
    EXPECT_NEAR(p.matrix.m[0][2], -std::sin(s.yaw), tol) << s.time;
    const f32 c = std::cos(s.yaw), sn = std::sin(s.yaw);
    EXPECT_NEAR(p.matrix.m[3][0], -(s.px * c), tol) << s.time;
    EXPECT_NEAR(p.matrix.m[3][1], -s.py, tol) << s.time;
    EXPECT_NEAR(p.matrix.m[3][2], -(s.px * -sn), tol) << s.time;
    EXPECT_NEAR(p.scalar[kAnmNear], 7.0f, 1e-6f);
}

TEST(KeyframeAnim, SamplesFirstBetweenLastAndWraps) {
    const Sample cases[] = {
        {0.0f, 0.0f, 0, 0},
        {0.5f, 0.7853982f, 1, 0},
        {1.5f, 2.3561945f, 2, 2},
        {2.0f, 3.1415927f, 2, 4, 0},  // the last key; looping would wrap to 0
        {2.5f, 0.7853982f, 1, 0},    // loops: fmod(2.5, 2)
        {-0.5f, 2.3561945f, 2, 2},  // loops: fmod(-0.5, 2) + 2
    };
    for (bool comp : {false, true}) {
        std::vector<u8> blk = threeKeys(comp, true);
        ASSERT_EQ(anmCheckBlock(blk.data(), u32(blk.size())), 1);
        KeyframePlayer p;
        anmPlayerReset(&p);
        ASSERT_EQ(anmPlayerStart(&p, blk.data(), 0), 1);
        for (const Sample& s : cases) {
            anmPlayerSetTime(&p, s.time);
            EXPECT_EQ(anmUpdate(&p, s.loop), s.loop ? 0 : 1);
            expectPose(p, s, comp ? 2e-4f : 1e-5f);
        }
    }
}

TEST(KeyframeAnim, NonLoopingStopsAtLengthAndFirstUpdateHolds) {
    std::vector<u8> blk = threeKeys(false, false);
    KeyframePlayer p;
    anmPlayerReset(&p);
    anmResetTimeBase();
    EXPECT_EQ(anmPlayerStart(&p, blk.data(), 1.5f), 0);
    p.speed = 0.25f;
    EXPECT_EQ(anmUpdate(&p, 0), 0);  // first update samples where it stands
    EXPECT_FLOAT_EQ(p.time, 1.5f);
    EXPECT_EQ(anmUpdate(&p, 0), 0);
    EXPECT_FLOAT_EQ(p.time, 1.75f);
    EXPECT_EQ(anmUpdate(&p, 0), 1);
    EXPECT_FLOAT_EQ(p.time, 2.0f);
    EXPECT_EQ(anmUpdate(&p, 0), 1);
    EXPECT_FLOAT_EQ(p.time, 2.0f);
    anmPlayerSetTime(&p, -1.0f);
    anmUpdate(&p, 0);
    EXPECT_FLOAT_EQ(p.time, 0.0f);
    // The block already attached keeps its time.
    p.time = 1.25f;
    anmPlayerStart(&p, blk.data(), 0.0f);
    EXPECT_FLOAT_EQ(p.time, 1.25f);
}

TEST(KeyframeAnim, HalfFloatsAndScale) {
    EXPECT_EQ(anmHalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(anmHalfToFloat(0xC000), -2.0f);
    EXPECT_EQ(anmHalfToFloat(0), 0.0f);
    EXPECT_NEAR(anmS16Scale() * 32767.0f, 1.0f, 1e-4f);
    anmSetTimeBase(60);
    EXPECT_FLOAT_EQ(anmFramesToTime(30), 0.5f);
    EXPECT_FLOAT_EQ(anmTimeToFrames(0.5f), 30);
    anmResetTimeBase();
}

TEST(KeyframeAnim, OneKeyHoldsAtAnyTime) {
    AnimBytes a;
    a.u32v(kAnimBlockTag).u32v(0).f32v(0.0f).u16v(0).u16v(12).u32v(0).u32v(0x2);
    a.f32v(0).f32v(0).f32v(0).f32v(1);  // base rotation
    for (int i = 0; i < 9; ++i) a.f32v(0);  // vector and scalars... then channel 1 is animated
    a.put32(16, a.size());
    a.u32v(1).f32v(0.0f).f32v(3).f32v(5).f32v(-1);
    // the base carries channels 0, 2 and 3-8: 16 + 12 + 24 bytes, one float spare at the end
    ASSERT_EQ(anmCheckBlock(a.b.data(), a.size()), 1);
    KeyframePlayer p;
    anmPlayerReset(&p);
    anmPlayerStart(&p, a.b.data(), 0);
    for (f32 t : {0.0f, 4.0f}) {
        anmPlayerSetTime(&p, t);
        anmUpdate(&p, 0);
        EXPECT_FLOAT_EQ(p.matrix.m[3][0], -3);
        EXPECT_FLOAT_EQ(p.matrix.m[3][1], -5);
        EXPECT_FLOAT_EQ(p.matrix.m[3][2], 1);
    }
}

TEST(KeyframeAnim, CheckRejectsBadTables) {
    std::vector<u8> good = threeKeys(false, true);
    const u32 n = u32(good.size());
    EXPECT_EQ(anmCheckBlock(good.data(), n - 1), 0);  // last record cut short
    std::vector<u8> b = good;
    b[0] ^= 1;
    EXPECT_EQ(anmCheckBlock(b.data(), n), 0);  // tag
    b = good;
    u32 table;
    std::memcpy(&table, &b[16], 4);
    b[table] = 200;  // key count past the block
    EXPECT_EQ(anmCheckBlock(b.data(), n), 0);
    b = good;
    b[14] = 8;  // records smaller than the animated channels
    EXPECT_EQ(anmCheckBlock(b.data(), n), 0);
    b = good;
    b[16] = 0xF0;
    b[17] = 0xFF;  // key table offset outside
    EXPECT_EQ(anmCheckBlock(b.data(), n), 0);
    KeyframePlayer p;
    anmPlayerReset(&p);
    EXPECT_EQ(anmPlayerStart(&p, nullptr, 0), 0);
    EXPECT_EQ(anmUpdate(&p, 1), 0);
}

}  // namespace

namespace {

TEST(KeyframeAnim, KeySearchScanAndBisection) {
    struct Case {
        std::vector<f32> times;
        f32 t;
        int want;
    } cases[] = {
        {{1, 2, 3, 3}, 2.5f, 2},        // scan: past every compared entry, the last interval
        {{1, 2, 3, 3}, 0.5f, 0},
        {{1, 2, 3, 4, 5, 6, 7, 7}, 0.5f, 0},  // bisection
        {{1, 2, 3, 4, 5, 6, 7, 7}, 1.0f, 0},  // an equal entry ends the search
        {{1, 2, 3, 4, 5, 6, 7, 7}, 1.5f, 1},
        {{1, 2, 3, 4, 5, 6, 7, 7}, 6.5f, 6},
        {{1, 2, 3, 4, 5, 6, 7, 7}, 7.0f, 6},
        {{1, 2, 3, 4, 5, 6, 7, 7}, 50.0f, 6},  // never past the last interval
        {{0}, 3.0f, 0},
    };
    for (const Case& c : cases) {
        std::vector<u8> bytes(c.times.size() * 4);
        std::memcpy(bytes.data(), c.times.data(), bytes.size());
        EXPECT_EQ(anmFindKey(bytes.data(), 4, u32(c.times.size()), c.t), c.want) << c.times.size() << " " << c.t;
    }
}

}  // namespace
