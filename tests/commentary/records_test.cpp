#include "cmt_rig.h"

#include "commentary/scheduler.h"
#include "competition/mode_rig.h"
#include "runtime/flow_state.h"

#include "commentary/context.h"
#include "commentary/lifecycle.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "match/match_actors.h"
#include "overlays/game/game_crowd.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"
#include "sound/sound_director.h"

namespace {

class Records : public ::testing::Test {
protected:
    crig::Rig rig;
};

TEST_F(Records, LeadCodesFollowTheScore) {
    LeadTracker t{};
    cmtLeadTrackerReset(&t, 1, 1);
    EXPECT_EQ(t.scoreCode[0], 13);
    EXPECT_EQ(t.nextScoreCode[0], 16);
    EXPECT_EQ(t.goalless[0] & t.goalless[1], 1u);
    const u8 twoOne[2] = {2, 1};
    cmtLeadUpdate(&t, twoOne, 0);
    EXPECT_EQ(t.scoreCode[0], 16);
    EXPECT_EQ(t.scoreCode[1], 10);
    const u8 level[2] = {2, 2};
    cmtLeadUpdate(&t, level, 0);
    EXPECT_EQ(t.scoreCode[0], 13);
    EXPECT_EQ(t.aggCode[1], 13);   // no away-goal rule: level on aggregate
    struct { s32 d; bool agg; s32 tie; s32 code; } codes[] = {
        {-12, false, -1, 1}, {-10, false, -1, 1}, {-9, false, -1, 2}, {-1, false, -1, 10}, {0, false, 1, 13},
        {0, true, 1, 15},    {0, true, 0, 11},    {0, true, -1, 13},  {1, false, -1, 16}, {9, false, -1, 24},
        {10, false, -1, 26},
    };
    for (auto c : codes) EXPECT_EQ(cmtLeadCode(c.d, c.agg, c.tie), c.code) << c.d;
    // Nine ahead: one more goal makes ten.
    t.scoreCode[0] = 24;
    cmtLeadNext(&t, 1, 2);
    EXPECT_EQ(t.nextScoreCode[0], 26);
    EXPECT_EQ(cmtLeadScoreCode(&t, 255), 13);
}

TEST_F(Records, PitchLanesAndTheBallPath) {
    struct { f32 z; u32 lane; } lanes[] = {{5160, 3}, {-5160, 10}, {0, 7}, {-6000, 4}, {4000, 9}, {-4000, 10}};
    for (auto l : lanes) {
        u32 out = 99;
        EXPECT_EQ(cmtPitchLane(&out, 0, l.z), 1);
        EXPECT_EQ(out, l.lane) << l.z;
    }
    u32 out = 99;
    EXPECT_EQ(cmtPitchLane(&out, 14000, 0), 0);
    EXPECT_EQ(out, 0u);
    EXPECT_TRUE(cmtInAttackBox(9300, 100));
    EXPECT_FALSE(cmtInBuildUp(-9300, 100));
    BallState* b = balGet();
    for (u32 i = 0; i < kPredFrames; ++i) b->predX[i] = b->predY[i] = b->predZ[i] = 0;
    b->predX[kPredFrames - 1] = 13500;
    EXPECT_EQ(cmtBallGoesIn(kPredFrames, 1), 1);
    EXPECT_EQ(cmtBallGoesIn(100000, 1), 1);   // past the path: the path's end
    EXPECT_EQ(cmtBallGoesIn(kPredFrames - 1, 1), 0);
    EXPECT_EQ(cmtBallGoesIn(kPredFrames, 0), 0);   // a step of 0 never moves
    EXPECT_EQ(cmtBallGoesIn(0, 1), 0);
}

TEST_F(Records, ZoneSpellsFollowPossession) {
    ZoneStats z{};
    cmtZoneStatsReset(&z, 1);
    EXPECT_EQ(z.marks[3].slot[1][0], kNoMark);
    for (u32 a = 1; a <= 22; ++a) {
        mchActor(a)->team = a <= 11 ? 0 : 1;
        mchActor(a)->sideFactor = a <= 11 ? 1 : -1;
    }
    balGet()->x = 0;   // zone 3 for both directions
    auto hold = [&](u8 actor) {
        gwbGet()->run.touchHistory[0] = actor;
        cmtZoneUpdate(&z);
    };
    hold(2);
    hold(2);   // the spell takes the zone
    EXPECT_EQ(z.side[0].zone, 3);
    hold(2);
    hold(3);   // a pass within the team and the zone: the spell goes on
    EXPECT_EQ(z.side[0].zone, 3);
    EXPECT_EQ(z.side[0].frames, 2);
    hold(14);   // an interception ends both spells
    EXPECT_EQ(z.side[1].zone, 3);
    EXPECT_EQ(z.side[1].frames, 0);
    EXPECT_EQ(z.side[0].prevZone, 3);
    EXPECT_EQ(z.side[0].prevFrames, 2);
    EXPECT_EQ(z.side[0].frames, 0);
    EXPECT_EQ(z.zoneTime[0][3], 2u);   // period 0 adds the closed spell
}

TEST_F(Records, MarksEntriesAndLanguages) {
    ZoneStats z{};
    cmtZoneStatsReset(&z, 1);
    s32 since = 0;
    EXPECT_EQ(cmtSinceMark(&since, &z, 3, 0), 0);
    EXPECT_EQ(since, -12345678);
    EXPECT_EQ(cmtSinceMark(&since, &z, 3, 255), 0);
    z.frames = 40;
    z.activeFrames = 25;
    cmtMark(&z, 3, 0, 1);
    z.frames = 70;
    cmtMark(&z, 3, 0, 1);
    EXPECT_EQ(cmtMarkTime(&z, 3, 0), 70);
    EXPECT_EQ(cmtMarkInterval(&z, 3, 0), 30);
    z.activeFrames = 90;
    cmtMarkPeriod(&z, 1);   // the first mark of period 0 stamps it
    EXPECT_EQ(cmtPeriodStamp(&z, 0), 90u);
    z.activeFrames = 95;
    cmtMarkPeriod(&z, 1);
    EXPECT_EQ(cmtPeriodStamp(&z, 0), 90u);
    EXPECT_EQ(cmtSinceMark(&since, &z, 0, 1), 1);
    EXPECT_EQ(since, 0);
    cmtZoneStatsReset(&z, 2);   // marks 0 and 6 go; 3 stays
    EXPECT_EQ(cmtMarkTime(&z, 0, 1), kNoMark);
    EXPECT_EQ(cmtMarkTime(&z, 3, 0), 70);
    EXPECT_EQ(cmtZoneSpell(&z, 255, 0), nullptr);
    // Entries from the code word: code, detail byte 5, flag byte 6, step 32, sub 33, flag B 37.
    u8 e[64] = {};
    auto put = [&](u32 code, u8 detail, u8 step, u8 sub) {
        std::memset(e, 0, sizeof e);
        std::memcpy(e, &code, 4);
        e[5] = detail;
        e[32] = step;
        e[33] = sub;
    };
    put(1, 0, 0, 7);
    EXPECT_TRUE(cmtEntryKick(e));
    put(1, 0, 0, 12);
    EXPECT_TRUE(cmtEntryCorner(e));
    EXPECT_TRUE(cmtEntrySubSet(e));
    EXPECT_FALSE(cmtEntryOtherSub(e));
    put(3, 0, 10, 0);
    EXPECT_TRUE(cmtEntryCorner(e));
    put(9, 13, 2, 0);
    EXPECT_TRUE(cmtEntryRestart(e));
    EXPECT_TRUE(cmtEntryDetail3(e));
    EXPECT_TRUE(cmtEntryDetailSet(e));
    EXPECT_FALSE(cmtEntryKick(nullptr));
    EXPECT_TRUE(cmtIsCodeSet(0x10b));
    EXPECT_FALSE(cmtIsCode15or16(0x10f));
    cmtGetContext()->language = 5;
    EXPECT_EQ(cmtLanguageIs(0, {5, 19}), 0);
    EXPECT_EQ(cmtLanguageIs(1, {3, 5, 19}), 1);
    cmtGetContext()->language = 3;
    EXPECT_EQ(cmtLanguageIs(0, {5, 19}), 1);
    EXPECT_EQ(cmtLanguageIs(1, {19, 3}), 0);   // 19 ends the list
    u8 side = 9;
    cmtUserSide(&side, 3, 1);   // control mode 0: the fallback
    EXPECT_EQ(side, 1);
    EXPECT_TRUE(cmtOutside(5, 6, 9));
    EXPECT_FALSE(cmtStrictlyInside(6, 6, 9));
    EXPECT_EQ(cmtPostAngle(1, 5000, 100), 0);
}

TEST_F(Records, QueriesNormaliseActorsAndFillSets) {
    mchActor(1)->team = 1;
    mchActor(1)->sideFactor = -1;
    mchActor(24 % 23)->team = 1;
    EXPECT_EQ(cmqGetActorTeam(255), 255);   // not normalised
    EXPECT_EQ(cmqGetActorTeam(24), 1);      // 24 is actor 1
    u8 team = 0, slot = 0;
    EXPECT_EQ(cmqGetActorTeamSlot(&team, &slot, 0), 0);   // strict: the referee is nobody
    EXPECT_EQ(team, 255);
    EXPECT_EQ(cmqGetActorTeamSlot(&team, &slot, 40), 0);
    EXPECT_EQ(cmqGetActorTeamSlot(&team, &slot, 1), 1);
    EXPECT_EQ(team, 1);
    EXPECT_EQ(cmqScaleBySide(1, 1, 100.0f), -100.0f);
    EXPECT_EQ(cmqScaleBySide(1, -1, 100.0f), 100.0f);
    EXPECT_TRUE(cmqIsGoalkeeper(12));
    EXPECT_FALSE(cmqIsGoalkeeper(255));
    // A forced result: side 1 loses 0-3, whatever the engine counted.
    gwbGet()->run.forcedResultSide = 1;
    cmtSetSituation(22, 1);
    EXPECT_EQ(cmqGetScore(1), 0);
    EXPECT_EQ(cmqGetScore(0), 3);
    cmtSetSituation(22, 0);
    u32 w[1];
    ConditionBitset set;
    cmtBitsetInit(&set, 1, w);
    const u8 others[] = {255, 0, 1, 255, 0, 0};
    for (u32 r = 0; r < 6; ++r) {
        EXPECT_EQ(cmtBitsetSetSides(&set, 1, r), 1);
        EXPECT_EQ(set.otherSide, others[r]) << r;
    }
    cmtBitsetSetSides(&set, 0, 9);   // 6 or more: the other side stays
    EXPECT_EQ(set.otherSide, 0);
    cmtBitsetSetTeamOf(&set, 1);
    EXPECT_EQ(set.team, 1);
    gwbGet()->run.countdownActive = 2;
    EXPECT_EQ(cmqIsPlayRunning(), 2);
    gwbGet()->run.countdownActive = 0;
    gwbGet()->run.restartByte = 3;
    EXPECT_EQ(cmqIsPlayRunning(), 0);
    gwbGet()->run.restartByte = 0;
}

TEST_F(Records, TheEventLogCopiesNewEntriesOnce) {
    CommentaryTask pool[kCmtPoolSize];
    cmtTaskInit(pool, kCmtPoolSize);
    CommentaryEventLog log{};
    cmtEventLogReset(&log, 1);
    EXPECT_EQ(log.reach[1][3], -40395.0f);
    CommentaryTask* fill = cmtTaskCreate(4, cmtEventLogFill, 3, nullptr);
    fill->data[0] = &log;
    u8* h = gmoPresentationState()->history[0];
    std::memset(h, 0, kGmoHistoryEntries * 64);
    auto newest = [&](u32 type, u32 stamp, u8 actor) {
        std::memmove(h + 64, h, 9 * 64);
        std::memset(h, 0, 64);
        std::memcpy(h + 4, &type, 4);
        h[8] = actor;
        std::memcpy(h + 4 + 24, &stamp, 4);
    };
    cmtEventLogCountReset();
    newest(2, 10, 5);
    cmtTaskRun();
    EXPECT_EQ(log.type, 2);
    EXPECT_EQ(log.stamp, 10);
    cmtTaskRun();   // the same stamp: nothing new, and task 24 cleared the flag
    EXPECT_EQ(log.isNew, 0);
    newest(16, 11, 5);   // type 16 is never copied
    cmtTaskRun();
    newest(4, 12, 5);
    cmtTaskRun();
    newest(4, 13, 5);   // a second 4 right behind a 4
    cmtTaskRun();
    EXPECT_EQ(cmtEventLogCopied(), 2u);
    const u8* e = nullptr;
    EXPECT_EQ(cmtEventLogFind(&e, &log, 10), 1);
    EXPECT_EQ(e, log.events[1]);
    EXPECT_EQ(cmtEventLogFind(&e, &log, 99), 0);
    EXPECT_EQ(e, log.events[0]);
    cmtTaskShutdown();
}

TEST_F(Records, TheLifecycle) {
    cfgSet(0, 6);   // a language without a name-call file
    gwbSetGameMode(10);
    ASSERT_EQ(cmtStart(), 1);
    EXPECT_EQ(cmtStart(), 0);   // running: nothing again
    EXPECT_EQ(cmtTaskGateShut(), 1);   // game mode 10: shut until the engine opens it
    EXPECT_TRUE(cmtTaskExists(1));
    EXPECT_TRUE(cmtTaskExists(2));
    EXPECT_TRUE(cmtTaskExists(4));
    cmtGateOpen(1);
    EXPECT_EQ(cmtTaskGateShut(), 0);
    ZoneStats* z = cmtZoneStats();
    sndCallPendingHook();
    sndCallPendingHook();
    EXPECT_EQ(z->frames, 2u);
    // A restart drops tasks 1-3; the zone count stays at the restart's 0.
    cmtRestart();
    EXPECT_FALSE(cmtTaskExists(1));
    EXPECT_FALSE(cmtTaskExists(2));
    EXPECT_TRUE(cmtTaskExists(4));
    sndCallPendingHook();
    EXPECT_EQ(z->frames, 0u);
    EXPECT_EQ(cmtShutdown(), 1);
    EXPECT_EQ(cmtShutdown(), 0);
    EXPECT_EQ(sndCallPendingHook(), 0);
    // Kind 17 keeps the side byte; the kind-18 match after it takes the other side.
    gwbSetGameMode(1);
    cmtStart();
    cmiGet()->kind = kMatchTieFirst;
    cmtLoadMemory();
    EXPECT_EQ(cmtMemorySide(), 0);
    cmtShutdown();
    EXPECT_EQ(cmtMemorySide(), 0);
    cmiGet()->kind = kMatchTieSecond;
    cmtLoadMemory();
    EXPECT_EQ(cmtMemorySide(), 1);
    EXPECT_EQ(cmtMemoryEnable(), 1);
    cmtStart();
    cmtShutdown();   // a friendly: the side byte goes
    EXPECT_EQ(cmtMemorySide(), 0);
    cfgSet(0, 0);
    gwbSetGameMode(0);
}

// The training entries take the scheduler only while no match commentary
// holds it, hand the match information to the training hook and give the
// scheduler back at the end.
const CommentaryMatchInfo* gTrainingInfo = nullptr;
TEST_F(Records, TheTrainingEntriesTakeTheSchedulerOnlyOutsideAMatch) {
    cfgSet(0, 6);
    gwbSetGameMode(5);
    cmtTrainingHookSet([](const CommentaryMatchInfo* info) { gTrainingInfo = info; });
    ASSERT_EQ(cmtStart(), 1);
    EXPECT_EQ(cmtTrainingStart(), 0);   // the match's scheduler
    EXPECT_EQ(cmtTrainingEnd(), 0);
    EXPECT_TRUE(cmtTaskInitialised());
    cmtShutdown();
    gTrainingInfo = nullptr;
    ASSERT_EQ(cmtTrainingStart(), 1);
    EXPECT_NE(gTrainingInfo, nullptr);
    EXPECT_EQ(cmtTrainingStart(), 0);   // already initialised
    EXPECT_EQ(cmtTaskGateShut(), 0);
    cmtTrainingEvent();
    EXPECT_EQ(cmtTrainingEnd(), 1);
    EXPECT_FALSE(cmtTaskInitialised());
    EXPECT_EQ(cmtTrainingEnd(), 0);
    ASSERT_EQ(cmtStart(), 1);   // a match after the training takes the scheduler again
    cmtShutdown();
    cmtTrainingHookSet(nullptr);
    gwbSetGameMode(0);
    cfgSet(0, 0);
}

// The start's gate: a gate function for a match, shut without one where the
// engine opens it (training, the user-music match, mode data still waiting).
TEST_F(Records, TheGateWaitsForTheEngineWhereTheMatchCannotSayItIsReady) {
    using namespace moderig;
    cfgSet(0, 6);
    const auto lay = [](u32 wordA, u32 wordB) {
        std::memset(mem::ptr(blockBAddr()), 0, 16);
        std::memset(mem::ptr(blockAAddr()), 0, 16);
        setWord(areaBase(5) + kModeBlockAPointersOffset, blockAAddr());
        setWord(areaBase(6) + kModeBlockBPointersOffset, blockBAddr());
        setWord(blockAAddr(), wordA);
        setWord(blockBAddr(), wordB);
    };
    struct Case {
        int flow, mode;
        u32 wordA, wordB;
        int gateFn;   // 1: shut with its function; 0: shut until cmtGateOpen (1)
    } cases[] = {{17, 5, 0, 0, 1}, {0, 5, 0, 0, 0}, {0, 10, 0, 0, 0}, {0, 13, 79, 0, 0}, {0, 13, 0, 91, 1},
                 {0, 0, 0, 91, 0},  {0, 0, 79, 0, 1}, {0, 0, 0, 0, 1}};
    for (const Case& c : cases) {
        lay(c.wordA, c.wordB);
        flowSetMode(0, c.flow);
        gwbSetGameMode(u8(c.mode));
        ASSERT_EQ(cmtStart(), 1);
        EXPECT_EQ(cmtTaskGateShut(), 1) << c.mode;
        EXPECT_EQ(cmtTaskGateHasFn(), c.gateFn) << c.flow << " " << c.mode << " " << c.wordA << " " << c.wordB;
        cmtGateOpen(1);
        EXPECT_EQ(cmtTaskGateShut(), 0);
        cmtShutdown();
    }
    flowSetMode(0, 0);
    gwbSetGameMode(0);
    cfgSet(0, 0);
}

}  // namespace
