/*
 * Checks how kit colours are measured, grouped into classes and compared, and how outfield and
 * officials' kits follow from them. The colour tests call the functions directly with literal
 * values. The fixture tests write 15-bit colours into the teams' kit records, name the two sides
 * in the shared setup state, run the chooser and read its result back from that state. Game mode
 * and the two special flags are global inputs too, so they must be set before the choice runs.
 */
#include "football/db_rig.h"

#include "football/kits.h"
#include "players/kit_blocks.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "screens/setup/kit_choice.h"
#include "screens/setup/setup_flow.h"

namespace {

using namespace dbrig;

// Packs 0xRRGGBB into 16 bits, keeping the top five bits of each channel: red lowest, then green,
// then blue, with bit 15 set. 0xE91313 gives 29, 2, 2 and so 0x885D.
u16 c555(u32 rgb) { return u16(0x8000 | (rgb >> 19 & 31) | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31) << 10); }

class Kits : public Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        install();
        gwbSetGameMode(GAME_MODE_CUP);   // a mode that chooses the outfield kits
        // Both flags change the referee kit, so each test starts with them cleared.
        mmsSetSpecialFlagA(0);
        mmsSetSpecialFlagB(0);
    }
    // A direct-colour kit: main colour entry 0, second entry 3, slot 5 entry 5.
    void kit(u16 team, int k, u32 main, u32 second, u32 trim) {
        u8* r = tkitColourRecord(team, k);
        ASSERT_NE(r, nullptr);
        const u16 e[3][2] = {{0, c555(main)}, {3, c555(second)}, {5, c555(trim)}};
        for (auto& p : e) {
            // Each entry takes two bytes, low byte first, so entry 5 fills bytes 10 and 11.
            r[2 * p[0]] = u8(p[1]);
            r[2 * p[0] + 1] = u8(p[1] >> 8);
        }
    }
    // Kits 1 and 3 are the first and second outfield kits, 0 and 2 the keepers'. All four are
    // rewritten on each call, so no colours remain from an earlier case.
    void team(u16 t, u32 firstMain, u32 firstSecond, u32 secondMain, u32 secondSecond, u32 keeper1 = 0x00ff00,
              u32 keeper2 = 0xff8000) {
        kit(t, 1, firstMain, firstSecond, firstSecond);
        kit(t, 3, secondMain, secondSecond, secondSecond);
        kit(t, 0, keeper1, keeper1, keeper1);
        kit(t, 2, keeper2, keeper2, keeper2);
    }
    // Zeroing both choices keeps one case's result from passing as the next one's.
    void pair(u16 a, u16 b) {
        mstSetup()->teamId[0] = a;
        mstSetup()->teamId[1] = b;
        mstSetup()->sideKitChoice[0] = mstSetup()->sideKitChoice[1] = 0;
    }
};

TEST(KitColour, DistanceScores) {
    const KitRgba white{255, 255, 255, 255}, black{0, 0, 0, 255}, grey{250, 250, 250, 255};
    // With a last argument of 0 the result is the 0 to 100 score; with 1 it is the raw distance,
    // which may pass 100.
    EXPECT_EQ(kitLabDistance(white, white, 0), 0.0f);
    EXPECT_EQ(kitLabDistance(white, grey, 0), 0.0f);   // within 30
    EXPECT_EQ(kitLabDistance(white, black, 0), 100.0f);
    EXPECT_NEAR(kitLabDistance(white, black, 1), 115.0f, 1.0f);   // black is L -16: no linear segment
    // The score is 0 up to a raw 30, then rises by 1.4285 per unit: 65 gives 35 * 1.4285 =
    // 49.9975. From 100 on it is exactly 100.
    const struct { float raw, score; } cases[] = {{30, 0}, {29.9f, 0}, {100, 100}, {250, 100}, {65, 49.9975f}, {31, 1.4285f}};
    for (auto c : cases) EXPECT_NEAR(kitScoreOfDistance(c.raw), c.score, 1e-3f) << c.raw;
}

TEST(KitColour, ClassesSkipTheLightestTints) {
    const struct { u32 rgb; int cls; } cases[] = {{0xFFFFFF, 0}, {0x000000, 3}, {0xE91313, 36}, {0x36A000, 61}, {0x303080, 72}};
    for (auto c : cases) EXPECT_EQ(kitColorClass({u8(c.rgb >> 16), u8(c.rgb >> 8), u8(c.rgb), 255}), c.cls) << std::hex << c.rgb;
    // Entries 5, 10, 15 and 20 are never the nearest: their own colour finds another entry.
    for (int e : {5, 10, 15, 20}) {
        const int cls = kitColorClass(kitRefColors[e]);
        bool viaOther = false;
        for (int i = 0; i < kKitRefColours; ++i)
            if (i != e && kitColorClass(kitRefColors[i]) == cls) viaOther = true;
        EXPECT_TRUE(viaOther) << e;
    }
}

TEST(KitColour, ClashTableIsNotSymmetric) {
    // Order matters: 70 against 66 gives 53, but 66 against 70 gives 70. The a and b classes count
    // only when use is 1: 36 and 51 then turn the 3 into 51.
    const struct { int first, second, a, b, use, want; } cases[] = {
        {70, 66, 0, 0, 0, 53}, {66, 70, 0, 0, 0, 70}, {0, 0, 36, 51, 1, 51},  {0, 0, 71, 36, 1, 36},
        {0, 0, 71, 71, 1, 3},  {0, 0, 36, 51, 0, 3},  {3, 4, 0, 0, 0, 0},     {4, 3, 0, 0, 0, 6},
        {4, 0, 0, 0, 0, 0},    {36, 61, 0, 0, 0, 61}, {72, 15, 0, 0, 0, 0},
    };
    for (auto c : cases) EXPECT_EQ(kitClassClash(c.first, c.second, c.a, c.b, c.use), c.want) << c.first << "/" << c.second;
}


TEST_F(Kits, SlotRulesOfPaletteAndDirectTeams) {
    u8* r = tkitColourRecord(329, 1);
    r[6] = 0x1f;   // entry 3: red
    r[7] = 0x80;
    u8 out[4] = {1, 2, 3, 4};
    EXPECT_EQ(aprGetKitColour(out, 329, 1, 0, 0), 1);   // direct colours: slot 0 reads entry 3
    // The five-bit red 31 is widened by a shift of three: 31 * 8 = 248.
    EXPECT_EQ(out[0], 248);
    EXPECT_EQ(aprGetKitColour(out, 329, 1, 1, 0), 0);
    // The switch to palette indices sits in kit 0's record, yet it governs the lookups for kit 1
    // below.
    tkitColourRecord(329, 0)[80] = 0x80;                  // palette indices: the design lists count
    r[48] = 33;
    r[49] = 75;
    EXPECT_EQ(aprGetKitColour(out, 329, 1, 2, 0), 0);
    EXPECT_EQ(aprGetKitColour(out, 329, 1, 3, 2), 1);
    EXPECT_EQ(aprGetKitColour(out, 329, 1, 3, 1), 0);
    EXPECT_EQ(aprGetKitColour(nullptr, 329, 1, 0, 0), 0);
}

TEST_F(Kits, OutfieldChoice) {
    // Each colour list holds first main, first second, second main, second second. The last case
    // repeats the red and blue colours of the second one, so only the team ids can cause its
    // different result.
    struct Case {
        const char* what;
        u32 a[4], b[4];
        u16 ta, tb;
        u8 want0, want1;
    } cases[] = {
        {"clash on red: the away side changes", {0xE91313, 0xE91313, 0xFFFFFF, 0xFFFFFF}, {0xE91313, 0xE91313, 0x2F76E7, 0x2F76E7}, 329, 330, 0, 63},
        {"red against blue: both first kits", {0xE91313, 0xE91313, 0xFFFFFF, 0xFFFFFF}, {0x2F76E7, 0x2F76E7, 0xE91313, 0xE91313}, 329, 330, 0, 0},
        {"the same team: second kit away", {0xE91313, 0xE91313, 0xFFFFFF, 0xFFFFFF}, {0xE91313, 0xE91313, 0xFFFFFF, 0xFFFFFF}, 329, 329, 0, 63},
        {"base ids 128 and 129", {0xE91313, 0xE91313, 0xFFFFFF, 0xFFFFFF}, {0x2F76E7, 0x2F76E7, 0xE91313, 0xE91313}, 128, 129, 0, 63},
    };
    for (auto& c : cases) {
        team(c.ta, c.a[0], c.a[1], c.a[2], c.a[3]);
        if (c.tb != c.ta) team(c.tb, c.b[0], c.b[1], c.b[2], c.b[3]);
        pair(c.ta, c.tb);
        kitChooseOutfieldKits();
        // The wanted values act as flags: non-zero means that all six low bits must be set.
        EXPECT_EQ(mstSetup()->sideKitChoice[0], c.want0 ? 63 : 0) << c.what;
        EXPECT_EQ(mstSetup()->sideKitChoice[1], c.want1 ? 63 : 0) << c.what;
    }
    // Two distinct first kits score high; the choice keeps them even when the second kit scores higher.
    team(329, 0xE91313, 0xE91313, 0xFFFFFF, 0xFFFFFF);
    team(330, 0x2F76E7, 0x2F76E7, 0x5BEA11, 0x5BEA11);
    pair(329, 330);
    // Makes sure the first kits really are far apart, since otherwise a change of the away kit
    // could be a proper answer.
    ASSERT_GT(kitPairScore(0, 0), 35);
    kitChooseOutfieldKits();
    EXPECT_EQ(mstSetup()->sideKitChoice[1], 0);
}

TEST_F(Kits, AllOfTheChoiceAndModeTen) {
    team(329, 0xE91313, 0xE91313, 0xFFFFFF, 0xFFFFFF);
    team(330, 0xE91313, 0xE91313, 0x2F76E7, 0x2F76E7);
    pair(329, 330);
    kitChooseAll();
    EXPECT_EQ(mstSetup()->sideKitChoice[1] & 7, 7);   // the away side's second kit
    // The away side's first kit is red and its second blue, so more blue than red shows that the
    // side colour follows the chosen kit.
    EXPECT_EQ(kitSideColor(1).b > kitSideColor(1).r, true);
    // In mode 10 the bytes stay; the side colours and the officials are chosen anew.
    gwbSetGameMode(GAME_MODE_USER_MUSIC);
    mstSetup()->sideKitChoice[0] = 5;
    mstSetup()->sideKitChoice[1] = 2;
    // 99 is a marker: any other value afterwards shows that the officials' kit was written again.
    mstSetup()->officialsKit = 99;
    kitChooseAll();
    EXPECT_EQ(mstSetup()->sideKitChoice[0], 5);
    EXPECT_EQ(mstSetup()->sideKitChoice[1], 2);
    EXPECT_NE(mstSetup()->officialsKit, 99);
}

TEST_F(Kits, Officials) {
    pair(329, 330);
    const KitRgba black{0, 0, 0, 255}, red{232, 16, 16, 255}, blue{40, 112, 224, 255}, yellow{248, 248, 0, 255};
    const KitRgba white{255, 255, 255, 255};
    // Black clashes with a black side, red with a red one: yellow (kit 0).
    EXPECT_EQ(kitPickRefereeKit(black, black, black, red, red, red), 0);
    EXPECT_EQ(kitPickRefereeKit(white, white, white, white, white, white), 2);
    mmsSetSpecialFlagB(1);
    EXPECT_EQ(kitPickRefereeKit(white, white, white, white, white, white), 10);
    // Flag B is still set here, so the 6 shows that A takes precedence over it.
    mmsSetSpecialFlagA(1);
    EXPECT_EQ(kitPickRefereeKit(white, white, white, white, white, white), 6);
    mmsSetSpecialFlagA(0);
    mmsSetSpecialFlagB(0);
    // Every candidate clashes in both passes: the distance vote decides.
    const int k = kitPickRefereeKit(black, red, black, yellow, blue, blue);
    // Only the range is checked, so a change in which of the four ordinary kits wins the vote goes
    // unnoticed here.
    EXPECT_TRUE(k >= 0 && k <= 3);
}

}  // namespace
