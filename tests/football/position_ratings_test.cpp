// Position codes, aptitude levels, the side and foot factor and the weighted
// skill ratings.
#include "football/position_ratings.h"
#include "match/match_players.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PositionRatings, CodesToCategoriesLabelsAndLines) {
    struct { int code, category, label, line; } cases[] = {
        {0, 0, 0, 0}, {4, 2, 2, 1}, {5, 1, 3, 1}, {9, 4, 5, 1}, {16, 6, 8, 2}, {23, 8, 11, 2},
        {28, 9, 12, 2}, {30, 10, 14, 3}, {40, 12, 16, 3}, {41, 0, 0, 3}, {255, 0, 0, 3}};
    for (auto c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(pabPositionCategory(c.code), c.category);
        EXPECT_EQ(pabPositionLabel(c.code), c.label);
        EXPECT_EQ(pabPositionLine(c.code), c.line);
    }
}

TEST(PositionRatings, AptitudeLevels) {
    u8 all[72];
    std::memset(all, 0xff, sizeof all);
    EXPECT_EQ(pabPositionAptitude(all, 1), 0);
    EXPECT_EQ(pabPositionCount(all), 12);
    u8 b[72] = {};
    b[3 + 1] = 0x80;   // category 3 only
    EXPECT_EQ(pabCategoryLevel(b, 1), 8);
    EXPECT_EQ(pabCategoryLevel(b, 5), 6);
    EXPECT_EQ(pabCategoryLevel(b, 4), 2);
    EXPECT_EQ(pabAptitudeLevel(b, 4), 4);
    EXPECT_EQ(pabAptitudeLevel(b, 6), 0);
    // category 7 flag and the registered-position bonus
    u8 c[72] = {};
    c[7 + 1] = 0x80;
    struct { int registered, level; } bonus[] = {{7, 11}, {5, 10}, {13, 9}, {15, 9}};
    for (auto k : bonus) {
        c[1] = u8(k.registered << 4);
        EXPECT_EQ(pabAptitudeLevel(c, 7), k.level) << k.registered;
    }
}

TEST(PositionRatings, SideSuitabilityAndTheFootFactor) {
    u8 b[72] = {};
    b[0] = 1;          // strong-foot bit, side preference 0
    b[4 + 1] = 0x80;   // category 4: codes 8 and 9
    EXPECT_EQ(pabCodeLevel(b, 8), 9);   // side preference 0, strong foot 1: full at code 8
    EXPECT_EQ(pabCodeLevel(b, 9), 4);   // half at code 9
    // cannot play side 2 (preference 1 with the strong foot), weak foot 3 and 5
    u8 s[72] = {};
    s[0] = 1;
    s[29] = u8(1 << 6 | 3 << 3);
    s[28] = u8(5 << 3);
    ASSERT_EQ(pabCanPlaySide(s, 2), 1);
    s[29] = u8(0 << 6 | 3 << 3);   // preference 0 with the strong-foot bit: side 1 only
    ASSERT_EQ(pabCanPlaySide(s, 2), 0);
    EXPECT_EQ(pabSideFactor(s, 9, 8), 29);    // strict side-2 code, group A
    EXPECT_EQ(pabSideFactor(s, 9, 12), 64);   // group B
    EXPECT_EQ(pabSideFactor(s, 14, 8), 86);   // leaning code
    EXPECT_EQ(pabSideFactor(s, 14, 16), 93);
    EXPECT_EQ(pabSideFactor(s, 9, 3), 100);   // not a side rating
    EXPECT_EQ(pabSideFactor(s, 8, 8), 100);   // he suits side 1
}

TEST(PositionRatings, RatingsOfAnAllZeroBlock) {
    AbilitySnapshot z{};
    struct { int n, value; } cases[] = {{0, 2}, {1, 1}, {6, 2}, {10, 1}, {15, 66}, {21, 65}, {25, 130}};
    for (auto c : cases) {
        u32 w = 0;
        EXPECT_EQ(pabRating(z, c.n, &w), c.value) << c.n;
    }
    u32 weight = 99;
    EXPECT_EQ(pabSumRatings(z, 0, &weight), 0);
    EXPECT_EQ(weight, 0u);
    EXPECT_EQ(pabSumRatings(z, (1u << 26) - 1, &weight), 287);
    EXPECT_EQ(weight, 5215u);
    u32 w = 0;
    EXPECT_EQ(pabRating(z, 26, &w), 0);   // no rating 26: nothing, and no weight
    EXPECT_EQ(w, 0u);
    // s36 comes from the packed word
    z.packed = 40u << 2;
    EXPECT_EQ(pabRating(z, 21, &w), 40 / 2 + 65);
    EXPECT_FLOAT_EQ(pabSummaryValue(z.bytes, 6), 0.0f);
}

}  // namespace
