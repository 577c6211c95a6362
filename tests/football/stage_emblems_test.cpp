// The stage emblems: attached from the stage's teams, copied into keyed
// textures, looked up by team, released and freed; and the set left unused.
#include "support/emblem_rig.h"

#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/competition_record.h"
#include "competition/mode_blocks.h"
#include "console/memory.h"
#include "runtime/overlay.h"
#include "football/stage_emblems.h"
#include "gfx2d/texture_handle.h"
#include "menu/emblem_cache.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <cstring>
#include <vector>

// In the match image slots' test files.
void slotsTestLayCareer(u8 event, const u16* teams, u32 count);
void slotsTestInstallStockClubs();

namespace {

// Block A at its place in area 5 with one stage of the given clubs as the
// current one, its current event of the given kind class (0 or 1).
void layCareer(u8 kindFlag, const u16* teams, u32 count) { slotsTestLayCareer(kindFlag == 1 ? 2 : 0, teams, count); }

struct StageEmblems : emblemrig::Rig {
    void SetUp() override {
        Rig::SetUp();
        if (HasFatalFailure()) return;
        slotsTestInstallStockClubs();
        gwbSetGameMode(GAME_MODE_CAREER);
        mstSetup()->entranceOn = 1;
        layCareer(0, nullptr, 0);
    }
    static u32 key(u32 i) { return kStageEmblemKey + i; }
};

// 24 clubs, club 70 standing in entries 3 and 15.
TEST_F(StageEmblems, TwentyEntriesBecomeKeyedTexturesAndGoAgain) {
    std::vector<u16> teams;
    for (u16 t = 0; t < 24; ++t) teams.push_back(u16(67 + t));
    teams[15] = 70;
    layCareer(0, teams.data(), u32(teams.size()));

    mtdCompEmblemSetCreate();
    mtdCompEmblemSetFill();
    EXPECT_EQ(mnTeamImgCacheCount(), 19);   // one emblem shared by the two entries of club 70
    EXPECT_EQ(mtdCompEmblemByTeam(70), nullptr);   // attached, not yet copied
    EXPECT_EQ(mtdCompEmblemSetRegister(), 0);      // the last detach leaves no reference
    EXPECT_EQ(mnTeamImgCacheCount(), 0);
    for (u32 i = 0; i < 20; ++i) EXPECT_NE(txhFind(key(i)), nullptr) << i;
    EXPECT_EQ(txhFind(key(20)), nullptr);
    EXPECT_EQ(mtdCompEmblemByTeam(70), txhFind(key(15)));
    EXPECT_EQ(mtdCompEmblemByTeam(71), txhFind(key(4)));
    EXPECT_EQ(mtdCompEmblemByTeam(90), nullptr);   // entry 23 was never filled

    // Keys that hold a texture are not filled again.
    mtdCompEmblemSetFill();
    EXPECT_EQ(mnTeamImgCacheCount(), 0);

    mtdCompEmblemSetRelease();
    for (u32 i = 0; i < 20; ++i) EXPECT_EQ(txhFind(key(i)), nullptr) << i;
    EXPECT_EQ(mtdCompEmblemByTeam(70), nullptr);
    mtdCompEmblemSetFree();
    mtdCompEmblemSetFree();   // nothing kept: nothing to do
}

TEST_F(StageEmblems, UnusedWithoutTheFlagOrForAnEventKind) {
    const u16 teams[2] = {67, 68};
    layCareer(0, teams, 2);
    struct { u8 stageEmblem, mode, flagA, flagB; int result; } cases[] = {
        {0, GAME_MODE_CAREER, 0, 0, 0},
        {1, GAME_MODE_CAREER, 1, 0, 1},
        {1, GAME_MODE_EXHIBITION, 0, 255, 255},   // outside career mode block B decides
    };
    for (auto c : cases) {
        mstSetup()->entranceOn = c.stageEmblem;
        gwbSetGameMode(c.mode);
        layCareer(c.flagA, teams, 2);   // block B is absent: its flag is 255 outside its modes
        mtdCompEmblemSetCreate();
        mtdCompEmblemSetFill();
        EXPECT_EQ(mnTeamImgCacheCount(), 0);
        EXPECT_EQ(mtdCompEmblemSetRegister(), c.result);
        EXPECT_EQ(txhFind(key(0)), nullptr);
        EXPECT_EQ(mtdCompEmblemByTeam(67), nullptr);
        mtdCompEmblemSetFree();
    }
}

}  // namespace
