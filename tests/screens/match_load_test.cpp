#include "football/db_rig.h"

#include "football/match_team_data.h"
#include "match/match_players.h"
#include "players/special_match.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/match_load.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/side_select.h"

namespace {

class MatchLoad : public dbrig::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        mstLoadStateResetForTest();
        gwbSetGameMode(GAME_MODE_EXHIBITION);
        mmsSetSpecialFlagA(0);
    }
    void TearDown() override {
        mmsSetSpecialFlagA(0);
        Rig::TearDown();
    }
};

// The team reload is taken in game mode 0 with the first presentation flag 1,
// unless the previous match's resources stand for the same two clubs.
TEST_F(MatchLoad, TheTeamReloadIsSkippedOnlyForTheKeptPair) {
    struct {
        u8 mode, flagA, kept;
        u16 home, away;
        int reload;
    } cases[] = {
        {0, 1, 0, 68, 69, 1}, {0, 1, 1, 68, 69, 0}, {0, 1, 1, 69, 68, 1}, {0, 1, 1, 371, 69, 1},
        {0, 0, 1, 68, 69, 0}, {13, 1, 0, 68, 69, 0}, {0, 3, 0, 68, 69, 0},
    };
    for (auto c : cases) {
        mstLoadStateResetForTest();
        MstLoadState* l = mstLoadState();
        l->keptMatch = c.kept;
        l->savedPair[0] = c.home == 371 ? 371 : 68;
        l->savedPair[1] = 69;
        gwbSetGameMode(c.mode);
        mmsSetSpecialFlagA(c.flagA);
        mstSetup()->teamId[0] = c.home;
        mstSetup()->teamId[1] = c.away;
        mstLoadBegin();
        EXPECT_EQ(l->reloadTeams, c.reload) << int(c.mode) << " " << int(c.flagA) << " " << c.home;
        EXPECT_EQ(l->quietFrames, kMstQuietFrames);
        EXPECT_EQ(l->resStepNo, 0);
    }
}

// A background step waits out the quiet frames; the foreground run skips
// the pause menu's load, builds the appearance the background run had not
// built, and answers once past step 6.
TEST_F(MatchLoad, BackgroundStepsWaitQuietFramesAndTheForegroundJumpsAhead) {
    MstLoadState* l = mstLoadState();
    l->resStepNo = 9;
    l->quietFrames = kMstQuietFrames;
    for (int i = kMstQuietFrames - 1; i >= 0; --i) {
        EXPECT_EQ(mstLoadMatchResStep(1), 0);
        EXPECT_EQ(l->quietFrames, i);
    }
    EXPECT_EQ(mstLoadMatchResStep(1), 0) << "a background run never answers done";

    struct {
        u8 from, to;
        int answer;
    } cases[] = {{7, 7, 1}, {9, 9, 1}, {3, 4, 0}, {5, 8, 1}};
    for (auto c : cases) {
        l->resStepNo = c.from;
        EXPECT_EQ(mstLoadMatchResStep(0), c.answer) << int(c.from);
        EXPECT_EQ(l->resStepNo, c.to) << int(c.from);
    }
}

TEST_F(MatchLoad, TheLastStepAnswersTheEntranceOrTheMatch) {
    for (u8 entrance : {u8(0), u8(1)}) {
        mstLoadStateResetForTest();
        mstLoadState()->loadStepNo = 5;
        mstSetup()->entranceOn = entrance;
        EXPECT_EQ(mstLoadStep(), entrance ? 2 : 1);
    }
}

// The immediate set-up loads both sides and runs the two-pass build of the
// 22 players one player a call; the squads
// are built only in the flows that have not built them before.
TEST_F(MatchLoad, TheImmediateSetUpLoadsTheSidesAndRunsTwoPassesOfTwentyTwo) {
    constexpr u16 kMarker = 0xBEEF;
    struct {
        s32 flow;
        bool squads;
    } cases[] = {{FLOW_MAIN_MENU, true}, {FLOW_ONLINE_A, true}, {FLOW_ONLINE_B, true}, {FLOW_MATCH_PREP, false}};
    for (auto c : cases) {
        mstLoadStateResetForTest();
        flowSetMode(0, c.flow);
        mstSetup()->teamId[0] = 68;
        mstSetup()->teamId[1] = 69;
        mchSquadIds()->ids[1][0] = kMarker;
        MstLoadState* l = mstLoadState();
        EXPECT_EQ(mstAppearanceSetUpNow(), 0);
        EXPECT_EQ(mtdSideTeamId(0), 68);
        EXPECT_EQ(mtdSideTeamId(1), 69);
        EXPECT_EQ(mchSquadIds()->ids[1][0] != kMarker, c.squads) << c.flow;
        EXPECT_EQ(l->appearancePass, 0);
        EXPECT_EQ(l->appearanceRunning, 1);
        int calls = 0;   // one player a call, two passes
        do ++calls;
        while (calls < 100 && !mstAppearanceSetUpNow());
        EXPECT_EQ(calls, 2 * 22) << c.flow;
        EXPECT_EQ(l->appearanceRunning, 0);
        EXPECT_EQ(l->setUpNowStepNo, 0) << "a second screen starts the set-up afresh";
    }
    flowSetMode(0, 0);
}

}  // namespace

namespace {

// A user on a side whose ready flag (the record's level flag) is 0 makes the
// human-user flag and marks the formation check; in game mode 13 only a user
// whose side or flag moved since the snapshot marks it.
TEST_F(MatchLoad, TheHumanUserAndTheFormationCheckReadTheReadyFlag) {
    struct {
        s8 side;
        s8 flag;
        int human;
    } cases[] = {{-1, 0, 1}, {2, 0, 1}, {-2, 1, 0}, {3, 0, 0}, {0, 0, 0}, {10, 0, 0}, {-4, 0, 0}};
    for (auto c : cases) {
        cselForget();
        for (int u = 0; u < kCselUsers; ++u) cselUser(u)->side = 0;
        cselUser(3)->side = c.side;
        cselUser(3)->levelFlag = c.flag;
        mstLoadStateResetForTest();
        mstHumanUserSet();
        EXPECT_EQ(mstHumanUserGet(), c.human) << int(c.side) << " " << int(c.flag);
        mstFormationCheckMark();
        EXPECT_EQ(mstFormationCheckPending(), c.human);
        EXPECT_EQ(mstFormationCheckPending(), 0);   // the mark is used up
    }
    gwbSetGameMode(GAME_MODE_CAREER);
    cselUser(3)->side = -2;
    cselUser(3)->levelFlag = 0;
    mstFormationSnapshot();
    mstFormationCheckMark();
    EXPECT_EQ(mstFormationCheckPending(), 0);
    cselUser(3)->side = -1;
    mstFormationCheckMark();
    EXPECT_EQ(mstFormationCheckPending(), 1);
    cselForget();
}

}  // namespace
