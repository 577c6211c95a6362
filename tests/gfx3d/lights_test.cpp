// The engine lights: set-up, collection, view directions and presets.
#include "gfx3d/lights.h"
#include "gfx3d/view.h"

#include <gtest/gtest.h>

namespace {

// Writes engine light records through the setters, collects them with lgtUpdate and reads back the
// active list that results. The setters fill a record at once, but the list follows only when an
// update finds a change marked, so a test has to update before it looks at active lights. Preset
// sets sit on top: they store definitions and can pass them on to the same three records.
const f32 kDir[4] = {0, 0, 2, 0};

struct Lights : ::testing::Test {
    // The records outlive a test, so they are cleared each time, and the view is reset because
    // active directions depend on it.
    void SetUp() override {
        vwInit();
        lgtClearAll();
    }
};

TEST_F(Lights, IntensityDecidesCollection) {
    const f32 black[4] = {0, 0, 0, 1}, negative[4] = {-1, 0, 0, 1};
    lgtSetKind1(0, kDir, black);
    lgtSetKind1(1, kDir, negative);
    EXPECT_EQ(lgtRecord(0)->intensity, 0.0f);
    // Red weighs 0.3 in the luminance, so -1 gives -0.3. Intensity is its absolute value, which is
    // why a negative light is collected and a black one is not.
    EXPECT_FLOAT_EQ(lgtRecord(1)->luminance, -0.3f);
    EXPECT_FLOAT_EQ(lgtRecord(1)->intensity, 0.3f);
    EXPECT_EQ(lgtUpdate(), 1);
    ASSERT_EQ(lgtActiveCount(), 1);
    EXPECT_EQ(lgtActiveColor(0), lgtRecord(1)->colour);
}

TEST_F(Lights, KindsAndOrderOfTheList) {
    const f32 c[4] = {0.5f, 0.5f, 0.5f, 1};
    lgtSetKind1(0, kDir, c);
    lgtSetKind4(1, kDir, c);
    lgtSetKind1Half(2, kDir, c);
    lgtUpdate();
    // Kind 4 is left out and the list closes up, so record 2 takes place 1.
    ASSERT_EQ(lgtActiveCount(), 2);
    EXPECT_EQ(lgtActiveColor(0), lgtRecord(0)->colour);
    EXPECT_EQ(lgtActiveColor(1), lgtRecord(2)->colour);
    EXPECT_EQ(lgtRecord(2)->factor, 0.5f);
    // 0.5 * 255 = 127.5 is cut to 127, 0x7F in each colour byte, and alpha 1 gives 0xFF.
    EXPECT_EQ(lgtRecord(0)->packedColour, 0xFF7F7F7Fu);
    // Bad record numbers are ignored.
    lgtSetKind1(3, kDir, c);
    lgtSetKind1(-1, kDir, c);
    EXPECT_EQ(lgtRecord(3), nullptr);
}

TEST_F(Lights, ZeroDirectionAndViewSpace) {
    const f32 zero[4] = {0, 0, 0, 0}, c[4] = {1, 1, 1, 1};
    // The view turns x into y.
    const ScePspFMatrix4 v{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}};
    vwSetViewMatrix(&v);
    lgtSetKind1(0, zero, c);
    // A direction of no length cannot be normalised, so z is put in its place.
    EXPECT_EQ(lgtRecord(0)->direction[2], 1.0f);
    const f32 x[4] = {3, 0, 0, 0};
    lgtSetKind1(1, x, c);
    lgtUpdate();
    EXPECT_FLOAT_EQ(lgtActiveDirection(0)[2], -1.0f);
    // (3, 0, 0) is normalised to (1, 0, 0), turned by the view to (0, 1, 0) and then negated. The
    // view's translation 5, 6, 7 plays no part.
    EXPECT_FLOAT_EQ(lgtActiveDirection(1)[1], -1.0f);
    EXPECT_FLOAT_EQ(lgtActiveDirection(1)[0], 0.0f);
}

TEST_F(Lights, UpdateOnlyAfterAChange) {
    const f32 c[4] = {1, 1, 1, 1};
    lgtSetKind1(0, kDir, c);
    EXPECT_EQ(lgtUpdate(), 1);
    EXPECT_EQ(lgtUpdate(), 0);
    // Taking the flag also clears it, so a change is reported once.
    EXPECT_EQ(lgtTakeChanged(), 1);
    EXPECT_EQ(lgtTakeChanged(), 0);
    lgtAllOff();
    EXPECT_EQ(lgtUpdate(), 0);   // switching off marks nothing
    // The list still holds the light until a marked update rebuilds it.
    EXPECT_EQ(lgtActiveCount(), 1);
    lgtMarkDirty();
    EXPECT_EQ(lgtUpdate(), 1);
    EXPECT_EQ(lgtActiveCount(), 0);
}

TEST_F(Lights, PositionalRange) {
    const f32 p[4] = {1, 2, 3, 0}, c[4] = {1, 1, 1, 1};
    lgtSetKind2(0, p, c, 2, 10);
    const LightRecord* r = lgtRecord(0);
    EXPECT_EQ(r->kind, 2u);
    // Both fades are 1 at the near range 2 and 0 at the far range 10. The linear one gives A =
    // -0.125 and B = 1.25, the inverse one A = 2.5 and B = -0.25.
    EXPECT_FLOAT_EQ(r->linearA * 2 + r->linearB, 1.0f);
    EXPECT_FLOAT_EQ(r->linearA * 10 + r->linearB, 0.0f);
    EXPECT_FLOAT_EQ(r->inverseA / 2 + r->inverseB, 1.0f);
    EXPECT_NEAR(r->inverseA / 10 + r->inverseB, 0.0f, 1e-6f);
    lgtUpdate();
    // Positional lights are stored but not collected.
    EXPECT_EQ(lgtActiveCount(), 0);
}

TEST_F(Lights, Presets) {
    LightPresetSet* s = lgtPresetSet(1);
    lgtResetPreset(s, 255, 0);
    // Count and flag are taken as signed bytes: 255 becomes -1 and 0x81 becomes 129 - 256 = -127.
    EXPECT_EQ(s32(s->count), -1);
    lgtResetPreset(s, 2, 0x81);
    EXPECT_EQ(s->count, 2u);
    EXPECT_EQ(s32(s->flag), -127);
    const f32 v[4] = {1, 0, 0, 0}, c[4] = {1, 1, 1, 1}, extra[4] = {1, 0.5f, 0, 1};
    lgtSetPresetLight(s, 1, 1, v, c, extra, 2);
    const LightRecord* r = lgtRecord(1);
    // Preset kinds are numbered apart from record kinds: preset kind 2 gives record kind 1 at half
    // factor, and 5 gives the positional kind 2.
    EXPECT_EQ(r->kind, 1u);
    EXPECT_EQ(r->factor, 0.5f);
    EXPECT_EQ(r->direction[1], 1.0f);
    EXPECT_EQ(r->colour[1], 0.5f);
    EXPECT_EQ(s->defs[1][1].vector[1], 0.5f);
    lgtSetPresetLight(s, 2, 0, v, c, extra, 5);
    EXPECT_EQ(lgtRecord(2)->kind, 2u);
    EXPECT_EQ(lgtRecord(2)->rangeFar, 1.0f);
    lgtSetPresetLight(s, 0, 0, v, c, extra, 6);   // stored only
    EXPECT_EQ(lgtRecord(0)->kind, 0u);
    EXPECT_EQ(s->defs[0][0].kind, 6u);
    lgtSetPresetLight(s, 3, 0, v, c, extra, 1);   // no fourth engine light
    lgtResetPreset(s, 0, 0);                      // count 2: lights 0 and 1 off
    EXPECT_EQ(lgtRecord(1)->kind, 0u);
    // Light 2 lies beyond the count of 2, so the reset leaves it on.
    EXPECT_EQ(lgtRecord(2)->kind, 2u);
    const f32 amb[4] = {0.1f, 0.2f, 0.3f, 1};
    lgtApplyAmbientPreset(s, 1, amb);
    EXPECT_EQ(vwState().ambient[2], 0.3f);
    lgtSetPresetValueA(2);
    lgtSetPresetValueB(3);
    lgtSetPresetValueC(0.25f);
    EXPECT_EQ(lgtPresetValueA(), 2.0f);
    // Value B comes back with its sign turned, unlike value A.
    EXPECT_EQ(lgtPresetValueB(), -3.0f);
    EXPECT_EQ(lgtShadowStrength(), 0.25f);
}

}  // namespace
