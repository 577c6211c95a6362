// The engine's changes in the substitution records, how long a change between
// periods is told, the break conditions and the player-event tests.
#include "match/match_rig.h"

#include "commentary/break_lines.h"
#include "commentary/lines_entries.h"
#include "football/lineups.h"
#include "football/match_team_data.h"
#include "match/match_players.h"
#include "overlays/game/break_answers.h"
#include "overlays/game/game.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_changes.h"
#include "overlays/game/game_fouls.h"
#include "overlays/game/game_presentation.h"
#include "overlays/game/game_stoppage_show.h"
#include "match/match_actors.h"
#include "matchview/match_camera.h"
#include "runtime/game_work.h"
#include "sound/sound_director.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

class EngineChanges : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(5));
        e = gmoEngine("test");
        ASSERT_NE(e, nullptr);
    }
    void TearDown() override {
        gmoFoulReset();
        matchrig::halt();
    }
    GmoEngine* e = nullptr;
};

// Each change takes the side's entry at its index (incoming, outgoing, minute,
// the place's code) and moves the index on; the plans still pending follow it,
// the one for the player going off used up; bytes 4-7 stay the squad
// selection's. The line-up codes of the match end read the records.
TEST_F(EngineChanges, AChangeIsRecordedAtTheSidesEntryIndex) {
    SideTeamRecord* t = mtdSideTeam(1);
    u8* c = mtdSubCounters(1);
    MatchRunState& r = gwbGet()->run;
    EXPECT_EQ(r.sideEntryIndex[1], 0);
    EXPECT_EQ(c[0], 0);
    // two plans pending from entry 0: 12 for 3, 13 for 6
    const u8 plans[2][4] = {{12, 3, 255, 255}, {13, 6, 255, 255}};
    for (u32 i = 0; i < 2; ++i) std::memcpy(t->subPlans[i], plans[i], 4);
    for (u32 i = 0; i < 7; ++i) t->subPlans[i][4] = u8(40 + i);
    c[0] = 2;
    c[1] = 0;
    mtdSideTactics(1)->curCodes[4] = 7;
    mtdSideTactics(1)->curCodes[9] = 11;

    gmoChangeMade(e, 1, 6, 14, 4, GMO_CHANGE_INJURY);
    const u8 first[4] = {14, 6, u8(gmoCurrentTimeCode() & 0x7f), 7};
    EXPECT_EQ(0, std::memcmp(t->subPlans[0], first, 4));
    EXPECT_EQ(0, std::memcmp(t->subPlans[1], plans[0], 4));   // 13 for 6 is used up
    EXPECT_EQ(t->subPlans[2][0], 255);
    EXPECT_EQ(r.sideEntryIndex[1], 1);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[1], 1);
    EXPECT_EQ(cmiLineupCode(1, 14, 6, 238), 7);   // came on
    EXPECT_EQ(cmiLineupCode(1, 6, 5, 238), 7);    // taken off
    EXPECT_EQ(cmiLineupCode(1, 9, 6, 238), 238);  // named by no record

    gmoChangeMade(e, 1, 3, 12, 9, GMO_CHANGE_BREAK);   // the plan carried out
    EXPECT_EQ(t->subPlans[1][0], 12);
    EXPECT_EQ(t->subPlans[1][3], 11);
    EXPECT_EQ(r.sideEntryIndex[1], 2);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 2);
    EXPECT_EQ(r.sideEntryIndex[0], 0);
    for (u32 i = 0; i < 7; ++i) EXPECT_EQ(t->subPlans[i][4], 40 + i) << i;

    // seven records fill the list; an eighth change writes nowhere
    for (u8 k = 0; k < 6; ++k) gmoChangeMade(e, 1, u8(20 + k), u8(26 + k), 1, GMO_CHANGE_INJURY);
    EXPECT_EQ(r.sideEntryIndex[1], 7);
    EXPECT_EQ(t->subPlans[6][0], 30);
    EXPECT_EQ(c[1], 7);
    EXPECT_EQ(c[0], 0);
}

// The side's plans at a stoppage: one due is made as the engine's own change
// (the two exchange places in the order, the record written at the entry
// index, the restart held while the players change), one whose player was sent
// off is dropped, one not yet due stays pending behind the new record.
TEST_F(EngineChanges, ThePlansDueAreMadeAtAStoppageAndThoseBrokenAreDropped) {
    SideTeamRecord* t = mtdSideTeam(1);
    u8* c = mtdSubCounters(1);
    MatchRunState& r = gwbGet()->run;
    const u8 off = t->order[3], on = t->order[12], sentOff = t->order[6], later = t->order[9];
    const u8 sub2 = t->order[13], sub3 = t->order[14];
    ASSERT_TRUE(mtdSubPlanAdd(1, sub2, sentOff, 0, MTD_PLAN_ANY));
    ASSERT_TRUE(mtdSubPlanAdd(1, on, off, 0, MTD_PLAN_ANY));
    ASSERT_TRUE(mtdSubPlanAdd(1, sub3, later, 100, MTD_PLAN_ANY));
    mchPlayer(1, sentOff)->inPlay = 0;
    mtdSideTactics(1)->curCodes[3] = 9;

    e->clockPending = 1;   // before the first kick-off nothing is made
    EXPECT_EQ(gmoPlannedChangesStep(e), 0u);
    EXPECT_EQ(c[0], 3);
    e->clockPending = 0;
    const u32 events = e->eventCount;
    EXPECT_EQ(gmoPlannedChangesStep(e), 1u);
    EXPECT_EQ(t->order[3], on);
    EXPECT_EQ(t->order[12], off);
    const u8 made[4] = {on, off, u8(gmoCurrentTimeCode() & 0x7f), 9};
    EXPECT_EQ(0, std::memcmp(t->subPlans[0], made, 4));
    const u8 pending[4] = {sub3, later, 100, 255};
    EXPECT_EQ(0, std::memcmp(t->subPlans[1], pending, 4));
    EXPECT_EQ(t->subPlans[2][0], 255);
    EXPECT_EQ(r.sideEntryIndex[1], 1);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[1], 1);
    EXPECT_EQ(gmoSubstitutionsLeft(1), kGmoSubstitutions - 1);
    EXPECT_EQ(e->eventCount, events + 2);   // a change window and the change
    EXPECT_EQ(e->events[events + 1].kind, GMO_EV_CHANGE);
    EXPECT_EQ(e->events[events + 1].actor, 32 + off);
    EXPECT_EQ(gmoSideTestA(1), 1);   // told as the engine's own changes are
    EXPECT_EQ(gmoEventByteB(), on);
    EXPECT_EQ(gmoChangeFlagA(), 0);   // neither forced nor between periods
    EXPECT_EQ(gmoChangeFlagB(), 0);
    // the restart waits while the players change, then goes on
    u32 held = 0;
    while (gmoChangeHoldStep(e) && held < 1000) ++held;
    EXPECT_EQ(held, kGmoChangeHoldSeconds * (gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30));
    // nothing more is due: the plan for minute 100 waits
    EXPECT_EQ(gmoPlannedChangesStep(e), 0u);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(gmoChangeHoldStep(e), 0);
}

// The wait while the players change is seen: the camera closes in on the
// player coming on, who jogs in to his place; the picture goes to black
// again at its end, and the restart's next step finds everyone where the
// change put them.
TEST_F(EngineChanges, TheWaitForAChangeIsSeenOnThePitchThenPutBack) {
    mcmSetModeCallback(mcmChangeMode);
    mcmRequestMode(8);
    SideTeamRecord* t = mtdSideTeam(0);
    const u8 off = t->order[7], on = t->order[11];
    ASSERT_TRUE(mtdSubPlanAdd(0, on, off, 0, MTD_PLAN_ANY));
    e->clockPending = 0;
    ASSERT_EQ(gmoPlannedChangesStep(e), 1u);
    ASSERT_NE(e->changeSubject, 0);
    MatchActor* sub = mchActor(e->changeSubject);
    EXPECT_EQ(sub->team, 0);
    EXPECT_EQ(sub->slot, on);
    const MatchActor placed = *sub;

    ASSERT_EQ(gmoChangeHoldStep(e), 1);
    EXPECT_EQ(gmoShowRunning(), GMO_SHOW_CHANGE);
    EXPECT_EQ(mcmGetMode(), 10);
    EXPECT_EQ(gmoFocusBody(), placed.id);
    const f32 startZ = sub->pos[2];
    EXPECT_GT(startZ, placed.pos[2]) << "he comes on from the near touchline";
    u32 held = 1;
    while (gmoChangeHoldStep(e) && held < 1000) ++held;
    EXPECT_EQ(held, kGmoChangeHoldSeconds * (gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30)) << "as long as unseen";
    EXPECT_LT(sub->pos[2], startZ) << "he jogs in";
    gmoStepPre();   // the restart's next step
    EXPECT_EQ(gmoShowRunning(), GMO_SHOW_NONE);
    EXPECT_EQ(std::memcmp(sub, &placed, sizeof placed), 0) << "he stands at his place";
    EXPECT_NE(mcmGetMode(), 10);
}

// At half time the engine brings on a substitute of its own only for a side
// that has no changes planned.
TEST_F(EngineChanges, TheHalfTimeChangeLeavesASideWithPlansToThem) {
    SideTeamRecord* t = mtdSideTeam(1);
    ASSERT_TRUE(mtdSubPlanAdd(1, t->order[12], t->order[2], 70, MTD_PLAN_ANY));
    const u8 home10 = mtdSideTeam(0)->order[10], away10 = t->order[10];
    gmoSideStateClear(1);
    EXPECT_EQ(e->changes[0], 1);
    EXPECT_NE(mtdSideTeam(0)->order[10], home10);
    EXPECT_EQ(e->changes[1], 0);
    EXPECT_EQ(t->order[10], away10);
    EXPECT_EQ(mtdSubCounters(1)[0], 1);
}

// A plan waits for its minute and for the score it names; a plan is dropped
// once its player has gone off or its substitute has played, or when the side
// has no substitutions left.
TEST_F(EngineChanges, APlanWaitsForItsMinuteAndScore) {
    e->clockPending = 0;
    const u8 now = gmoCurrentTimeCode() & 0x7f;
    struct Case {
        const char* name;
        u8 minute, score;
        u8 goals0, goals1;
        u8 changesMade;
        bool substitutePlayed;
        u32 made;
        u8 pendingAfter;
    };
    const Case cases[] = {
        {"at the next stoppage", kMtdPlanAnyMinute, MTD_PLAN_ANY, 0, 0, 0, false, 1, 0},
        {"its minute reached", now, MTD_PLAN_ANY, 0, 0, 0, false, 1, 0},
        {"its minute to come", u8(now + 1), MTD_PLAN_ANY, 0, 0, 0, false, 0, 1},
        {"when behind, behind", kMtdPlanAnyMinute, MTD_PLAN_BEHIND, 1, 0, 0, false, 1, 0},
        {"when behind, level", kMtdPlanAnyMinute, MTD_PLAN_BEHIND, 0, 0, 0, false, 0, 1},
        {"when level, level", kMtdPlanAnyMinute, MTD_PLAN_LEVEL, 2, 2, 0, false, 1, 0},
        {"when ahead, behind", kMtdPlanAnyMinute, MTD_PLAN_AHEAD, 1, 0, 0, false, 0, 1},
        {"when ahead, ahead", u8(now + 1), MTD_PLAN_AHEAD, 0, 3, 0, false, 0, 1},
        {"no substitutions left", kMtdPlanAnyMinute, MTD_PLAN_ANY, 0, 0, 3, false, 0, 0},
        {"the substitute has played", kMtdPlanAnyMinute, MTD_PLAN_ANY, 0, 0, 0, true, 0, 0},
    };
    SideTeamRecord* t = mtdSideTeam(1);
    u8* c = mtdSubCounters(1);
    const u8 off = t->order[5], on = t->order[11];
    for (const Case& k : cases) {
        for (auto& plan : t->subPlans) std::memset(plan, 255, 4);
        c[0] = c[1] = 0;
        gwbGet()->run.sideEntryIndex[1] = 0;
        t->order[5] = off;
        t->order[11] = on;
        e->changes[1] = k.changesMade;
        e->goals[0] = k.goals0;
        e->goals[1] = k.goals1;
        mchPlayer(1, on)->word1 = k.substitutePlayed ? 1 : 0;
        ASSERT_TRUE(mtdSubPlanAdd(1, on, off, k.minute, k.score));
        EXPECT_EQ(gmoPlannedChangesStep(e), k.made) << k.name;
        EXPECT_EQ(c[0], k.pendingAfter) << k.name;
        EXPECT_EQ(t->order[5], k.made ? on : off) << k.name;
        e->changeHold = 0;
    }
}

// A change at half time is still told once the next period has kicked off,
// for a few seconds of play or until play stops again; a change at another
// stoppage is over at its restart kick.
TEST_F(EngineChanges, AChangeBetweenPeriodsIsToldIntoTheNewPeriod) {
    MatchRunState& r = gwbGet()->run;
    const u32 rate = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    struct Case {
        const char* name;
        GmoChangeKind kind;
        bool kickoff;
        u32 stepsAfter;
        s32 flow;
        int told;
    };
    const Case cases[] = {
        {"half time, just after the kick-off", GMO_CHANGE_BREAK, true, 1, 4, 1},
        {"half time, nearly the seconds", GMO_CHANGE_BREAK, true, kGmoBreakChangeSeconds * rate - 1, 4, 1},
        {"half time, the seconds over", GMO_CHANGE_BREAK, true, kGmoBreakChangeSeconds * rate, 4, 0},
        {"half time, play stopped again", GMO_CHANGE_BREAK, true, 1, 3, 0},
        {"an injury at the kick-off", GMO_CHANGE_INJURY, true, 1, 4, 0},
        {"half time, a restart other than a kick-off", GMO_CHANGE_BREAK, false, 1, 4, 0},
    };
    for (const Case& k : cases) {
        e->change = {};
        gmoFlowSet(0, 3);
        gmoChangeMade(e, 0, 10, 11, 10, k.kind);
        e->clockPending = k.kickoff ? 1 : 0;
        gmoRestartKick(0, 0);
        gmoFlowSet(0, k.flow);
        r.stepCount += k.stepsAfter;
        EXPECT_EQ(gmoChangeCondA(), k.told) << k.name;
        EXPECT_EQ(gmoSideTestA(0), k.told) << k.name;
        EXPECT_EQ(gmoChangeFlagB(), k.told && k.kind == GMO_CHANGE_BREAK ? 1 : 0) << k.name;
        EXPECT_EQ(gmoEventByteB(), k.told ? 11 : -1) << k.name;
    }
    // a change at the next stoppage starts afresh: side 0's is over
    e->change = {};
    gmoChangeMade(e, 0, 10, 11, 10, GMO_CHANGE_BREAK);
    e->clockPending = 1;
    gmoRestartKick(0, 0);
    gmoFlowSet(0, 4);
    gmoChangeMade(e, 1, 5, 14, 4, GMO_CHANGE_INJURY);
    EXPECT_EQ(gmoSideCodeA(0), 0);
    EXPECT_EQ(gmoSideCodeA(1), 1);
    EXPECT_EQ(gmoChangeFlagA(), 1);
}

// While the break's presentation still runs into the new period, its change
// waits: a restart kick does not end it, nor do the seconds; from the close
// it is told for the seconds of play, as from a kick-off.
TEST_F(EngineChanges, AChangeBetweenPeriodsWaitsForTheBreaksPresentation) {
    MatchRunState& r = gwbGet()->run;
    const u32 rate = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    gmoStagingReset();
    gmoStageBreak(1, 0);
    gmoPresentationStep(0);
    sndHookSetFlag(1);   // the commentary took it up
    gmoFlowSet(0, 3);
    gmoChangeMade(e, 0, 10, 11, 10, GMO_CHANGE_BREAK);
    e->clockPending = 1;
    gmoRestartKick(0, 0);
    gmoFlowSet(0, 4);
    r.stepCount += kGmoBreakChangeSeconds * rate;
    EXPECT_EQ(gmoChangeCondA(), 1) << "the seconds count from the close";
    gmoFlowSet(0, 3);
    gmoRestartKick(0, 0);   // a goal kick while the break's lines run
    gmoFlowSet(0, 4);
    EXPECT_EQ(gmoChangeCondA(), 1) << "a restart does not end it";
    // the list is over: the engine ends the presentation, the commentary closes it
    gmoPresentationStep(1);
    gmoStagingFrame();
    ASSERT_EQ(sndHookGetFlag(), 2);
    sndHookSetFlag(3);
    gmoStagingFrame();
    ASSERT_EQ(gmoStagedPresentation(), 0);
    EXPECT_EQ(gmoChangeCondA(), 1);
    EXPECT_EQ(gmoEventByteB(), 11);
    r.stepCount += kGmoBreakChangeSeconds * rate - 1;
    EXPECT_EQ(gmoChangeCondA(), 1);
    r.stepCount += 1;
    EXPECT_EQ(gmoChangeCondA(), 0) << "the seconds after the close are over";
    // and the next restart after the close ends it within them
    e->change = {};
    gmoStageBreak(1, 0);
    gmoPresentationStep(0);
    sndHookSetFlag(1);
    gmoChangeMade(e, 0, 10, 11, 10, GMO_CHANGE_BREAK);
    e->clockPending = 1;
    gmoRestartKick(0, 0);
    gmoPresentationStep(1);
    gmoStagingFrame();
    sndHookSetFlag(3);
    gmoStagingFrame();
    gmoFlowSet(0, 4);
    EXPECT_EQ(gmoChangeCondA(), 1);
    gmoRestartKick(0, 0);
    EXPECT_EQ(gmoChangeCondA(), 0) << "a restart after the close ends it";
    gmoStagingReset();
    sndHookSetFlag(0);
}

// A foul's stoppage holds break condition A; a free kick or corner being set
// holds B; the set-piece code names the restart.
TEST_F(EngineChanges, TheBreakConditionsFollowTheStoppage) {
    EXPECT_EQ(gmoBreakCondA(), 0);
    gmoFoulBegin(16, 5, 1, 0);
    EXPECT_EQ(gmoBreakCondA(), 1);
    gmoFoulEnd();
    EXPECT_EQ(gmoBreakCondA(), 0);
    struct Case {
        GmoRestart kind;
        s32 flow;
        int penalty, condB, code;
    };
    const Case cases[] = {
        {GMO_RESTART_KICKOFF, 3, 0, 0, 0},   {GMO_RESTART_THROW_IN, 3, 0, 0, 1}, {GMO_RESTART_GOAL_KICK, 3, 0, 0, 2},
        {GMO_RESTART_CORNER, 3, 0, 1, 3},    {GMO_RESTART_FREE_KICK, 3, 0, 1, 4}, {GMO_RESTART_FREE_KICK, 3, 1, 1, 5},
        {GMO_RESTART_CORNER, 4, 0, 0, -1},
    };
    for (const Case& k : cases) {
        e->restartKind = k.kind;
        gmoFlowSet(0, k.flow);
        if (k.penalty) gmoFoulBegin(16, 5, 1, 1);
        EXPECT_EQ(gmoBreakCondB(), k.condB) << int(k.kind) << " flow " << k.flow;
        EXPECT_EQ(gmoSetPieceCode(5), k.code) << int(k.kind) << " flow " << k.flow;
        gmoFoulEnd();
    }
}

// The position cell of a place, as the engine logs it.
std::array<u8, 14> at(f32 x, f32 z, u8 detail = 0, u8 outcome = 0) {
    std::array<u8, 14> r{};
    const u32 c = u32((x + 13465.0f) / 86.591637f), w = u32((z + 8729.0f) / 83.531097f);
    wrU16(r.data(), u16(c + 312 * w));
    r[2] = detail;
    r[3] = outcome;
    return r;
}

// The tests count the player's events in the stretch that pass the filter,
// each seen from the goal his team attacks in that period.
TEST_F(EngineChanges, ThePlayerEventTestsCountHisEventsThroughTheFilter) {
    const u8 me = 0 * 32 + 9, mate = 0 * 32 + 7, them = 1 * 32 + 9;
    enum { A, Bt, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q };
    e->eventCount = 0;
    gmoLogEvent(GMO_EV_TIME, 3, nullptr);
    const u32 from = gmoLogEvent(GMO_EV_SHOT, me, at(10500, 0, 1, 1).data());   // in the box: on target
    gmoLogEvent(GMO_EV_SHOT, me, at(4000, 0, 1, 2).data());                     // far out, wide
    gmoLogEvent(GMO_EV_PASS, me, at(8000, 3000, 0, 0x21).data());                // long, to a team-mate
    gmoLogEvent(GMO_EV_SHOT, mate, at(11000, 0, 1, 1).data());                   // 3000 further on
    gmoLogEvent(GMO_EV_GOAL, mate, at(11000, 0, 0, me).data());                  // his assist
    gmoLogEvent(GMO_EV_GOAL, them, at(-11000, 0).data());
    gmoLogEvent(GMO_EV_TIME, 46, nullptr);                                        // ends changed
    gmoLogEvent(GMO_EV_SHOT, me, at(-10500, 0, 1, 2).data());                    // in the box he now attacks
    gmoLogEvent(GMO_EV_SHOT, me, at(10500, 0, 1, 2).data());                     // in his own box
    gmoLogEvent(GMO_EV_CARD, me, at(0, 0, 0, 1).data());
    const s32 end = s32(gmoEvEnd());
    struct Case {
        const char* name;
        u32 which;
        GmoEvFilter filter;
        s32 from, to;
        int count;
    };
    const Case cases[] = {
        {"shots", G, nullptr, 0, end, 4},
        {"shots in the box", I, cmtFilterF1, 0, end, 2},
        {"shots on target near the box", J, cmtFilterF4, 0, end, 1},
        {"shots from outside the box", G, cmtFilterF8, 0, end, 2},
        {"passes far up the pitch", Q, cmtFilterF2, 0, end, 1},
        {"long passes", O, nullptr, 0, end, 1},
        {"passes that reached a team-mate", F, nullptr, 0, end, 1},
        {"assists", H, nullptr, 0, end, 1},
        {"goals against his side", Bt, nullptr, 0, end, 1},
        {"goals", P, nullptr, 0, end, 0},
        {"fouls", L, nullptr, 0, end, 1},
        {"bookings", M, nullptr, 0, end, 1},
        {"the stretch after the first shot", G, nullptr, s32(from) + 1, end, 3},
        {"the stretch up to the second half", G, nullptr, 0, 7, 2},
        {"an empty stretch", G, nullptr, 5, 5, 0},
        {"no stretch", G, nullptr, -1, end, 0},
        {"no such test", 17, nullptr, 0, end, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(gmoPlayerEvTest(k.which, k.from, k.to, me, k.filter), k.count) << k.name;
    EXPECT_EQ(gmoPlayerEvTest(G, 0, end, them, nullptr), 0);
    EXPECT_EQ(gmoPlayerEvTest(Bt, 0, end, them, nullptr), 1);   // side 0 scored once
}

}  // namespace

// A plan due waits through the restarts of a ball out of play, which the
// commentary does not tell, and is made at a kick-off or a foul's free kick.
TEST_F(EngineChanges, APlanDueWaitsForAKickOffOrAFoulsStoppage) {
    const struct {
        GmoRestart kind;
        u8 pending;
    } cases[] = {{GMO_RESTART_THROW_IN, 1}, {GMO_RESTART_GOAL_KICK, 1}, {GMO_RESTART_CORNER, 1},
                 {GMO_RESTART_KICKOFF, 0},  {GMO_RESTART_FREE_KICK, 0}};
    SideTeamRecord* t = mtdSideTeam(1);
    const u8* c = mtdSubCounters(1);
    e->clockPending = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.kind));
        if (c[0] == 0) {
            ASSERT_TRUE(mtdSubPlanAdd(1, t->order[12 + c[1]], t->order[3 + c[1]], 0, MTD_PLAN_ANY));
        }
        e->restartKind = k.kind;
        gmoRestartBusy();
        EXPECT_EQ(c[0], k.pending);
        while (gmoChangeHoldStep(e)) {}
    }
}
