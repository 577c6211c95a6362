// The player and side memory's steps: a saved record laid out byte by byte
// and read back field by field, the mending of a restored squad, the ranking
// bits, the substitutes' counters, the status marks, the line-up codes and
// the result bits of the legs.
#include "cmt_rig.h"

#include "commentary/lines_entries.h"
#include "commentary/lines_followups.h"
#include "football/match_rules.h"
#include "commentary/match_info.h"
#include "commentary/memory.h"
#include "commentary/records.h"
#include "football/match_team_data.h"
#include "match/match_players.h"
#include "runtime/game_work.h"

#include <cstring>
#include <vector>

namespace {

void le(std::vector<u8>& b, u32 at, u64 v, u32 n) {
    for (u32 i = 0; i < n; ++i) b[at + i] = u8(v >> (8 * i));
}

class MemorySteps : public ::testing::Test {
protected:
    crig::Rig rig;
    static CommentaryMatchInfo* info() {
        static CommentaryMatchInfo i{};
        return &i;
    }
    void SetUp() override {
        std::memset(info(), 0, sizeof *info());
        for (u32 s = 0; s < 2; ++s) {
            for (u32 k = 0; k < 32; ++k) {
                MatchPlayer* p = mchPlayer(s, k);
                p->playerId = 0;
                p->engineState = p->engineState2 = 0;
                p->word1 = p->word2 = 0;
            }
            std::memset(mtdSideTeam(int(s)), 0, sizeof(SideTeamRecord));
            std::memset(mtdSideTactics(int(s)), 0, sizeof(SideTacticsRecord));
            gwbGet()->run.sideEntryIndex[s] = 0;
        }
    }
    void TearDown() override { SetUp(); }
};

TEST_F(MemorySteps, ARecordLaidOutByteByByteComesBackFieldByField) {
    std::vector<u8> rec(kSavedMemorySize, 0);
    // Entry 2: id, appearances, absent run, last goals ... matchCount, flags.
    le(rec, 2 * 32 + 0, 0x0321, 2);
    le(rec, 2 * 32 + 2, 7, 2);
    le(rec, 2 * 32 + 4, 0xfffe, 2);   // -2
    le(rec, 2 * 32 + 16, 250, 1);     // goalDrought
    le(rec, 2 * 32 + 17, 238, 1);     // lineupCode
    le(rec, 2 * 32 + 20, 5, 4);       // role
    le(rec, 2 * 32 + 28, 0x00800100, 4);
    // The side block, the group rows and the first leg's bits.
    le(rec, 1024 + 0, 3, 4);             // lastResult
    le(rec, 1024 + 12, 0x7fff, 2);       // ruleTarget[0]
    le(rec, 1024 + 32, 0xfb, 1);         // position
    le(rec, 1024 + 40, 0x00020001, 4);   // lastGoals 1, 2
    le(rec, 1024 + 56, 0x11223344, 4);   // resultBits
    le(rec, 1024 + 60, 9, 2);            // flagRun
    le(rec, 1088 + 12, 0x00aa, 2);       // group row 1's team
    le(rec, 1088 + 12 + 8, 6, 4);        // its decisive code
    le(rec, 1136, 0x40000002, 4);
    mchPlayer(0, 0)->playerId = 0x0321;   // he is still in the squad
    ASSERT_EQ(cmtMemoryRestoreFrom(info(), 0, rec.data(), u32(rec.size())), 1);
    const CmiPlayerMemo& m = info()->players[0][2];
    EXPECT_EQ(m.playerId, 0x0321);
    EXPECT_EQ(m.appearances, 7);
    EXPECT_EQ(m.absentRun, -2);
    EXPECT_EQ(m.goalDrought, 250);
    EXPECT_EQ(m.role, 5);
    EXPECT_EQ(m.flags & 0x00800100u, 0x00800100u);
    const CmiSideInfo& s = info()->side[0];
    EXPECT_EQ(s.lastResult, 3);
    EXPECT_EQ(s.ruleTarget[0], 0x7fff);
    EXPECT_EQ(s.position, 0xfb);
    EXPECT_EQ(s.lastGoals[0], 1);
    EXPECT_EQ(s.lastGoals[1], 2);
    EXPECT_EQ(u32(s.resultBits), 0x11223344u);
    EXPECT_EQ(s.flagRun, 9);
    EXPECT_EQ(info()->group[1].teamId, 0xaa);
    EXPECT_EQ(info()->group[1].decisiveCode, 6);
    EXPECT_EQ(info()->firstLegBits[0], 0x40000002);
    // Written back, the side block and the groups are the bytes they came from.
    std::vector<u8> out(kSavedMemorySize, 0);
    cmtWriteSavedSide(out.data(), info()->side[0], info()->firstLegBits[0]);
    cmtWriteSavedGroups(out.data(), info()->group);
    EXPECT_TRUE(std::equal(rec.begin() + 1024, rec.end(), out.begin() + 1024));
    // A record shorter than its size is refused.
    EXPECT_EQ(cmtMemoryRestoreFrom(info(), 0, rec.data(), kSavedMemorySize - 1), 0);
    EXPECT_EQ(cmtMemoryRestoreFrom(info(), 2, rec.data(), kSavedMemorySize), 0);
}

TEST_F(MemorySteps, ARestoredSquadDropsLeaversAndGivesNewPlayersFreeEntries) {
    info()->round = 3;
    CmiPlayerMemo* e = info()->players[1];
    e[0].playerId = 10;   // stays
    e[0].appearances = 4;
    e[1].playerId = 11;   // has left
    e[2].playerId = 12;   // stays
    mchPlayer(1, 0)->playerId = 12;
    mchPlayer(1, 1)->playerId = 10;
    mchPlayer(1, 2)->playerId = 20;   // two newcomers
    mchPlayer(1, 3)->playerId = 21;
    mchPlayer(0, 5)->playerId = 30;   // the other side is fresh
    info()->players[0][0].playerId = 99;
    cmiMemoRestore(info(), 1);
    EXPECT_EQ(e[0].playerId, 10);
    EXPECT_EQ(e[0].appearances, 4);
    EXPECT_EQ(e[1].playerId, 20);   // the first free entry
    EXPECT_EQ(e[3].playerId, 21);
    EXPECT_EQ(e[2].playerId, 12);
    for (u32 i : {1u, 3u}) {
        EXPECT_EQ(e[i].lineupCode, 238);
        EXPECT_EQ(e[i].goalDrought, 255);
        EXPECT_EQ(e[i].lastGoals, 0);
        EXPECT_NE(e[i].flags & 1u << 24, 0u);   // joined during the competition
    }
    EXPECT_EQ(info()->players[0][0].playerId, 0);
    EXPECT_EQ(info()->players[0][5].playerId, 30);
    EXPECT_EQ(info()->players[0][5].flags & 1u << 24, 0u);
}

TEST_F(MemorySteps, RankingPlacesGiveTheirBits) {
    const struct {
        u32 first, second, bits;
    } cases[] = {{3, 0, 1u << 19}, {7, 0, 1u << 22}, {11, 0, 0}, {0, 1, 1u << 10}, {0, 5, 1u << 14},
                 {0, 6, 1u << 15}, {1, 10, 1u << 17 | 1u << 15}, {0, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(cmiRankingBits(c.first, c.second), c.bits) << c.first << " " << c.second;
}

TEST_F(MemorySteps, ASubstituteWhoNeverCameOnAndAnAbsentPlayer) {
    for (u32 k = 0; k < 3; ++k) mchPlayer(0, k)->playerId = u16(40 + k);
    cmiMemoCreate(info());
    CmiPlayerMemo* e = info()->players[0];
    e[1].role = 3;
    e[1].scoringRun = 4;
    e[1].goalDrought = 2;
    e[2].role = 4;
    e[2].absentRun = 6;
    LeadTracker lead{};
    cmiMemoMatchEnd(info(), &lead, 0);
    EXPECT_EQ(e[1].role, 3);
    EXPECT_EQ(e[1].scoringRun, 0);
    EXPECT_EQ(e[1].goalDrought, 255);
    EXPECT_EQ(e[1].appearances, 0);
    EXPECT_EQ(e[2].absentRun, 7);
}

TEST_F(MemorySteps, TheMatchEndMarksWhoPlayedHurtOrBookedAndCarriesLastMatchsMarks) {
    constexpr u32 k29 = 1u << 29, k30 = 1u << 30, k31 = 1u << 31;
    const struct {
        u16 played;
        u8 hurt;
        u16 booked;
        u32 before, after;
    } cases[] = {
        {1, 1, 0, 0, k30},             // hurt
        {1, 0, 2, 0, k29},             // booked twice
        {1, 1, 1, 0, k29 | k30},       // both
        {0, 1, 1, 0, 0},               // never took part
        {1, 0, 0, k30, k31},           // last match's mark is carried
        {1, 1, 1, k29, k31},           // and holds back this match's
        {1, 0, 1, k31, k31},           // an older carried mark does too
        {1, 0, 0, k31 | 0x40, k31},    // other flags: bit 6 is a goal bit, cleared
    };
    u32 k = 0;
    for (const auto& c : cases) {
        MatchPlayer* p = mchPlayer(0, k);
        p->playerId = u16(100 + k);
        p->word1 = c.played;
        p->engineState2 = c.hurt;
        p->word2 = c.booked;
        ++k;
    }
    cmiMemoCreate(info());
    for (u32 i = 0; i < k; ++i) {
        info()->players[0][i].flags = cases[i].before;
        info()->players[0][i].role = 2;
    }
    LeadTracker lead{};
    cmiMemoMatchEnd(info(), &lead, 0);
    // (bits 7 and 8 are the statistics', bit 23 the database's)
    for (u32 i = 0; i < k; ++i) EXPECT_EQ(info()->players[0][i].flags & ~(1u << 23 | 3u << 7), cases[i].after) << i;
}

TEST_F(MemorySteps, ARestoreClearsTheCarriedMarkOfAPlayerWhoseStatusIsClear) {
    CmiPlayerMemo* e = info()->players[0];
    for (u32 k = 0; k < 3; ++k) {
        mchPlayer(0, k)->playerId = u16(50 + k);
        e[k].playerId = u16(50 + k);
        e[k].flags = 1u << 31 | 1u << 30;
    }
    mchPlayer(0, 0)->engineState = 2;
    mchPlayer(0, 1)->engineState = 3;
    mchPlayer(0, 2)->engineState = 1;   // value 2 not set
    cmiMemoRestore(info(), 0);
    EXPECT_EQ(e[0].flags & 3u << 30, 1u << 30);
    EXPECT_EQ(e[1].flags & 3u << 30, 1u << 30);
    EXPECT_EQ(e[2].flags & 3u << 30, 3u << 30);
}

TEST_F(MemorySteps, LineUpCodesComeFromTheFormationOrTheSubstitutionRecords) {
    SideTeamRecord* team = mtdSideTeam(1);
    SideTacticsRecord* tactics = mtdSideTactics(1);
    for (u32 i = 0; i < 32; ++i) team->order[i] = u8(31 - i);   // slot 31 first
    tactics->curFormation = 2;
    tactics->formations[2][kFbCodes + 0] = 0;    // keeper at position 0 (slot 31)
    tactics->formations[2][kFbCodes + 4] = 17;   // position 4 holds slot 27
    tactics->formations[1][kFbCodes + 4] = 33;   // not the current formation
    // Records: on-slot, off-slot, -, code. Only the side's first two count.
    const u8 plans[3][4] = {{20, 27, 255, 9}, {21, 27, 255, 12}, {22, 26, 255, 14}};
    for (u32 i = 0; i < 3; ++i) std::memcpy(team->subPlans[i], plans[i], 4);
    gwbGet()->run.sideEntryIndex[1] = 2;
    const struct {
        u8 slot;
        s32 role;
        u8 code;
    } cases[] = {
        {31, 2, 0},     // a starter: his position's code
        {27, 2, 17},
        {27, 5, 12},    // taken off: the last record naming him
        {20, 6, 9},     // came on
        {21, 6, 12},
        {22, 6, 238},   // his record lies beyond the side's entries
        {26, 5, 238},
        {10, 2, 238},   // a starter at no position of the eleven
        {27, 3, 238},   // a substitute who stayed on the bench
        {27, 4, 238},
    };
    for (const auto& c : cases) EXPECT_EQ(cmiLineupCode(1, c.slot, c.role, 238), c.code) << int(c.slot) << " " << c.role;
    // The match end gives it: a starter whose off-minute is not the end's was taken off.
    mchPlayer(1, 27)->playerId = 227;
    cmiMemoCreate(info());
    info()->players[1][27].role = 2;
    LeadTracker lead{};
    cmiMemoMatchEnd(info(), &lead, 1);
    EXPECT_EQ(info()->players[1][27].role, 5);
    EXPECT_EQ(info()->players[1][27].lineupCode, 12);
}

TEST_F(MemorySteps, ALevelFirstLegWritesItsOwnBitsAndASecondLegNone) {
    LeadTracker lead{};
    lead.aggCode[0] = lead.aggCode[1] = 13;
    info()->side[0].resultBits = 0x77;
    info()->kind = 11;
    cmiComputeResultBits(info(), &lead, nullptr, 0);
    EXPECT_EQ(info()->side[0].resultBits, 0x77);
    EXPECT_EQ(u32(info()->firstLegBits[0]), 0x1000u | 0x8000u);
    info()->kind = 12;
    info()->firstLegBits[0] = 5;
    EXPECT_EQ(cmiComputeResultBits(info(), &lead, nullptr, 0), 0);
    EXPECT_EQ(info()->firstLegBits[0], 5);
    EXPECT_EQ(info()->side[0].resultBits, 0x77);
    // Ahead by a wide margin in a league match, side 1.
    info()->kind = 6;
    lead.aggCode[1] = 19;
    cmiComputeResultBits(info(), &lead, nullptr, 1);
    EXPECT_EQ(u32(info()->side[1].resultBits) & 0x801u, 0x801u);
}

TEST_F(MemorySteps, TheSquadRolesFollowTheSquadSize) {
    mrlSetByte3(16);
    cmiMarkSquadRoles(info());
    for (u32 side = 0; side < 2; ++side) {
        const CmiPlayerMemo* e = info()->players[side];
        EXPECT_EQ(e[0].role, 2);
        EXPECT_EQ(e[10].role, 2);
        EXPECT_EQ(e[11].role, 3);
        EXPECT_EQ(e[15].role, 3);
        EXPECT_EQ(e[16].role, 4);
        EXPECT_EQ(e[31].role, 4);
    }
    mrlSetByte3(0);
}

TEST_F(MemorySteps, TheGroupsRankCodesFollowTheRatings) {
    const struct {
        u32 rating[4], n;
        s32 codes[4];
    } cases[] = {
        {{300, 320, 340, 360}, 4, {4, 3, 3, 2}},
        {{350, 350, 300, 300}, 4, {2, 2, 3, 3}},   // equal ratings are not above
        {{401, 402, 403, 404}, 4, {5, 5, 5, 5}},
        {{401, 402, 400, 404}, 4, {3, 3, 4, 2}},   // one at 400 is not above it
        {{500, 450, 0, 0}, 2, {2, 3, 0, 0}},       // a short group is never all strong
    };
    for (const auto& c : cases) {
        s32 out[4] = {};
        cmiGroupRankCodes(c.rating, c.n, out);
        for (u32 j = 0; j < 4; ++j) EXPECT_EQ(out[j], c.codes[j]) << c.rating[0] << " " << j;
    }
}

TEST_F(MemorySteps, TheStartsBuildStepsReadTheRulesAndTheKeptGroupTable) {
    mrlStartSlotRules();
    mrlInitSlot(1, 3, 2);   // active
    mrlSetSlotFlagA(1, 3, 1);
    mrlSetSlotValuesA(1, 3, 2, 5);
    mrlSetSideFieldA(0, 2);
    mrlRecord()[2] |= 7;   // side 1's field 7 has no value of its own: side 0's
    // A second-round group match in a stage that follows an earlier one: the
    // outlook and the decisive codes come from the memory's group rows.
    info()->kind = kMatchGroup;
    info()->round = 1;
    info()->competition = 9;
    info()->koRound = 1;
    info()->teamId[0] = 70;
    info()->teamId[1] = 71;
    const s32 ranks[4] = {3, 2, 5, 4};
    for (u32 j = 0; j < 4; ++j) {
        info()->group[j].teamId = u16(70 + j);
        info()->group[j].rankCode = ranks[j];
        info()->group[j].decisiveCode = 9;
    }
    cmiBuildPlayers(info());
    const CmiSideInfo* s = info()->side;
    EXPECT_EQ(s[0].ruleTarget[0], kRuleUnset);
    EXPECT_EQ(s[0].ruleTarget[1], kRuleUnset);
    EXPECT_EQ(s[1].ruleTarget[1], 2);   // the own target
    EXPECT_EQ(s[1].ruleTarget[0], 5);   // the opposing one
    EXPECT_EQ(s[0].ruleValue, 4);
    EXPECT_EQ(s[1].ruleValue, 4);
    EXPECT_EQ(s[0].groupOutlook, 3);
    EXPECT_EQ(s[1].groupOutlook, 2);
    EXPECT_EQ(s[0].decisiveCode, 4);
    EXPECT_EQ(s[1].decisiveCode, 3);
    EXPECT_EQ(info()->group[2].decisiveCode, 9);   // not playing
    // Outside a ranked stage: no places, the previous round's result 4, outlook 1.
    info()->kind = kMatchFriendly;
    info()->round = 255;
    info()->side[0].prevPosition = 3;
    cmiBuildPlayers(info());
    EXPECT_EQ(s[0].position, 128);
    EXPECT_EQ(s[0].prevPosition, 128);
    EXPECT_EQ(u8(s[0].samePosition), 128);
    EXPECT_EQ(info()->prevRoundResult[1], 4);
    EXPECT_EQ(s[1].groupOutlook, 1);
    EXPECT_NE(s[0].strengthClass, 0);   // no competition mode: always rated
    mrlReset();
}

}  // namespace
