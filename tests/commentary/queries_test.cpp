// Match-state queries over hand-set actors, players and run-state bytes: the
// absent values, the zone leaders, the history searches and the side tables.
#include "cmt_rig.h"

#include "commentary/queries.h"
#include "commentary/records.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"
#include "runtime/game_work.h"

namespace {

class Queries : public ::testing::Test {
protected:
    crig::Rig rig;
    MatchRunState& run = gwbGet()->run;
    void TearDown() override {
        std::memset(&run, 0, sizeof run);
        std::memset(gmoMatchState(), 0, sizeof(GmoMatchStateRecord));
    }
};

TEST_F(Queries, ZoneLeadersAndTheirTies) {
    // counts[row][lane]; only lane 0 is used, the others stay 0.
    auto table = [](std::initializer_list<s32> rows) {
        std::array<s32, 48> t{};
        u32 r = 0;
        for (s32 v : rows) t[6 * r++] = v;
        return t;
    };
    struct { std::array<s32, 48> t; u32 want; } thirds[] = {
        {table({3, 0, 0, 3, 0, 0, 0, 0}), 6},   // back and middle equal: back
        {table({0, 0, 0, 2, 0, 0, 2, 0}), 7},   // middle and front equal, both above back: middle
        {table({0, 0, 0, 0, 0, 0, 1, 0}), 5},
        {table({0, 0, 3, 0, 0, 0, 0, 0}), 6},   // row 2 / 3 goes twice to the back
        {table({0, 0, 0, 0, 0, 3, 0, 0}), 5},   // row 5 / 3 twice to the front
        {table({0, 0, 2, 0, 0, 0, 0, 0}), 6},   // 2 / 3 is 0 everywhere: all level
    };
    for (auto& c : thirds) EXPECT_EQ(cmqThirdLeaderOf(c.t.data()), c.want);
    struct { std::array<s32, 6> lanes; u32 want; } lanes[] = {
        {{1, 0, 0, 1, 0, 0}, 4}, {{0, 0, 1, 0, 1, 0}, 7}, {{0, 0, 0, 0, 0, 2}, 3}, {{0, 0, 0, 0, 0, 0}, 4},
    };
    for (auto& c : lanes) {
        std::array<s32, 48> v{};
        for (u32 l = 0; l < 6; ++l) v[42 + l] = c.lanes[l];
        v[0] = 100;   // rows before the last do not count
        EXPECT_EQ(cmqLaneLeaderOf(v.data()), c.want);
    }
}

TEST_F(Queries, PresentationHistorySearchesFindRunsOfSubjects) {
    u8* h = gmoPresentationState()->history[0];
    std::memset(h, 0, kGmoHistoryEntries * 64);
    const u8* out = nullptr;
    // The first subject 0 is a repeat of the start value: nothing found.
    EXPECT_EQ(cmqFindPresentationEntry(&out, 0), 0);
    EXPECT_EQ(out, h + 4);
    const u8 subjects[] = {5, 5, 7, 255, 9};
    for (u32 i = 0; i < 5; ++i) h[64 * i + 8] = subjects[i];
    EXPECT_EQ(cmqFindPresentationEntry(&out, 0), 1);
    EXPECT_EQ(out, h + 4);
    EXPECT_EQ(cmqFindPresentationEntry(&out, 1), 1);
    EXPECT_EQ(out, h + 2 * 64 + 4);
    EXPECT_EQ(cmqFindPresentationEntry(&out, 2), 1);   // 255 counts here
    EXPECT_EQ(out, h + 3 * 64 + 4);
    // The caller's copies skip 255.
    std::array<u8, 640> copies{};
    for (u32 i = 0; i < 5; ++i) copies[64 * i + 4] = subjects[i];
    EXPECT_EQ(cmqFindSubjectEntry(copies.data(), &out, 2), 1);
    EXPECT_EQ(out, copies.data() + 4 * 64);
    EXPECT_EQ(cmqFindSubjectEntry(copies.data(), &out, 5), 0);
    EXPECT_EQ(out, nullptr);
    copies[4] = 255;   // a first subject of 255 ends the walk at once
    EXPECT_EQ(cmqFindSubjectEntry(copies.data(), &out, 0), 0);
}

TEST_F(Queries, EventActorsAndTheOpposingLead) {
    u8 a = 0;
    EXPECT_EQ(cmqGetEventActor(&a, 1), 3);   // a 0 byte becomes 3
    EXPECT_EQ(a, 3);
    gmoMatchState()->eventActor[1] = 14;
    EXPECT_EQ(cmqGetEventActor(&a, 2), 14);
    run.markedActor3 = 255;
    EXPECT_EQ(cmqGetEventActor(&a, 10), 3);
    run.markedActor2 = 8;
    EXPECT_EQ(cmqGetEventActor(&a, 9), 8);
    EXPECT_EQ(cmqGetMarkedActor(&a), 0);
    EXPECT_EQ(a, 8);   // nothing written
    s32 cls = 77;
    EXPECT_EQ(cmqGetEventClass(&cls), 0);   // the stand-in's kind is none of the classes
    EXPECT_EQ(cls, 77);
    // Side 0's actor: the opposing side 1 leads with 15, or 16 while 15 is down.
    mchActor(4)->side = 0;
    run.sideLeadActors[1][0] = 15;
    run.sideLeadActors[1][1] = 16;
    EXPECT_EQ(cmqGetOpposingLeadActor(&a, 4), 1);
    EXPECT_EQ(a, 15);
    mchActor(15)->actionState = 17;
    cmqGetOpposingLeadActor(&a, 4);
    EXPECT_EQ(a, 16);
    mchActor(15)->actionState = 0;
}

TEST_F(Queries, PlayerRowsAndTheirAbsentValues) {
    MatchPlayer* p = mchPlayer(1, 4);
    ASSERT_NE(p, nullptr);
    p->abilities.bytes[33] = 0x80 | 7;
    u8 cls = 0;
    EXPECT_EQ(cmqGetPlayerAbility33Class(&cls, 1, 4), 1);
    EXPECT_EQ(cls, 4);
    EXPECT_EQ(cmqGetPlayerAbility33Class(&cls, 2, 4), 0);
    EXPECT_EQ(cls, 1);
    u32 n = 9;
    EXPECT_EQ(cmqGetPlayerCountA(&n, 0, 32), 0);
    EXPECT_EQ(n, 0u);
    mchActor(5)->team = 1;
    mchActor(5)->slot = 4;
    p->staminaFull = 1000;
    p->reserveLevel = 1001;   // above the start
    EXPECT_EQ(cmqGetActorReservePercent(5), 0u);
    p->reserveLevel = 333;
    EXPECT_EQ(cmqGetActorReservePercent(5), 33u);
    p->staminaFull = 0;
    EXPECT_EQ(cmqGetActorReservePercent(5), 0u);
    p->baseAbilities.packed = 127u << 2;
    EXPECT_EQ(cmqGetActorSizeValue(5), 275u);
    // Strict queries: the referee and numbers past the line-ups name nobody.
    p->modeFlags = 0x12;
    EXPECT_EQ(cmqGetActorCareerBit4(5), 1);
    EXPECT_EQ(cmqGetActorCareerBit1(5), 1);
    EXPECT_EQ(cmqGetActorCareerBit4(0), 0);
    EXPECT_EQ(cmqGetActorCareerBit4(23), 0);
    const u8* inj = reinterpret_cast<const u8*>(1);
    EXPECT_EQ(cmqGetActorInjuryRecord(&inj, 30), 0);
    EXPECT_EQ(inj, nullptr);
    EXPECT_EQ(cmqGetActorInjuryRecord(&inj, 5), 1);
    EXPECT_EQ(inj, reinterpret_cast<const u8*>(&p->injury));
    s32 level = 5;
    EXPECT_EQ(cmqGetInjuryLevel(&level, nullptr), 0);
    EXPECT_EQ(level, 0);
    // Without a live summary no player is in a line-up.
    s16 goals = 0;
    EXPECT_EQ(cmqGetPlayerGoals(&goals, 1, 4), 1);
    EXPECT_EQ(goals, 255);
    u32 share = 9;
    EXPECT_EQ(cmqGetPlayerShare(&share, 5), 0);
    EXPECT_EQ(share, 0u);
    u32 a = 0, b = 0;
    EXPECT_EQ(cmqGetTeamShares(&a, &b), 1);   // both values 0: even
    EXPECT_EQ(a, 50u);
    EXPECT_EQ(b, 50u);
    p->nameCallSlots[0] = 1234;
    EXPECT_EQ(cmqHasNameCall(5), 1);
    rig.soundSettings()[6] = 1;   // no player calls
    EXPECT_EQ(cmqHasNameCall(5), 0);
    EXPECT_EQ(cmqPlayerHasNameCall(2, 0), 0);
}

TEST_F(Queries, RunStateRowsAndTheSideTables) {
    run.restartFlag = 1;
    EXPECT_EQ(cmqGetRestartState(1), 2);
    EXPECT_EQ(cmqGetRestartState(0), 0);
    run.restartFlag = 0;
    cmtSetSituation(22, 1);
    EXPECT_EQ(cmqGetRestartState(0), 2);
    cmtSetSituation(22, 0);
    run.periodStepsLeft = 100;
    EXPECT_EQ(cmqGetRestartState(0), 0);   // the countdown runs
    run.periodStepsLeft = 0;
    // Whether a side is user-controlled, by control mode, with the engine's answer 0.
    run.sideUserFlags[0] = run.sideUserFlags[1] = 1;
    const int want[7][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 0}, {1, 0}, {0, 0}};
    for (u8 m = 0; m < 7; ++m) {
        run.controlMode = m;
        EXPECT_EQ(cmqIsSideControlled(0), want[m][0]) << int(m);
        EXPECT_EQ(cmqIsSideControlled(1), want[m][1]) << int(m);
    }
    run.sideUserFlags[1] = 0;
    run.controlMode = 3;
    EXPECT_EQ(cmqIsSideControlled(1), 0);
    // Overlay conditions are not asked while a guard holds.
    run.networkPause = 1;
    EXPECT_EQ(cmqMatchCondKH(), 0);
    EXPECT_EQ(cmqPlayerFlag(3), 0);
    // The event side falls back to side 1 when the engine names none.
    u8 side = 9;
    EXPECT_EQ(cmqGetEventSide(&side), 1);
    EXPECT_EQ(side, 1);
    BallState* ball = balGet();
    ball->predX[0] = 5.0f;
    ball->predX[1] = -5.0f;
    EXPECT_EQ(cmqIsBallPathTurning(), 1);
    ball->predX[1] = 0.0f;
    EXPECT_EQ(cmqIsBallPathTurning(), 0);
}

}  // namespace

namespace {

class TeamQueries : public ::testing::Test {
protected:
    crig::Rig rig;
    void SetUp() override {
        for (u32 a = 1; a < 23; ++a) {
            mchActor(a)->team = a < 12 ? 0 : 1;
            mchActor(a)->slot = u8(a < 12 ? a - 1 : a - 12);
        }
    }
    // Team 1's outfield lines from actor 13 on: codes 1-9 backs, 10-28 midfield.
    static void lineUp(u32 backs, u32 mid) {
        mchActor(12)->posCode = 0;
        for (u32 i = 0; i < 10; ++i) mchActor(13 + i)->posCode = i < backs ? 5 : i < backs + mid ? 15 : 35;
    }
};

TEST_F(TeamQueries, ShapesOfTheLineUp) {
    struct { u32 backs, mid; s32 shape; } cases[] = {
        {4, 4, 7}, {2, 4, 1}, {3, 3, 1}, {3, 6, 4}, {4, 2, 5}, {4, 5, 8}, {5, 2, 9}, {5, 4, 11}, {3, 2, 0}, {6, 2, 0},
    };
    for (auto c : cases) {
        lineUp(c.backs, c.mid);
        TeamShape t{};
        EXPECT_EQ(cmtTeamShape(&t, 1), 1);
        EXPECT_EQ(t.shape, c.shape) << c.backs << "-" << c.mid;
        EXPECT_EQ(t.backs, c.backs);
        EXPECT_EQ(t.midfield, c.mid);
        EXPECT_EQ(t.others, 10 - c.backs - c.mid);
    }
    for (u32 k = 0; k < 11; ++k) mchPlayer(0, k)->inPlay = k < 7;
    u32 n = 0;
    cmtCountMatchPlayers(&n, 0);
    EXPECT_EQ(n, 7u);
    // Actor 1 on team 1 makes it team 1's goalkeeper: its eleven start there.
    mchActor(1)->team = 1;
    mchPlayer(1, 0)->inPlay = 1;
    cmtCountMatchPlayers(&n, 1);
    EXPECT_EQ(n, 7u);   // actor 1 and actors 2-7 of the list
}

TEST_F(TeamQueries, StarPlayersAndHistoryRuns) {
    mchPlayer(0, 2)->baseAbilities.bytes[19] = 0x80 | 96;   // (96 - 50) x 100 / 50 = 92
    EXPECT_EQ(cmtIsStarPlayer(3), 1);
    mchPlayer(0, 2)->baseAbilities.bytes[19] = 95;           // 90: not above
    EXPECT_EQ(cmtIsStarPlayer(3), 0);
    u8* h = gmoPresentationState()->history[0];
    std::memset(h, 0, kGmoHistoryEntries * 64);
    const u8 subjects[10] = {7, 255, 7, 4, 7, 7, 255, 4, 9, 9};
    for (u32 i = 0; i < 10; ++i) {
        h[64 * i + 8] = subjects[i];
        const u32 serial = 100 + i;
        std::memcpy(h + 64 * i + 4 + 24, &serial, 4);
    }
    const u8* out = nullptr;
    EXPECT_EQ(cmtFindSubjectRun(&out, 7, 0), 1);   // 7, 255, 7 is one run
    EXPECT_EQ(out, h + 4);
    EXPECT_EQ(cmtFindSubjectRun(&out, 7, 1), 1);
    EXPECT_EQ(out, h + 4 * 64 + 4);
    EXPECT_EQ(cmtFindSubjectRun(&out, 7, 2), 0);
    EXPECT_EQ(out, h + 4);
    // From entry 2 (subject 7): changes at 3 (4), 4 (7), 7 (4), 8 (9).
    const u8* from = h + 2 * 64 + 4;
    EXPECT_EQ(cmtFindEarlierSubject(&out, from, 1), 1);
    EXPECT_EQ(out, h + 3 * 64 + 4);
    EXPECT_EQ(cmtFindEarlierSubject(&out, from, 3), 1);
    EXPECT_EQ(out, h + 7 * 64 + 4);
    EXPECT_EQ(cmtFindEarlierSubject(&out, from, 5), 0);
    EXPECT_EQ(out, h + 9 * 64 + 4);
    u8 foreign[64] = {};
    EXPECT_EQ(cmtFindEarlierSubject(&out, foreign, 1), 0);   // no entry has serial 0
}

}  // namespace
