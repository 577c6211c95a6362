// The effect kinds' rules that need no scene: the corner flags' blend
// lengths and the floodlights' facing values with the flare's choice and fade.
#include "stadium/effects/effect_kinds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(EffectRules, CornerWindBlendsRiseQuicklyAndDropSlowly) {
    struct {
        int from, to;
        u32 frames;
    } cases[] = {{1, 10, 46}, {10, 1, 190}, {1, 7, 34}, {7, 1, 160}, {9, 10, 14}, {10, 9, 110}};
    for (const auto& c : cases) EXPECT_EQ(stfxCornerBlendFrames(c.from, c.to), c.frames) << c.from << " -> " << c.to;
}

// Looking from the origin along +z at focal distance 256 (e = 1).
struct Glow : ::testing::Test {
    const f32 D[3] = {0, 0, 1}, P[3] = {0, 0, 0};
    const f32 spread = 1 - 1 / std::sqrt(2.0f);
    // A light 50 units away whose facing is `a`.
    StfxGlowLight at(f32 a, int flare, f32 side = 1) const {
        const f32 th = std::acos(1 - (1 - a) * 2 * spread);
        return StfxGlowLight{{side * 50 * std::sin(th), 0, 50 * std::cos(th)}, flare, 1, 0};
    }
    f32 run(StfxGlowLight* l, int n, int* light, int* alpha) const {
        f32 W[3];
        return stfxGlowFacings(l, n, D, P, spread, W, light, alpha);
    }
};

TEST_F(Glow, LightsCloserThanTwentyTwoUnitsAheadDoNotFace) {
    StfxGlowLight l[3] = {{{0, 0, 22}, 1, 1, 0}, {{0, 0, 22.5f}, 1, 1, 0}, {{0, 0, -40}, 1, 1, 0}};
    int light, alpha;
    run(l, 3, &light, &alpha);
    EXPECT_EQ(l[0].facing, 0);
    EXPECT_NEAR(l[1].facing, 1, 1e-5f);
    EXPECT_EQ(l[2].facing, 0);   // behind the eye
    EXPECT_EQ(light, 1);
}

TEST_F(Glow, TheFlareNeedsSevenTenthsAndFadesWithTheMargin) {
    struct {
        f32 a, b;       // facings of the lights at 1 and at 0 (0: behind the eye)
        int light, alpha;
    } cases[] = {
        {1.0f, 0, 1, 75},        // 250 x 0.3, a clear lead
        {0.69f, 0, -1, 0},       // below 0.7: no flare
        {0.8f, 0.8f, 1, 0},      // two equal lights: no margin, no flare to see
        {0.8f, 0.75f, 1, 12},    // a lead of 0.05 halves 250 x 0.1
        {0.75f, 0.8f, 0, 25},    // the later light falls behind: the first keeps its lead
    };
    for (const auto& c : cases) {
        StfxGlowLight l[2] = {at(c.b, 1, -1), at(c.a, 1)};
        if (c.b == 0) l[0] = StfxGlowLight{{0, 0, -40}, 1, 1, 0};
        int light, alpha;
        run(l, 2, &light, &alpha);
        EXPECT_EQ(light, c.light) << c.a << " " << c.b;
        EXPECT_NEAR(alpha, c.alpha, 1) << c.a << " " << c.b;
    }
    // a light without the flare flag never starts one
    StfxGlowLight plain = at(1.0f, 0);
    int light, alpha;
    EXPECT_NEAR(run(&plain, 1, &light, &alpha), 1, 1e-5f);
    EXPECT_EQ(light, -1);
}

}  // namespace
