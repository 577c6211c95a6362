// The team tables of language data file 1, a side loaded from them with its
// key players, the preparation passes' conditions, the line-up records and
// the home/away exchange.
#include "match/match_rig.h"

#include "console/codemap.h"
#include "console/log.h"
#include "database_writer.h"
#include "football/formation_resources.h"
#include "football/formations.h"
#include "football/lineups.h"
#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "football/side_swap.h"
#include "football/user_data.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/squad_management.h"
#include "net/online.h"
#include "runtime/flow_state.h"
#include "runtime/settings.h"
#include "screens/setup/match_start.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class TeamData : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(3));
    }
    void TearDown() override { matchrig::halt(); }
};

// A formation table written field by field: codes of slots 1-10 from `first`
// on, x 10 + slot, y 20 + slot, values A 0, values B 1.
std::vector<u8> table(u8 first) {
    std::vector<u8> t(kFormationTableSize, 0);
    for (u32 s = 0; s < 10; ++s) {
        t[s] = u8(first + s);
        t[10 + s] = u8(10 + s);
        t[20 + s] = u8(20 + s);
    }
    for (u32 s = 0; s < 11; ++s) t[41 + s] = 1;
    return t;
}

void put(std::vector<u8>& sub, u32 record, const std::vector<u8>& r) {
    if (sub.size() < (record + 1) * r.size()) sub.resize((record + 1) * r.size(), 0);
    std::memcpy(&sub[record * r.size()], r.data(), r.size());
}

// A language data file as the loader hands it over: in console memory.
int expand(const std::vector<u8>& file) {
    u8* block = static_cast<u8*>(memAlloc(1, u32(file.size())));
    std::memcpy(block, file.data(), file.size());
    const int ok = dbLangDataExpand(block, u32(file.size()), dbLangFirstSubBlock(kTableFile), 11);
    memFree(block);
    return ok;
}

TEST_F(TeamData, LanguageFileOneFillsEachRunOfTheTables) {
    std::vector<std::vector<u8>> subs(11);   // sub-blocks 7-17
    put(subs[0], 12, {1, 2, 3, 4, 5, 6});    // role slots of team 12
    put(subs[6], 8, table(1));               // formation tables: teams 8, 9, 12, then 250 (242 + 8)
    put(subs[6], 9, table(2));
    put(subs[6], 12, table(3));
    put(subs[6], 202 + 8, table(4));
    put(subs[2], 3, table(5));               // team 205 in the 202-241 run
    std::vector<u8> tactics(kTacticsRecordSize, 0);
    tactics[12] = 77;
    put(subs[7], 12, tactics);
    tactics[12] = 88;
    put(subs[8], 8, tactics);                // team 210
    std::vector<u8> file = dbw::langDataFile(subs, false);
    mtdTeamTablesSetDestinations();
    ASSERT_EQ(expand(file), 1);

    // team 8: its fixed formation 1, its language table for 0 and 2; team 9 reads its table for 1
    EXPECT_EQ(mtdFormationSlotCode(8, 1, 0), 1);
    EXPECT_EQ(mtdFormationSlotCode(8, 1, 2), 1);
    EXPECT_EQ(mtdFormationSlotCode(8, 1, 1), 7);
    EXPECT_EQ(mtdFormationSlotCode(8, 2, 1), 1);
    EXPECT_EQ(mtdFormationSlotX(8, 1, 1), 10);
    EXPECT_EQ(mtdFormationSlotA(8, 3, 1), 17);
    EXPECT_EQ(mtdFormationSlotCode(9, 1, 1), 2);
    EXPECT_EQ(mtdFormationSlotCode(8, 0, 0), 0);
    EXPECT_EQ(mtdFormationSlotX(8, 0, 0), 2);
    EXPECT_EQ(mtdFormationSlotY(8, 0, 0), 52);
    EXPECT_EQ(mtdFormationSlotY(8, 10, 0), 29);
    EXPECT_EQ(mtdFormationSlotCode(205, 1, 0), 5);
    EXPECT_EQ(mtdFormationSlotCode(250, 1, 0), 4);
    EXPECT_EQ(mtdFormationSlotCode(300, 1, 0), 7);   // no record of its own: the default table
    EXPECT_EQ(mtdTeamTacticsSetting(210, 0), 88);
    EXPECT_EQ(mtdTeamTacticsSetting(300, 1), 2);
    EXPECT_EQ(mtdTeamRoleSlot(220, 0), 8);
    // the default tactics record: no key players, roles 7, shares 0, then 50 50 1
    const u8* d = mtdTeamTacticsRecord(300);
    for (u32 i = 16; i < 22; ++i) EXPECT_EQ(d[i], 0) << i;
    EXPECT_EQ(d[22], 7);
    EXPECT_EQ(d[25], 0);
    EXPECT_EQ(d[28], 50);
    EXPECT_EQ(d[30], 1);
    EXPECT_EQ(d[35], 0);
    EXPECT_EQ(std::memcmp(d, dbw::TeamTables{}.tactics, kTacticsRecordSize), 0);   // the sample disc's defaults

    // a user team reads its base team's tables while that is a national team
    UserTeamRecord* u = dbUserTeamRecord(kUserTeamA);
    ASSERT_NE(u, nullptr);
    u->baseTeam = 12;
    EXPECT_EQ(dbTeamNotInMainTables(kUserTeamA), 0);
    EXPECT_EQ(mtdTeamRoleSlot(kUserTeamA, 2), 3);
    EXPECT_EQ(mtdTeamExtraRoleSlot(kUserTeamA), 6);
    EXPECT_EQ(mtdFormationSlotCode(kUserTeamA, 1, 0), 3);
    EXPECT_EQ(mtdTeamTacticsSetting(kUserTeamA, 0), 77);
    u->baseTeam = 100;
    EXPECT_EQ(dbTeamNotInMainTables(kUserTeamA), 1);
    EXPECT_EQ(mtdTeamRoleSlot(kUserTeamA, 2), 8);
    EXPECT_EQ(mtdFormationSlotCode(kUserTeamA, 1, 0), 7);
    EXPECT_EQ(mtdTeamTacticsSetting(kUserTeamA, 0), 0);

    // a sub-block larger than its table is refused, not written past it
    std::vector<std::vector<u8>> big(11);
    big[2].assign(mtdTeamTableCapacity(kSubFormations202) + 52, 9);
    file = dbw::langDataFile(big, false);
    mtdTeamTablesSetDestinations();
    EXPECT_EQ(expand(file), 0);
    EXPECT_NE(dbLangDataFailedSubBlocks() & (u64(1) << kSubFormations202), 0u);
}

// The tactics records the load reads, writable through the language data
// destinations (registered, with the defaults, by the test).
u8* tacticsOf(TeamId t) { return static_cast<u8*>(dbLangDataSlot(kSubTacticsMain)) + kTacticsRecordSize * t; }

void key(u8* r, u32 k, u16 player, u8 role, u8 share) {
    wrU16(r + 16 + 2 * k, player);
    r[22 + k] = role;
    r[25 + k] = share;
}

TEST_F(TeamData, KeyPlayersAreAdoptedFromOtherTeams) {
    mtdTeamTablesSetDestinations();
    u8* own = tacticsOf(matchrig::kHome);
    key(own, 0, 900, 0, 0);   // three key players who have all left
    key(own, 1, 901, 0, 0);
    key(own, 2, 902, 0, 0);
    own[3] = 0;               // byte 3 keeps a 0; the other levels become 1
    own[5] = 0;
    // home squad players 5, 7, 9 and 11 (squad slots 4, 6, 8, 10) are key players elsewhere
    key(tacticsOf(100), 0, 5, 1, 60);
    key(tacticsOf(101), 0, 7, 2, 50);
    key(tacticsOf(101), 1, 11, 1, 40);   // a second of role 1: passed over
    key(tacticsOf(102), 2, 9, 3, 20);
    key(tacticsOf(103), 0, 5, 4, 30);    // a smaller share of player 5 counts for nothing
    mtdLoadSideTactics(0, matchrig::kHome);
    const u8* t = mtdSideTactics(0)->tactics;
    EXPECT_EQ(rdU16(t + 16), 4);
    EXPECT_EQ(rdU16(t + 18), 6);
    EXPECT_EQ(rdU16(t + 20), 8);
    EXPECT_EQ(t[22], 1);
    EXPECT_EQ(t[23], 2);
    EXPECT_EQ(t[24], 3);
    EXPECT_EQ(t[25], 46);   // 60, 50, 20 scaled to 100
    EXPECT_EQ(t[26], 38);
    EXPECT_EQ(t[27], 15);
    EXPECT_EQ(t[3], 0);
    EXPECT_EQ(t[5], 1);

    // three of 100 each become 33
    own = tacticsOf(matchrig::kHome);
    key(tacticsOf(100), 0, 5, 1, 100);
    key(tacticsOf(101), 0, 7, 2, 100);
    key(tacticsOf(101), 1, 11, 5, 100);
    key(tacticsOf(102), 2, 9, 3, 0);
    mtdLoadSideTactics(0, matchrig::kHome);
    t = mtdSideTactics(0)->tactics;
    EXPECT_EQ(t[25] + t[26] + t[27], 99);
    EXPECT_EQ(t[25], 33);

    // the rest of the load: formations, copies, order and block 0's team values
    const SideTacticsRecord* st = mtdSideTactics(0);
    EXPECT_EQ(st->teamIdLow, u8(matchrig::kHome));
    EXPECT_EQ(std::memcmp(st->curCodes, st->formations[0] + kFbCodes, 11), 0);
    EXPECT_EQ(st->formations[0][80] & 0xf0, 0);
    EXPECT_EQ(frmSlotFlag(st->formations[0], 4), 1);
    EXPECT_EQ(frmSlotFlag(st->formations[1], 4), 0);
    EXPECT_EQ(mtdSideTeam(0)->order[31], 31);
    EXPECT_EQ(frmTacticB(0), 2);
    EXPECT_EQ(mchActor(3)->formationFlag, st->formations[0][kFbPresent + 2]);
}

TEST_F(TeamData, ConditionsFromTheMatchOptionsDrawNothing) {
    u8* o = dbUserDataMatchOptions();
    ASSERT_NE(o, nullptr);
    o[3] = 3;
    o[4] = 1;
    const u32 before = rndGetState(0);
    mtdInitPlayerWork();
    EXPECT_EQ(rndGetState(0), before);
    for (u32 s = 0; s < 32; ++s) {
        EXPECT_EQ(mchPlayer(0, s)->condition, 2);
        EXPECT_EQ(mchPlayer(1, s)->condition, 0);
    }
    EXPECT_EQ(mtdSideTeam(1)->subPlans[6][3], 255);
    o[4] = 9;   // beyond the five conditions: the worst
    mtdInitPlayerWork();
    EXPECT_EQ(mchPlayer(1, 0)->condition, 4);
    o[4] = 0;   // side 1 draws
    mtdInitPlayerWork();
    EXPECT_NE(rndGetState(0), before);
    o[3] = o[4] = 0;
    // the career takes its conditions from its own data, drawing nothing
    gwbSetGameMode(GAME_MODE_CAREER);
    const u32 career = rndGetState(0);
    EXPECT_EQ(mtdSetSideConditions(0), 1);
    mtdInitPlayerWork();
    EXPECT_EQ(rndGetState(0), career);
    gwbSetGameMode(GAME_MODE_EXHIBITION);
}

TEST_F(TeamData, OptionLevels) {
    struct { int set, stored, value; } cases[] = {{9, 5, 4}, {-2, 0, 0}, {1, 2, 1}, {2, 3, 2}};
    for (auto c : cases) {
        mtdSetOptionLevel(c.set);
        EXPECT_EQ(mtdGetOptionLevel(), c.stored) << c.set;
        EXPECT_EQ(mtdOptionLevelValue(), c.value) << c.set;
    }
}

// The default line-up, byte by byte from its table.
TEST_F(TeamData, LineupStoreRecordOfAnInvalidTeam) {
    u8 r[kLineupStoreRecordSize];
    std::memset(r, 0xaa, sizeof r);
    mtdBuildLineupStoreRecord(r, 5000);
    EXPECT_EQ(rdU16(r), kTeamNone);
    EXPECT_EQ(r[2], 0);
    const u8* d = r + 52;
    const u8 codes[11] = {0, 1, 7, 8, 9, 12, 22, 23, 26, 36, 40};
    const u8 places[20] = {9, 41, 9, 63, 11, 19, 11, 85, 18, 52, 26, 26, 26, 78, 34, 52, 43, 38, 43, 66};
    for (u32 f = 0; f < 3; ++f) {
        const u8* b = d + 111 + 82 * f;
        EXPECT_EQ(b[0], 1);
        EXPECT_EQ(std::memcmp(b + 1, places, 20), 0);
        EXPECT_EQ(std::memcmp(b + 21, codes, 11), 0);
        for (u32 s = 0; s < 11; ++s) {
            EXPECT_EQ(b[32 + s], 0);
            EXPECT_EQ(b[43 + s], 1);
            EXPECT_EQ(b[54 + s], 1);
            EXPECT_EQ(b[65 + s], 255);
        }
        EXPECT_EQ(b[80], 0);
        EXPECT_EQ(b[81], 0);
    }
    EXPECT_EQ(d[102], 2);
    EXPECT_EQ(d[105], 0);
    EXPECT_EQ(mtdValidTeamId(350), kTeamNone);
    EXPECT_EQ(mtdValidTeamId(351), 351);
}

TEST_F(TeamData, ApplyingAFormationRecordByKind) {
    u8 rec[kFormationRecordSize];
    mtdBuildFormationRecord(rec, matchrig::kAway);
    u8* b = rec + 6 + kLupBlocks;
    b[kFbPresent + 3] = 0;
    b[kFbMarks + 3] = 7;
    SideTacticsRecord* st = mtdSideTactics(0);
    u8 before[22];
    std::memcpy(before, st->formations[0] + kFbPresent, 22);
    mtdClearLineupChanged();
    ASSERT_EQ(mtdApplyFormationRecord(0, rec, 2), 1);
    EXPECT_EQ(std::memcmp(before, st->formations[0] + kFbPresent, 22), 0);
    EXPECT_EQ(mtdLineupStore(0)->changed, 0);
    ASSERT_EQ(mtdApplyFormationRecord(0, rec, 1), 1);
    EXPECT_EQ(st->formations[0][kFbPresent + 3], 0);
    EXPECT_EQ(st->formations[0][kFbMarks + 3], 7);
    EXPECT_EQ(mtdLineupStore(0)->changed, 1);
    wrU16(rec, kTeamNone);
    EXPECT_EQ(mtdApplyFormationRecord(0, rec, 1), 0);
    EXPECT_EQ(mtdApplyFormationRecord(0, nullptr, 1), 0);
}

TEST_F(TeamData, ImportKeepsThePlannedChangesInsideTheSeven) {
    u8 r[kLineupExchangeSize];
    mtdExportLineup(1, r);
    EXPECT_EQ(r[18], 0);
    EXPECT_EQ(r[4], 255);
    for (u32 i = 0; i < 7; ++i) r[4 + 2 * i] = u8(20 + i), r[5 + 2 * i] = u8(i);
    r[18] = 9;
    u8* c = mtdSubCounters(1);
    c[1] = 3;
    SideTeamRecord* t = mtdSideTeam(1);
    const u8 guard = t->lastByte;
    mtdImportLineup(1, r);
    EXPECT_EQ(c[0], 4);   // 7 - first pending
    EXPECT_EQ(t->subPlans[3][0], 20);
    EXPECT_EQ(t->subPlans[6][0], 23);
    EXPECT_EQ(t->subPlans[6][1], 3);
    EXPECT_EQ(t->lastByte, guard);
    mtdExportLineup(1, r);
    EXPECT_EQ(r[18], 4);
    EXPECT_EQ(r[4], 20);
    EXPECT_EQ(r[4 + 2 * 4], 255);
    // the engine's side values travel with the side of the actor on the ball
    r[0] = 5, r[1] = 6, r[2] = 7, r[3] = 8, r[20] = 9;
    mchSetupActors();
    mchRun()->ballOwner = 14;   // a side-1 actor
    mtdImportLineup(0, r);
    EXPECT_EQ(gmoSideValueB(0), 0);
    EXPECT_EQ(frmRecord(0)->work[3], 9);
    mtdImportLineup(1, r);
    EXPECT_EQ(gmoSideValueB(0), 5);
    EXPECT_EQ(gmoSideValueA(1), 8);
    mtdExportLineup(0, r);
    EXPECT_EQ(r[1], 6);
    EXPECT_EQ(r[20], 9);
}

// The screen's plans go in behind the pending ones, seven entries at most; the
// exchange record carries no minute, so a plan it leaves as it was keeps its
// minute and score, and one it changes waits for the next stoppage.
TEST_F(TeamData, PlansAreAddedDroppedAndKeepTheirMinuteThroughAnImport) {
    u8* c = mtdSubCounters(0);
    SideTeamRecord* t = mtdSideTeam(0);
    c[1] = 2;   // two changes made
    for (u8 i = 0; i < 5; ++i) EXPECT_TRUE(mtdSubPlanAdd(0, u8(12 + i), u8(i + 1), u8(50 + i), MTD_PLAN_LEVEL));
    EXPECT_FALSE(mtdSubPlanAdd(0, 20, 9, 60, MTD_PLAN_ANY));
    EXPECT_EQ(c[0], 5);
    const u8 third[4] = {14, 3, 52, MTD_PLAN_LEVEL};
    EXPECT_EQ(0, std::memcmp(t->subPlans[4], third, 4));
    mtdSubPlanDrop(0, 1);   // the second pending: 13 for 2
    mtdSubPlanDrop(0, 9);   // no such plan
    EXPECT_EQ(c[0], 4);
    EXPECT_EQ(0, std::memcmp(t->subPlans[3], third, 4));
    EXPECT_EQ(t->subPlans[6][0], 255);
    EXPECT_EQ(t->subPlans[6][2], 255);

    u8 r[kLineupExchangeSize];
    mtdExportLineup(0, r);
    EXPECT_EQ(r[18], 4);
    r[4 + 2 * 1] = 19;   // the second pending plan now brings on 19
    mtdImportLineup(0, r);
    const u8 kept[4] = {12, 1, 50, MTD_PLAN_LEVEL}, changed[4] = {19, 3, 255, 255};
    EXPECT_EQ(0, std::memcmp(t->subPlans[2], kept, 4));
    EXPECT_EQ(0, std::memcmp(t->subPlans[3], changed, 4));
}

// A first leg awarded (the work block's forced result) counts 3-0 against
// the side that lost it, whatever the played score.
TEST_F(TeamData, AnAwardedFirstLegCountsThreeNil) {
    dbUserDataMatchOptions()[17] = 1;
    gwbSetGameMode(GAME_MODE_EXHIBITION);
    for (u8 loser : {0, 1}) {
        SCOPED_TRACE(int(loser));
        gmoFlowBegin();
        for (int n = 0; n < 200 && gmoFlowGet(0) < 3; ++n) matchrig::play(1);
        gwbGet()->forcedResult = 1;
        gwbGet()->forcedLoser = loser;
        mtdSwapSides(1);
        // the tie counts by the new sides: the first leg's side 0 is side 1 now
        EXPECT_EQ(mrlFirstLegGoals(1), loser == 0 ? 0 : 3);
        EXPECT_EQ(mrlFirstLegGoals(0), loser == 0 ? 3 : 0);
        gwbGet()->forcedResult = gwbGet()->forcedLoser = 0;
        mtdSwapSides(2);   // back to the start for the next row
    }
}

// The second leg's engine picks both elevens afresh: a substitute of the
// first leg who has since become far better than every starter plays, on
// either side.
TEST_F(TeamData, ASecondLegBringsABetterBenchPlayerIntoEachEleven) {
    dbUserDataMatchOptions()[17] = 1;
    gwbSetGameMode(GAME_MODE_EXHIBITION);
    gmoFlowBegin();
    for (int n = 0; n < 200 && gmoFlowGet(0) < 3; ++n) matchrig::play(1);
    constexpr u8 kSub = matchrig::kSquad - 1;
    auto orderOf = [](int side) {
        const SideTeamRecord* t = mtdSideTeam(side);
        for (int i = 0; i < 32; ++i)
            if (t->order[i] == kSub) return i;
        return -1;
    };
    const TeamId home = mstSetup()->teamId[0];
    for (int side = 0; side < 2; ++side) {
        ASSERT_GE(orderOf(side), 11) << "side " << side;
        PlayerRecord* r = dbPlayerRecord(1 + u32(side) * matchrig::kSquad + kSub, 0);
        ASSERT_NE(r, nullptr);
        for (u32 k = 2; k < 28; ++k) r->abilities.bytes[k] = 127;   // every 7-bit value at its top
    }
    mtdSwapSides(1);
    ASSERT_EQ(mtdSideTeamId(1), home);
    for (int side = 0; side < 2; ++side) EXPECT_LT(orderOf(side), 11) << "side " << side;
}

// The exhibition's two-legged tie through the match start: the first leg
// plain, the next match its second leg after the exchange, whose engine picks
// both elevens (each logged).
TEST_F(TeamData, TheMatchAfterAFirstLegIsItsSecondLeg) {
    dbUserDataMatchOptions()[17] = 1;
    gwbSetGameMode(GAME_MODE_EXHIBITION);
    logCapture(true);
    logClearCaptured();
    mstStartMatchPrepare(1);
    mstMatchStartSides();
    EXPECT_TRUE(logContains("setup: first leg of the two-legged exhibition"));
    EXPECT_FALSE(logContains("lineup: "));
    const TeamId home = mstSetup()->teamId[0], away = mstSetup()->teamId[1];
    mstStartMatchPrepare(1);
    mstMatchStartSides();
    EXPECT_TRUE(logContains("setup: second leg of the two-legged exhibition; the sides change ends"));
    EXPECT_EQ(mstSetup()->teamId[0], away);
    EXPECT_EQ(mstSetup()->teamId[1], home);
    // the side records follow the teams to their new ends
    EXPECT_EQ(mtdSideTeamId(0), away);
    EXPECT_EQ(mtdSideTeamId(1), home);
    EXPECT_EQ(mrlIsSecondLeg(), 1);
    int engine = 0;
    for (const std::string& l : logCaptured())
        engine += l.find("lineup: side ") == 0 && l.find(", engine eleven (squad slots): ") != std::string::npos;
    EXPECT_EQ(engine, 2);
    // the match after the second leg is a first leg again; without option 17 no leg at all
    mstStartMatchPrepare(1);
    EXPECT_EQ(mrlIsSecondLeg(), 0);
    dbUserDataMatchOptions()[17] = 0;
    mstStartMatchPrepare(1);
    mtdResetSwapFlag();
    logCapture(false);
}

// A team against itself: side 1's starters are players side 0 does not field.
TEST_F(TeamData, AMirrorMatchFieldsTwoElevensOfOneSquad) {
    mstSetup()->teamId[1] = mstSetup()->teamId[0];
    mstStartMatchPrepare(1);
    mstMatchStartSides();
    ASSERT_EQ(mtdSideTeamId(0), mtdSideTeamId(1));
    const SideTeamRecord* t0 = mtdSideTeam(0);
    const SideTeamRecord* t1 = mtdSideTeam(1);
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) EXPECT_NE(t1->order[i], t0->order[j]) << i << " " << j;
}

// Two plain exchanges, a kick-off between them, bring each side back.
TEST_F(TeamData, TwoPlainExchangesRestoreTheStart) {
    u8* o = dbUserDataMatchOptions();
    o[17] = 1;
    gwbSetGameMode(GAME_MODE_EXHIBITION);
    auto toKickoff = [] {
        gmoFlowBegin();
        for (int n = 0; n < 200 && gmoFlowGet(0) < 3; ++n) matchrig::play(1);
    };
    toKickoff();
    u8 start[2][kLineupDataSize];
    sqaReadFormationSlots(0, start[0]);
    sqaReadFormationSlots(1, start[1]);
    ASSERT_EQ(mtdSwapFlag(), 0u);
    u8 ctl[kCtlSelBufferSize] = {};
    const s8 sides[8] = {-1, 1, 0, 10, -2, 2, 0, 0};
    for (u32 e = 0; e < 8; ++e) ctl[e * kCtlSelEntrySize + 1] = u8(sides[e]), ctl[e * kCtlSelEntrySize] = u8(e);
    mstCtlSelWrite(ctl);
    mtdSwapSides(2);
    mstCtlSelRead(ctl);
    for (u32 e = 0; e < 8; ++e) {
        EXPECT_EQ(s8(ctl[e * kCtlSelEntrySize + 1]), sides[e] == 10 ? 10 : -sides[e]) << e;   // 0 and 10 stay
        EXPECT_EQ(ctl[e * kCtlSelEntrySize], e);
    }
    EXPECT_EQ(mstSetup()->teamId[0], matchrig::kAway);
    EXPECT_EQ(mtdSwapFlag(), 1u);
    EXPECT_EQ(mrlIsTwoLegTie(), 1);
    toKickoff();
    mtdSwapSides(2);
    EXPECT_EQ(mstSetup()->teamId[0], matchrig::kHome);
    EXPECT_EQ(mtdSwapFlag(), 0u);
    u8 end[kLineupDataSize];
    for (int side = 0; side < 2; ++side) {
        sqaReadFormationSlots(side, end);
        // the automatic line-up after each exchange may choose another order,
        // takers and captain for the day's conditions; the rest comes back
        SCOPED_TRACE(side);
        EXPECT_EQ(std::memcmp(start[side] + 32, end + 32, kLupRoleSlots - 32), 0);
        EXPECT_EQ(std::memcmp(start[side] + kLupBlocks, end + kLupBlocks, kLineupDataSize - kLupBlocks), 0);
        u32 seen = 0;
        for (u32 i = 0; i < 32; ++i) seen |= 1u << end[i];
        EXPECT_EQ(seen, 0xffffffffu);
        bool starter = false;
        for (u32 i = 0; i < 11; ++i) starter = starter || end[i] == end[kLupExtraRole];
        EXPECT_TRUE(starter);
    }
    // the exchange is the exhibition's only, outside the attract cycle and online play
    EXPECT_EQ(mtdSwapAllowed(), 1);
    flowSetMode(0, FLOW_ATTRACT);
    EXPECT_EQ(mtdSwapAllowed(), 0);
    flowSetMode(0, FLOW_MATCH);
    onlSetOnline(1);
    EXPECT_EQ(mtdSwapAllowed(), 0);
    onlSetOnline(0);
    gwbSetGameMode(GAME_MODE_LEAGUE);
    mtdSwapSides(2);
    EXPECT_EQ(mtdSwapFlag(), 0u);
    o[17] = 0;
}

}  // namespace

namespace {

TEST_F(TeamData, TheMatchHandlerNodeSetsTheFrameModeByte) {
    const u32* node = mem::ptr<u32>(mtdNetFlagHandlerNode());
    EXPECT_EQ(node[1], 0u);
    EXPECT_EQ(node[2], 0u);
    mchRun()->frameModeByte = 0;
    codemap::call<int>(node[0]);
    EXPECT_EQ(mchRun()->frameModeByte, 1);
    EXPECT_NE(mtdNetSessionHandlerNode(), mtdNetFlagHandlerNode());
}

}  // namespace

namespace {

// The language texture slot by game mode; a second load while shown loads nothing.
TEST_F(TeamData, FormationScreenResourcesLoadOnce) {
    struct { u8 mode; s32 slot; } cases[] = {{0, 79}, {1, 84}, {2, 77}, {4, 85}, {12, 78}, {13, 80}, {7, 79}};
    for (auto c : cases) {
        gwbSetGameMode(c.mode);
        mtdFormationResLoad(nullptr, 1, 0);
        EXPECT_EQ(mtdFormationResTextureSlot(), c.slot) << int(c.mode);
        gwbSetGameMode(1);
        mtdFormationResLoad(nullptr, 1, 0);
        EXPECT_EQ(mtdFormationResTextureSlot(), c.slot);
        EXPECT_EQ(mtdFormationResShown(), 1);
        mtdFormationResUnload();
        EXPECT_EQ(mtdFormationResShown(), 0);
        EXPECT_EQ(mtdFormationResTextureSlot(), -1);
    }
    mtdFormationResUnload();   // not shown: nothing
    gwbSetGameMode(GAME_MODE_EXHIBITION);
}

}  // namespace
