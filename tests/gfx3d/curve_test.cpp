// Float curves against keys worked out by hand.
#include "model_test_support.h"

#include "gfx3d/curve_player.h"

#include <algorithm>
#include <cmath>

using namespace mdltest;

namespace {

// Checks curves at two levels: crvInterpKeys on hand-packed key arrays, and players that are
// allocated, given a block, ticked and read back. A packed key holds its frame in the low 11 bits
// and its value, in 32nds, in the five bits above; key(10, 31) is 63498. The fixture resets the
// player pool before each test, so a test may leave players allocated.
u16 key(u32 frame, u32 bits) { return u16(frame | bits << 11); }

struct Curves : ModelRig {
    void SetUp() override {
        ModelRig::SetUp();
        crvResetPool();
    }
    // A curve block in console memory.
    const CurveData* curve(u8 type, u16 frames, const std::vector<std::vector<mdlw::CurveKey>>& ch) {
        const std::vector<u8> b = mdlw::buildCurve(type, frames, ch);
        void* p = place(b);
        EXPECT_EQ(crvCheckBlock(p, u32(b.size())), 1);
        return static_cast<const CurveData*>(p);
    }
};

TEST_F(Curves, KeyInterpolation) {
    const u16 two[] = {2, key(0, 1), key(10, 31)};
    // Halfway between 1/32 and 31/32 is 16/32; outside the keys the nearer end value holds.
    EXPECT_FLOAT_EQ(crvInterpKeys(two, 5, 0), 0.5f);
    EXPECT_FLOAT_EQ(crvInterpKeys(two, 0, 0), 1.0f / 32);
    EXPECT_FLOAT_EQ(crvInterpKeys(two, 12, 0), 31.0f / 32);
    const u16 three[] = {3, key(0, 0), key(4, 8), key(12, 16)};
    EXPECT_FLOAT_EQ(crvInterpKeys(three, 2, 0), 4.0f / 32);
    EXPECT_FLOAT_EQ(crvInterpKeys(three, 4, 0), 8.0f / 32);
    EXPECT_FLOAT_EQ(crvInterpKeys(three, 8, 0), 12.0f / 32);
    const u16 none[] = {0};
    EXPECT_EQ(crvInterpKeys(none, 3, 0.7f), 0.0f);
    // One key ahead: an equal share of the distance each frame.
    const u16 one[] = {1, key(10, 9)};
    // The third argument is the previous value, so each result feeds the next call: from 0 with
    // ten frames to go, the step is (9/32) / 10.
    f32 v = crvInterpKeys(one, 0, 0);
    EXPECT_FLOAT_EQ(v, 9.0f / 320);
    for (int t = 1; t <= 10; ++t) {
        // At frame 10 no frames remain, so the divisor becomes 1 here; that last value is checked
        // after the loop.
        const f32 expect = v + (9.0f / 32 - v) / f32(10 - t == 0 ? 1 : 10 - t);
        v = crvInterpKeys(one, t, v);
        if (t < 10) {
            EXPECT_FLOAT_EQ(v, expect) << t;
        }
    }
    EXPECT_EQ(v, 9.0f / 32);
    // Equal key frames do not divide by zero.
    const u16 equal[] = {3, key(0, 0), key(5, 4), key(5, 8)};
    EXPECT_TRUE(std::isfinite(crvInterpKeys(equal, 5, 0)));
}

TEST_F(Curves, TickWithoutAndWithLoop) {
    const CurveData* c = curve(4, 10, {{{0, 0}, {9, 9}}});
    CurvePlayer* p = crvAlloc(1);
    ASSERT_NE(p, nullptr);
    crvSetCurve(p, c);
    EXPECT_EQ(crvFrameCount(p), 10);
    EXPECT_EQ(crvChannelCount(p), 1);
    // The first tick samples frame 0 without advancing, so tick t leaves the player on frame t -
    // 1.
    for (int t = 1; t <= 9; ++t) {
        EXPECT_EQ(crvTick(p, 0), 0);
        EXPECT_EQ(p->frame, t - 1);
        EXPECT_FLOAT_EQ(p->values.get()[0], f32(t - 1) / 32);
    }
    EXPECT_EQ(crvTick(p, 0), 1);
    EXPECT_EQ(p->frame, 9);
    EXPECT_EQ(crvTick(p, 0), 1);
    crvSetFrame(p, 8);
    EXPECT_EQ(crvTick(p, 1), 0);
    EXPECT_EQ(crvTick(p, 1), 0);   // frame 9, then back to the start
    EXPECT_EQ(p->frame, 0);
    // The tick after the wrap samples frame 0 again before playback moves on.
    EXPECT_EQ(crvTick(p, 1), 0);
    EXPECT_EQ(p->frame, 0);
    f32 out[1];
    EXPECT_EQ(crvCopyValues(p, out)[0], 0.0f);
    crvSetCurve(p, nullptr);
    EXPECT_EQ(crvIsActive(p), 0);
    EXPECT_EQ(crvChannelCount(p), 0);
    // With no curve attached a tick reports the end at once.
    EXPECT_EQ(crvTick(p, 0), 1);
    crvFree(p);
}

TEST_F(Curves, TypesChannelsAndThePool) {
    const CurveData* zero = curve(2, 4, {{{0, 20}}, {{0, 20}}});
    const CurveData* single = curve(4, 4, {{{0, 20}}});
    CurvePlayer* p = crvAlloc(2);
    crvSetCurve(p, single);   // channel counts differ: not attached
    EXPECT_EQ(crvIsActive(p), 0);
    crvSetCurve(p, zero);
    // A nonzero start value proves that the tick writes the zero; the keys themselves hold 20/32.
    p->values.get()[0] = 0.5f;
    crvTick(p, 0);
    EXPECT_EQ(p->values.get()[0], 0.0f);
    EXPECT_EQ(p->values.get()[1], 0.0f);
    // This slot must go back first, or the loop below would run out one player early.
    crvFree(p);
    std::vector<CurvePlayer*> all;
    for (int i = 0; i < kCrvPoolSize; ++i) all.push_back(crvAlloc(1));
    EXPECT_EQ(std::count(all.begin(), all.end(), nullptr), 0);
    EXPECT_EQ(crvAlloc(1), nullptr);
    crvFree(all[7]);
    // Only the slot just freed is available, so the same pointer must return.
    EXPECT_EQ(crvAlloc(1), all[7]);
}

TEST_F(Curves, FigureMorphCurveDrivesTheWeight) {
    const std::vector<u8> b = mdlw::figureMorphCurve();
    const auto* c = static_cast<const CurveData*>(place(b));
    ASSERT_EQ(crvCheckBlock(c, u32(b.size())), 1);
    CurvePlayer* p = crvAlloc(1);
    crvSetCurve(p, c);
    f32 w[1];
    // These 31 ticks end on frame 30, because the first one samples frame 0.
    for (int t = 0; t <= 30; ++t) crvTick(p, 1);
    EXPECT_FLOAT_EQ(crvCopyValues(p, w)[0], 31.0f / 32);
    for (int t = 31; t <= 44; ++t) crvTick(p, 1);
    // Frame 44 lies 14 of the 29 frames from the key at 30 (31) to the key at 59 (0).
    EXPECT_FLOAT_EQ(crvCopyValues(p, w)[0], (1.0f - 14.0f / 29.0f) * 31.0f / 32);
}

TEST_F(Curves, BlockChecks) {
    const std::vector<u8> good = mdlw::buildCurve(4, 10, {{{0, 1}, {5, 2}}});
    void* p = place(good);
    EXPECT_EQ(crvCheckBlock(p, u32(good.size())), 1);
    // Two bytes less cuts off the last 16-bit key.
    EXPECT_EQ(crvCheckBlock(p, u32(good.size()) - 2), 0);
    EXPECT_EQ(crvCheckBlock(p, 7), 0);
    // Both keys sit on frame 5, so a repeated frame is enough for the block to be refused.
    const std::vector<u8> backwards = mdlw::buildCurve(4, 10, {{{5, 1}, {5, 2}}});
    EXPECT_EQ(crvCheckBlock(place(backwards), u32(backwards.size())), 0);
}

}  // namespace
