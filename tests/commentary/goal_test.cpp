/*
 * Plays a goal to the commentary by writing the engine state its watcher reads, then checks which
 * events were said, in what order and with which condition bits. The fixture starts the watcher as
 * task 8 and points it at the fixture's own lead, log and zone records. The first tests move the
 * goal along step by step, with task passes between the changes. The later ones skip the watcher,
 * filling the goal record, actors or history by hand and calling the bit, naming and analysis
 * functions directly.
 */
#include "cmt_rig.h"
#include "said_trace.h"

#include "commentary/attempts.h"
#include "commentary/goal.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/watchers_entries.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "overlays/game/game_crowd.h"
#include "runtime/game_work.h"

#include <algorithm>

namespace {

using said::gSaid;
using said::Said;
using said::trace;

bool has(const std::vector<s32>& bits, s32 b) { return std::find(bits.begin(), bits.end(), b) != bits.end(); }

class Goal : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the rig is up before cmiGet and
    // gmoCrowdOverrides are called below.
    crig::Rig rig;
    CommentaryTask pool[kCmtPoolSize];
    CommentaryEventLog log{};
    ZoneStats zone{};
    LeadTracker lead{};
    CommentaryMatchInfo* info = cmiGet();
    GmoCrowdOverrides* ov = gmoCrowdOverrides();
    void SetUp() override {
        cmtTaskInit(pool, kCmtPoolSize);
        cmtEventLogReset(&log, 1);
        cmtZoneStatsReset(&zone, 1);
        cmtLeadTrackerReset(&lead, 1, 0);
        std::memset(info, 0, sizeof *info);
        cmtClearSituations();
        cmtAttemptReset(1);
        cmtGoalRecordReset(1);
        // Actors 1 to 11 are team 0 and 12 to 22 team 1, each with slots 0 to 10: actor 14 is team
        // 1, slot 2. Actor 0 falls to team 1 with slot 255, as 0 - 1 wraps.
        for (u32 a = 0; a < 23; ++a) {
            MatchActor* m = mchActor(a);
            m->team = a >= 1 && a <= 11 ? 0 : 1;
            m->sideFactor = m->team == 0 ? 1 : -1;
            m->slot = u8(a >= 12 ? a - 12 : a - 1);
        }
        std::memset(gmoPresentationState(), 0, sizeof(GmoPresentationState));
        gwbGet()->run.periodStepsLeft = 1000;   // regular time runs
        gSaid.clear();
        cmtSetSayTrace(trace);
        void* block[8] = {info};
        cmtGoalWatchStart(block);
        // The watcher's slots name the lifecycle's records; the test keeps its own.
        CommentaryTask* t = cmtTaskFind(8);
        // These must be replaced before the first cmtTaskRun, or the watcher would work on records
        // the tests don't set or read.
        t->data[1] = &lead;
        t->data[3] = &log;
        t->data[4] = &zone;
    }
    void TearDown() override {
        cmtSetSayTrace(nullptr);
        *ov = GmoCrowdOverrides{{-1, -1, -1, -1}, -1, 0, -1};
        gwbGet()->run = MatchRunState{};
        cmtClearSituations();
        // The tasks live in pool, a member of this fixture, so they end before it is destroyed.
        cmtTaskShutdown();
    }
    // The engine shows a goal of `side`, scored by `scorer`.
    void goal(u8 side, u8 scorer) {
        gwbGet()->run.workByteA = side;
        gmoPresentationState()->events[0].body = scorer;
        ov->flow[1] = 12;
        ov->eventPhase = 1;
    }
    // Puts back the idle values of -1. The next pass can then move from the pending line to the
    // main goal line.
    void goalShown() {
        ov->flow[1] = -1;
        ov->eventPhase = -1;
    }
    // Each pass counts one active frame before the tasks run. Speech isn't drained here, so lines
    // said earlier stay pending.
    void pass(u32 n = 1) {
        for (u32 i = 0; i < n; ++i) {
            zone.activeFrames++;
            cmtTaskRun();
        }
    }
    static std::vector<u32> events() { return said::events(); }
    // Searches from the newest entry back, since an event can be said more than once. The pointer
    // leads into gSaid, so use it before anything more is said.
    const Said* last(u32 event) const {
        for (auto it = gSaid.rbegin(); it != gSaid.rend(); ++it)
            if (it->event == event) return &*it;
        return nullptr;
    }
};

TEST_F(Goal, AGoalIsSaidFromThePendingLineToTheRestart) {
    goal(0, 5);
    pass();
    EXPECT_EQ(events(), (std::vector<u32>{0, 78}));
    EXPECT_FALSE(has(gSaid[0].bits, 0));   // the commentator was free: nothing to cut short
    EXPECT_EQ(cmtGoalRecord()->scorerTeam, 0);
    EXPECT_EQ(cmtGoalRecord()->scorer, 5);
    EXPECT_EQ(cmtGetSituation(9), 1);
    goalShown();
    pass();
    EXPECT_EQ(events(), (std::vector<u32>{0, 78, 122, 79}));
    const Said* line = last(79);
    ASSERT_NE(line, nullptr);
    // Minute 0 of the first half: bits of the period, the early minute and band 0.
    for (s32 b : {0, 1, 2, 13, 37, 392, 397, 402, 422, 442, 462}) EXPECT_TRUE(has(line->bits, b)) << b;
    for (s32 b : {11, 12, 38, 403, 408}) EXPECT_FALSE(has(line->bits, b)) << b;
    pass(3);   // no second goal line while waiting for the replay
    EXPECT_EQ(events().size(), 4u);
    ov->replay = 1;
    pass();
    EXPECT_EQ(events().back(), 77u);
    pass(3);   // the replay holds the restart
    EXPECT_EQ(events().size(), 5u);
    ov->replay = 0;
    pass();
    EXPECT_EQ(events(), (std::vector<u32>{0, 78, 122, 79, 77, 0}));
    // Unlike at the first event 0, earlier lines are still pending, so there is something to cut
    // short.
    EXPECT_TRUE(has(gSaid.back().bits, 0));
    EXPECT_EQ(cmtGoalRecord()->goalKickoff, 1);
    EXPECT_EQ(cmtGetSituation(9), 0);
    EXPECT_EQ(cmtGoalRecord()->userSide, 255);
    // The next goal, by the other team, is said again.
    pass(2);
    // Actor 14 belongs to team 1. The watcher is not started again: the same task must have
    // survived the restart.
    goal(1, 14);
    pass();
    EXPECT_EQ(events().size(), 8u);
    EXPECT_EQ(cmtGoalRecord()->prevScorerTeam, 0);
    EXPECT_EQ(cmtGoalRecord()->scorerTeam, 1);
}

TEST_F(Goal, AnOwnGoalFromARestartEndsTheWatchSilently) {
    // With this set, side 1 gets the goal although actor 5 plays for team 0; the run is counted
    // under the scorer's own team, hence ownGoalRun[0].
    gwbGet()->run.workByteB = 1;
    gwbGet()->run.restartFlag = 1;
    goal(1, 5);
    pass();
    EXPECT_EQ(events(), (std::vector<u32>{0}));
    EXPECT_FALSE(has(gSaid[0].bits, 0));
    EXPECT_EQ(cmtQuietGoal(), 1);
    EXPECT_EQ(cmtGoalRecord()->goalKickoff, 1);
    EXPECT_EQ(cmtGoalRecord()->ownGoalRun[0], 1);
    pass();
    EXPECT_FALSE(cmtTaskExists(8));
}

TEST_F(Goal, AnOwnGoalHasItsOwnLineAndCountsTheRun) {
    gwbGet()->run.workByteB = 1;
    CmtGoalRecord* r = cmtGoalRecord();
    r->ownGoalRun[0] = 1;   // team 0 put one into its own net just before
    goal(1, 5);
    pass();
    EXPECT_EQ(events(), (std::vector<u32>{0, 47}));
    EXPECT_TRUE(has(gSaid[1].bits, 3));   // the second in a row
    goalShown();
    pass();
    EXPECT_EQ(events().size(), 2u);   // no main goal line for an own goal
    ov->replay = 1;
    pass();
    EXPECT_EQ(events().size(), 2u);   // nor a replay line
}

TEST_F(Goal, MinuteFortyFiveAgainstStoppageTime) {
    CmtGoalRecord* r = cmtGoalRecord();
    r->scorerTeam = 0;
    r->scorer = 5;
    r->goalMinutes[0][0] = 45;
    // No steps left in the period means stoppage time, so the same minute 45 is tested on both
    // sides of that line.
    struct Case { u32 left; bool cz; } cases[] = {{1000, false}, {0, true}};
    for (const Case& c : cases) {
        gwbGet()->run.periodStepsLeft = c.left;
        // 496 bits need 15.5 words of 32 bits, hence 16. The set is made anew for each case so
        // that no bit carries over.
        u32 w[16];
        ConditionBitset set;
        cmtBitsetInit(&set, 496, w);
        cmtGoalTimeBits(&set, r, info, &lead);
        cmtGoalLeadBits(&set, r, info, &lead, &zone);
        cmtGoalScorerBits(&set, r, info, &lead, &zone);
        cmtGoalPlayBits(&set, r, info, &lead, &zone);
        EXPECT_EQ(cmtBitsetTest(&set, 352), !c.cz);
        EXPECT_EQ(cmtBitsetTest(&set, 372), !c.cz);
        EXPECT_TRUE(cmtBitsetTest(&set, 409));   // band 7
        EXPECT_EQ(cmtBitsetTest(&set, 408), c.cz);   // band 6
        for (s32 b : {11, 22, 31}) EXPECT_EQ(cmtBitsetTest(&set, b), c.cz) << b;
        EXPECT_FALSE(cmtBitsetTest(&set, 10));
    }
    r->goalMinutes[0][0] = 30;
    gwbGet()->run.periodStepsLeft = 1000;
    u32 w[16];
    ConditionBitset set;
    cmtBitsetInit(&set, 496, w);
    cmtGoalTimeBits(&set, r, info, &lead);
    cmtGoalLeadBits(&set, r, info, &lead, &zone);
    EXPECT_TRUE(cmtBitsetTest(&set, 7));
    for (s32 b = 392; b <= 401; ++b) EXPECT_TRUE(cmtBitsetTest(&set, b)) << b;
    // Minute 30 is band 3, and four groups of bits each mark the band at their base plus its
    // number: 402, 422, 442 and 462 become 405, 425, 445 and 465.
    for (s32 b : {405, 425, 445, 465}) EXPECT_TRUE(cmtBitsetTest(&set, b)) << b;
    for (s32 b : {10, 402, 403, 404}) EXPECT_FALSE(cmtBitsetTest(&set, b)) << b;
    EXPECT_EQ(cmtGoalMinuteOf(r, 255), -1);
}

TEST_F(Goal, NamedScorersAreListedOnceAndTheListIsBounded) {
    for (u32 slot = 0; slot < 22; ++slot) {
        // Eleven actors cover 22 slots by taking a second one each: actor 1 has slot 0, then slot
        // 11. Every slot has its own name sample, so only the list's limit can turn one down.
        mchActor(1 + (slot % 11))->slot = u8(slot);
        mchPlayer(0, slot)->nameCallSlots[3] = s32(5000 + slot);
        EXPECT_EQ(cmtFirstNamedGoal(1 + (slot % 11)), slot < kNamedScorers ? 1 : 0) << slot;
    }
    EXPECT_EQ(cmtNamedScorerCount(), kNamedScorers);
    mchActor(1)->slot = 0;
    EXPECT_EQ(cmtFirstNamedGoal(1), 0);   // already named
    mchPlayer(1, 0)->nameCallSlots[3] = -1;
    EXPECT_EQ(cmtFirstNamedGoal(12), 0);  // no name sample
}

TEST_F(Goal, TheAnalysisReadsTheFinishAndItsDelivery) {
    u8* h = gmoPresentationState()->history[0];
    // Writes fields at their byte offsets from the entry's code word: entry 1 starts at byte 68,
    // so its kick type is byte 101. Entry 0 is the finish and entry 1 the delivery before it.
    auto entry = [&](u32 i, u32 type, u8 actor, u8 kick, f32 z) {
        u8* e = h + 64 * i + 4;
        std::memcpy(e, &type, 4);
        e[4] = actor;
        e[33] = kick;
        std::memcpy(e + 20, &z, 4);
    };
    CmtGoalRecord* r = cmtGoalRecord();
    r->scorer = 5;
    for (u32 i = 0; i < 10; ++i) entry(i, 2, 255, 0, 0);
    cmtGoalAnalyse(r);
    EXPECT_EQ(r->assistKind, 11);   // the scorer is not among the ten
    entry(0, 3, 5, 0, 100);         // a shot of kind 0
    entry(1, 1, 6, 7, -7000);       // a deep cross from the other wing
    cmtGoalAnalyse(r);
    EXPECT_EQ(r->assistKind, 5);
    EXPECT_EQ(r->crossSide, 2);
    EXPECT_EQ(r->finishIsShot, 1);
    // Only the delivery changes; the shot in entry 0 stays, and the earlier kind 5 moves to
    // prevAssistKind.
    entry(1, 1, 6, 4, 0);           // a through ball
    cmtGoalAnalyse(r);
    EXPECT_EQ(r->assistKind, 8);
    EXPECT_EQ(r->prevAssistKind, 5);
    entry(0, 1, 5, 16, 0);          // the finish itself a kick of type 16
    cmtGoalAnalyse(r);
    EXPECT_EQ(r->goalKind, 9);
    EXPECT_EQ(r->crossShot, 1);
}

}  // namespace
