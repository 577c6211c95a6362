/*
 * Covers the random streams, the configuration words, the exit request, the language choice and
 * the frame duration. The settings tests share global state, so the fixture resets it and builds
 * the language list before each one. The frame timing test needs no fixture because its function
 * gets everything through its arguments.
 */
#include "runtime/language.h"
#include "runtime/settings.h"

#include <gtest/gtest.h>

namespace {

struct SettingsTest : ::testing::Test {
    void SetUp() override {
        sysSettingsResetForTest();
        rtbLangListBuild();
    }
};

// One step xors the state with itself shifted left 17, then with that result shifted right 15: 1
// becomes 0x20001, then 0x20005.
TEST_F(SettingsTest, RandomStreamsStartFromOne) {
    const u32 expected[] = {0x20005, 0x80015, 0x220051};
    for (u32 e : expected) {
        rndInt(1000);
        EXPECT_EQ(rndGetState(0), e);
    }
    EXPECT_EQ(rndGetState(1), 1u);  // stream 1 untouched
    rndIntOn(1, 10);
    EXPECT_EQ(rndGetState(1), 0x20005u);
}

// A bound whose low 16 bits are zero returns before the generator steps. A bound of 1 can only
// give 0 but still uses up a step, so it shifts the numbers that follow.
TEST_F(SettingsTest, RndIntZeroAndOne) {
    EXPECT_EQ(rndInt(0), 0);
    EXPECT_EQ(rndGetState(0), 1u);        // not stepped
    EXPECT_EQ(rndInt(65536), 0);          // low 16 bits zero
    EXPECT_EQ(rndGetState(0), 1u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rndInt(1), 0);
    EXPECT_NE(rndGetState(0), 1u);        // stepped every time
}

TEST_F(SettingsTest, RndIntScalesInSinglePrecision) {
    // State after one step is 0x20005: 100 * (131077 / 2^32) truncates to 0.
    EXPECT_EQ(rndInt(100), 0);
    rndSetState(0, 0xFFFFFFFFu);  // rounds to 2^32 in single precision: r == n, clamped
    u32 s = 0xFFFFFFFFu;
    s ^= s << 17;
    s ^= s >> 15;
    float expect = 1000.0f * (float(s) / 4294967296.0f);
    EXPECT_EQ(rndInt(1000), std::min(int(expect), 999));
    for (int i = 0; i < 2000; ++i) {
        int r = rndInt(7);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 7);
    }
}

TEST_F(SettingsTest, RndFloatAndState) {
    EXPECT_EQ(rndFloat(0.0f), 0.0f);
    EXPECT_EQ(rndGetState(0), 1u);
    f32 r = rndFloat(2.0f);
    EXPECT_EQ(r, 2.0f * (float(0x20005u) / 4294967296.0f));
    // Zero is replaced by 1, since shifts and xors of a zero state would give zero forever.
    rndSetState(1, 0);
    EXPECT_EQ(rndGetState(1), 1u);
    rndSeed(0);
    EXPECT_EQ(rndGetState(0), 1u);
    rndSeed(77);
    EXPECT_EQ(rndGetState(0), 77u);
    EXPECT_EQ(rndGetState(1), 77u);
}

TEST_F(SettingsTest, ConfigWordsAndExitFlag) {
    // The second value lands in configuration word 3.
    cfgSetRateWords(1, 25);
    EXPECT_EQ(cfgGetRateFlag(), 1u);
    EXPECT_EQ(cfgGet(3), 25u);
    cfgSet(4, 9);
    EXPECT_EQ(cfgGet(4), 9u);
    EXPECT_FALSE(sysExitRequested());
    sysRequestExit();
    EXPECT_TRUE(sysExitRequested());
    EXPECT_EQ(sysBlock().exitFlag, 1);
    sysInitLanguage();                 // start-up clears the block, not the request
    EXPECT_EQ(sysBlock().exitFlag, 0);
    EXPECT_TRUE(sysExitRequested());
}

}  // namespace

namespace {

// Spanish, code 3, maps to the same 4 as the default, so only codes 5 and 7 stand out.
TEST_F(SettingsTest, LanguageChoiceForEverySystemLanguage) {
    // system code -> game language (both words): Spanish, Italian and Portuguese
    // are mapped; every other code takes the list default (4).
    const int expected[12] = {4, 4, 4, 4, 4, 3, 4, 10, 4, 4, 4, 4};
    for (int sys = 0; sys < 12; ++sys) {
        EXPECT_EQ(sysLanguageForSystem(sys, 0), expected[sys]) << sys;
        EXPECT_EQ(sysLanguageForSystem(sys, 1), expected[sys]) << sys;
    }
}

TEST_F(SettingsTest, InitLanguageClearsBlockAndSetsWords) {
    // Set beforehand so that the clearing shows.
    sysBlock().exitFlag = 1;
    sysInitLanguage();
    EXPECT_EQ(sysBlock().exitFlag, 0);
    EXPECT_EQ(sysBlock().startupWord, 1u);
    EXPECT_EQ(cfgGetRateFlag(), 0u);
    EXPECT_EQ(cfgGet(0), cfgGet(1));
    EXPECT_TRUE(rtbLangListHas(1, int(cfgGet(1))));
}

}  // namespace

namespace {

// The line adds a fraction of a 286-line frame that is cut off: even 285 / 286 adds nothing.
// Unsigned subtraction handles the wrap: 1 - 0xFFFFFFFF = 2.
TEST(FrameTiming, DurationInWholeVblanks) {
    struct { u32 start, now; int line; u32 d; } cases[] = {
        {100, 102, 143, 2},            // 2 + 143/286 = 2.5, truncated
        {100, 100, 285, 0},
        {100, 101, 0, 1},
        {0xFFFFFFFFu, 1, 10, 2},       // the vblank counter wraps
    };
    for (auto c : cases) EXPECT_EQ(sysFrameDuration(c.start, c.now, c.line), c.d);
}

}  // namespace
