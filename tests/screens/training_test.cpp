// The training sub-mode stack and its option accessors: levels and their
// return pairs, the refused third level, the empty stack, the free-training
// block, the options that exist only under free training, and the random
// flags the options raise.
#include "football/db_rig.h"
#include "football/database.h"
#include "football/user_data.h"
#include "overlays/game/game_training.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/match_prepare.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/training.h"

#include <cstring>

namespace {

using namespace dbrig;

class Training : public Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        install();
        gwbSetGameMode(GAME_MODE_TRAINING);
        std::memset(mstSubModeStack(), 0, sizeof(SubModeStack));
        for (int n = 0; n <= 8; ++n) mstRandomFlagSet(n, 0);
    }
    void TearDown() override {
        while (mstSubModeStack()->count) mstSubModePop(mstSubModeStack());
        Rig::TearDown();
    }
};

TEST_F(Training, LevelsKeepTheirReturnAndAThirdIsRefused) {
    SubModeStack* s = mstSubModeStack();
    EXPECT_EQ(mstSubModeGet(), kSubModeNone);   // empty in training
    EXPECT_EQ(mstSubModeTop(), 0);
    ASSERT_EQ(mstSubModePushEntry(s, 3, 1), 1);
    ASSERT_EQ(mstSubModePushEntry(s, 2, 3), 1);
    EXPECT_EQ(mstSubModePushEntry(s, 4, 0), 0);
    EXPECT_EQ(s->count, 2);
    EXPECT_EQ(mstSubModeGet(), 2);
    EXPECT_EQ(mstSubModeIs2(), 1);
    EXPECT_EQ(mstSubModeTop(), 3);
    // origin 1: the career league; origins 2-8: back into the hub.
    EXPECT_EQ(s->returnFlow[0], FLOW_LEAGUE_PROG);
    EXPECT_EQ(s->returnGameMode[0], GAME_MODE_CAREER_LEAGUE);
    EXPECT_EQ(s->returnFlow[1], FLOW_SETUP_SUB);
    EXPECT_EQ(s->returnGameMode[1], GAME_MODE_TRAINING);
    // Outside training there is no sub-mode, whatever the stack holds.
    for (u8 mode : {GAME_MODE_EXHIBITION, GAME_MODE_CAREER_LEAGUE, GAME_MODE_CAREER}) {
        gwbSetGameMode(mode);
        EXPECT_EQ(mstSubModeGet(), kSubModeNone) << int(mode);
        EXPECT_EQ(mstSubModeIs2(), 0);
    }
    gwbSetGameMode(GAME_MODE_TRAINING);
    mstSubModePop(s);
    EXPECT_EQ(mstSubModeGet(), 3);
    s->nextKind = 5;
    mstHubRequestStep(s, 4);
    mstSubModePop(s);
    // The last level's pop clears the whole record.
    const SubModeStack zero{};
    EXPECT_EQ(std::memcmp(s, &zero, sizeof zero), 0);
    mstSubModePop(s);
    EXPECT_EQ(s->count, 0);
}

TEST_F(Training, TheFreeTrainingBlockLivesWithItsLevel) {
    mstSubModeStart(kSubModeFreeTraining, 0, 0, 77);
    SubModeStack* s = mstSubModeStack();
    ASSERT_EQ(s->count, 1);
    EXPECT_EQ(s->startWord, 77);
    EXPECT_EQ(s->returnFlow[0], FLOW_MAIN_MENU);
    EXPECT_EQ(s->returnGameMode[0], GAME_MODE_TRAINING);
    const u8* b = mstFreeTrainingBlockGet();
    ASSERT_NE(b, nullptr);
    for (u32 i = 0; i < kFreeTrainingBlockSize; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(mstSetup()->teamId[1], mstSetup()->teamId[0]);
    mstSubModePop(s);
    EXPECT_EQ(mstFreeTrainingBlockGet(), nullptr);
    // Other kinds have no data.
    mstSubModeDataAlloc(4);
    EXPECT_EQ(mstFreeTrainingBlockGet(), nullptr);
}

TEST_F(Training, GameOptionsExistOnlyUnderFreeTraining) {
    u8* g = dbGameOptions();
    ASSERT_NE(g, nullptr);
    g[21] = 7;
    EXPECT_EQ(mstOptStadiumGet(), 0);
    mstOptStadiumSet(3);
    mstOptTimeSet(5);
    EXPECT_EQ(g[21], 7);
    mstSubModePushEntry(mstSubModeStack(), kSubModeFreeTraining, 0);
    EXPECT_EQ(mstOptStadiumGet(), 7);
    mstOptTimeSet(0);   // no time is stored as ten
    EXPECT_EQ(mstOptTimeGet(), 10);
    EXPECT_EQ(g[12] | g[13] << 8, 10);
    mstOptWord1Store(4);
    EXPECT_EQ(gmoOptionWordGet(1), 0);   // the plain setter tells the engine nothing
    mstOptWord1Set(6);
    EXPECT_EQ(mstOptWord1Get(), 6);
    EXPECT_EQ(gmoOptionWordGet(1), 6);
    // With the match running the clock follows the frame mode's logic rate.
    gwbGet()->run.runFlag = 1;
    for (s32 frameMode : {0, 1}) {
        gwbGet()->frameMode = frameMode;
        mstOptTimeSet(10);
        EXPECT_EQ(gmoMatchClock(), frameMode ? 25 : 30);
    }
    gwbGet()->frameMode = 0;
    gwbGet()->run.runFlag = 0;
}

TEST_F(Training, RandomOptionsRaiseExactlyTheirFlags) {
    mstSubModePushEntry(mstSubModeStack(), kSubModeFreeTraining, 0);
    mstRandomFlagSet(1, 1);   // cleared by the apply
    dbGameOptions()[21] = 255;
    reinterpret_cast<u8*>(dbUserDataSettings())[1] = 24;   // the ball byte
    mstApplySubModeOptions();
    EXPECT_EQ(mstRandomMask(), (1u << 0) | (1u << 7));
}

}  // namespace

#include "football/lineups.h"
#include "football/match_team_data.h"
#include "football/teams.h"

namespace {

// Free training with the user's own team on side 0 takes both teams'
// formation records; with any other team the tactics stand as loaded.
TEST_F(Training, UserTeamTrainsWithItsFormationRecords) {
    u8* own = dbTeamFormationRecord(kUserTeamA);
    ASSERT_NE(own, nullptr);
    mtdBuildFormationRecord(own, 68);   // the team it was built from, under its own id
    own[0] = u8(kUserTeamA & 0xff);
    own[1] = u8(kUserTeamA >> 8);
    static constexpr u8 kSettings[4] = {3, 1, 4, 1};
    std::memcpy(own + 6 + kLupSettings, kSettings, 4);
    mstSubModePushEntry(mstSubModeStack(), kSubModeFreeTraining, 0);
    for (TeamId first : {TeamId(68), kUserTeamA}) {
        mstSetup()->teamId[0] = first;
        mstSetup()->teamId[1] = 68;
        mstFreeTrainingSidesSetUp();
        const bool taken = std::memcmp(mtdSideTactics(0)->tactics + 12, kSettings, 4) == 0;
        EXPECT_EQ(taken, first == kUserTeamA) << first;
    }
}

}  // namespace
