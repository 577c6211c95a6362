/*
 * Checks how a match's stadium, condition levels, ball, derby level and entrance are prepared.
 * Random draws come from a scripted list instead of chance, so each test knows which table entry a
 * roll will reach. Tests set random flags, option bytes or the competition, call
 * mstRollRandomConditions or mstApplyModeMatchParams, and read the results from mstSetup(). Where
 * both are called the roll comes first, because the mode parameters act on the stadium it chose.
 */
#include "football/db_rig.h"
#include "competition/mode_rig.h"

#include "football/match_conditions.h"
#include "football/match_rules.h"
#include "football/user_data.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "screens/setup/entrance.h"
#include "screens/setup/match_prepare.h"
#include "screens/setup/setup_flow.h"

#include <vector>

namespace {

using namespace dbrig;

std::vector<int> gScript;
size_t gAt = 0;
// Past the end of the script each draw is 0, so a short script cannot run out. A scripted value of
// n or more fails the test.
int scripted(int n) {
    const int v = gAt < gScript.size() ? gScript[gAt++] : 0;
    EXPECT_LT(v, n);
    return v;
}

class Prepare : public Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        install();
        gwbSetGameMode(GAME_MODE_EXHIBITION);
        mmsSetSpecialFlagA(0);
        mmsSetSpecialFlagB(0);
        // With all flags down, a test rolls only what it raises itself.
        for (int n = 0; n <= 8; ++n) mstRandomFlagSet(n, 0);
        mstSetDrawSource(scripted);
    }
    void TearDown() override {
        // The draw source is global, so the scripted one is taken out before another test can draw
        // from it.
        mstSetDrawSource(nullptr);
        Rig::TearDown();
    }
    void script(std::vector<int> v) {
        gScript = std::move(v);
        gAt = 0;
    }
};

// A draw r picks entry r + 1, held at 23: 0 gives entry 1, while 22 and 23 both give entry 23.
TEST_F(Prepare, StadiumDrawNeverGivesEntryZeroAndEntry23Twice) {
    mstRandomFlagSet(0, 1);
    int seen[24] = {};
    for (int r = 0; r < 24; ++r) {
        script({r});
        mstRollRandomConditions();
        for (int e = 0; e < 24; ++e)
            if (mstStadiumPickTable()[e].stadium == mstSetup()->stadium) seen[e]++;
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[23], 2);
    for (int e = 1; e < 23; ++e) EXPECT_EQ(seen[e], 1) << e;
    // With the second presentation flag, entry 16 is drawn again.
    mmsSetSpecialFlagB(1);
    // Draw 15 reaches entry 16, which is refused under this flag, and the second draw, 3, gives
    // entry 4.
    script({15, 3});
    mstRollRandomConditions();
    EXPECT_EQ(mstSetup()->stadium, mstStadiumPickTable()[4].stadium);
    // A table that refuses everything still ends the draw.
    for (int e = 0; e < 24; ++e) mstStadiumPickTable()[e].excluded = 1;
    mstSetup()->stadium = 7;
    // The empty script draws 0 each time and every entry is excluded, so the roll must give up and
    // keep stadium 7.
    script({});
    mstRollRandomConditions();
    EXPECT_EQ(mstSetup()->stadium, 7);
    for (int e = 0; e < 24; ++e) mstStadiumPickTable()[e].excluded = 0;
}

TEST_F(Prepare, ConditionLevels) {
    u8* o = dbUserDataMatchOptions();
    o[11] = 4;
    o[12] = 2;
    mstSetup()->stadium = 5;
    mstRollRandomConditions();
    EXPECT_EQ(mstSetup()->matchCondition[0], 3);   // option 4 stored as 3
    EXPECT_EQ(mstSetup()->matchCondition[1], 2);
    // A drawn stadium 0 sets both levels to 0; the mode parameters then force day, weather 0.
    mstRandomFlagSet(0, 1);
    mstRandomFlagSet(5, 1);
    // Draw 22 reaches entry 23, whose stadium is 0. The options still hold 4 and 2, so the zero
    // levels come from the stadium.
    script({22, 3});
    mstSetup()->night = 1;
    mstSetup()->weather = 2;
    mstRollRandomConditions();
    EXPECT_EQ(mstSetup()->stadium, 0);
    EXPECT_EQ(mstSetup()->matchCondition[0], 0);
    EXPECT_EQ(mstSetup()->matchCondition[1], 0);
    mstApplyModeMatchParams();
    EXPECT_EQ(mstSetup()->night, 0);
    EXPECT_EQ(mstSetup()->weather, 0);
    // Outside game modes 0, 5 and 7 nothing is rolled and no flag is taken.
    gwbSetGameMode(GAME_MODE_CAREER);
    mstRandomFlagSet(1, 1);
    EXPECT_EQ(mstRandomMask() >> 1 & 1, 0);
}

TEST_F(Prepare, DerbyPairsBothWays) {
    const struct { u16 a, b; int level; } cases[] = {{70, 71, 2}, {71, 70, 2}, {68, 69, 0}, {1, 2, 3}, {2, 1, 3}, {70, 70, 0}};
    for (auto c : cases) {
        // No row expects 9, so even a level of 0 shows that the call wrote it.
        mrlSetDerbyLevel(9);
        mstSetDerbyLevel(c.a, c.b);
        EXPECT_EQ(mrlDerbyLevel(), c.level) << c.a << " v " << c.b;
    }
}

TEST_F(Prepare, CupCompetitionsPlayBallNine) {
    moderig::layBlocks(false);
    install();
    gwbSetGameMode(GAME_MODE_CUP);
    for (u8 comp : {25, 21}) {
        moderig::b(12 + 2)[0] = comp;
        mstSetup()->ball = 3;
        mstApplyModeMatchParams();
        EXPECT_EQ(mstSetup()->ball, 9) << int(comp);
    }
    gwbSetGameMode(GAME_MODE_EXHIBITION);
}

// The entrance follows the options' byte 15 in every mode, the exhibition too.
TEST_F(Prepare, TheEntranceFollowsTheOptionsByte) {
    for (u8 mode : {u8(GAME_MODE_EXHIBITION), u8(GAME_MODE_CUP)})
        for (u8 on : {u8(0), u8(1)}) {
            gwbSetGameMode(mode);
            dbUserDataMatchOptions()[15] = on;
            mstApplyModeMatchParams();
            EXPECT_EQ(mstSetup()->entranceOn, on);
            EXPECT_EQ(mstEntranceDecide(), on) << int(mode);
        }
    gwbSetGameMode(GAME_MODE_EXHIBITION);
}

}  // namespace
