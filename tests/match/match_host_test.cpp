// The match host: steps per frame in the phases, the period clock with added
// time, the change of ends and a whole short match through its phases.
#include "ball_fixture.h"

#include "console/log.h"
#include "match/match_host.h"

#include <string>
#include <vector>

namespace {

class MatchHost : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(7));
    }
    void TearDown() override {
        logCapture(false);
        logClearCaptured();
        mchSetDoubleStep(0);
        matchrig::halt();
    }
    static void frame() {
        mchFrame();
        fadeRequestTask();
    }
};

TEST_F(MatchHost, DoubleStepRunsTwoStepsOnlyInPlay) {
    mchSetDoubleStep(1);
    u32 before = mchGetStepCount();
    int frames = 0;
    while (gmoFlowGet(0) != 4 && frames++ < 200) {
        frame();
        // a frame that ends the restart goes on into play with its second step
        if (gmoFlowGet(0) != 4) {
            EXPECT_EQ(mchGetStepCount() - before, 1u) << "phase " << gmoFlowGet(0);
        }
        before = mchGetStepCount();
    }
    ASSERT_EQ(gmoFlowGet(0), 4);
    // the kick-off's presentation holds the steps while it is shown
    while (gmoPresentationActive() && frames++ < 400) frame();
    before = mchGetStepCount();
    frame();
    EXPECT_EQ(mchGetStepCount() - before, 2u);
    before = mchGetStepCount();
    mchRun()->skipSecondStep = 1;
    frame();
    EXPECT_EQ(mchGetStepCount() - before, 1u);
    EXPECT_EQ(mchRun()->skipSecondStep, 0);
    before = mchGetStepCount();
    frame();
    EXPECT_EQ(mchGetStepCount() - before, 2u);
}

TEST_F(MatchHost, ThePeriodClockAndAddedTime) {
    MatchRunState* r = mchRun();
    GmoEngine* e = gmoEngine("test");
    ASSERT_NE(e, nullptr);
    struct Case {
        u32 spm, left;
        s16 added;
        s16 wantAdded;
        u8 wantAnnounced;
    } cases[] = {
        {0, 1, 25, 8, 1},     // 0 steps per minute is taken as 1; 25 minutes shown as 9
        {30, 1, 200, 199, 1}, // 6 minutes stay 6
        {30, 40, 90, 90, 0},  // more than a minute of regular time left: nothing yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spm);
        e->stepsPerMinute = c.spm;
        r->periodStepsLeft = c.left;
        r->addedSteps = c.added;
        r->addedAnnounced = 0;
        r->regularTimeOver = 0;
        r->countdownActive = 1;
        const u32 zero = 0;
        gmoRandomScript(&zero, 1);
        mchPeriodClockStep();
        EXPECT_EQ(r->addedSteps, c.wantAdded);
        EXPECT_EQ(r->addedAnnounced, c.wantAnnounced);
        EXPECT_EQ(r->regularTimeOver, c.left == 1 ? 1 : 0);
    }
    // added time runs out: the clock stops
    r->periodStepsLeft = 0;
    r->addedSteps = 1;
    mchPeriodClockStep();
    EXPECT_EQ(r->addedSteps, 0);
    EXPECT_EQ(r->countdownActive, 0);
}

TEST_F(MatchHost, TheChangeOfEndsMirrorsThePairs) {
    MatchActor* a = mchActors();
    a[1].pairActor = 5;
    a[12].pairActor = 16;
    a[2].pairActor = 0;
    a[13].pairActor = 20;
    a[1].pairByte = 7;
    a[3].actionState = 9;
    mchSetPeriod(1);
    gmoFlowSet(0, 2);
    mchRun()->stepsThisFrame = 0;
    mchStep();
    EXPECT_EQ(a[1].pairActor, 5);    // 16 mirrored to 5, then exchanged
    EXPECT_EQ(a[12].pairActor, 16);
    EXPECT_EQ(a[2].pairActor, 9);    // 20 mirrored to 9
    EXPECT_EQ(a[13].pairActor, 0);   // 0 stays 0
    EXPECT_EQ(a[12].pairByte, 7);
    EXPECT_EQ(a[3].actionState, 0);
    EXPECT_EQ(gmoFlowGet(0), 3);
}

TEST_F(MatchHost, TheLookAtTimer) {
    for (int n = 0; n < 200 && gmoFlowGet(0) != 4; ++n) frame();
    ASSERT_EQ(gmoFlowGet(0), 4);
    MatchActor* a = mchActor(5);
    MotionController* c = a->controller.get();
    struct Case {
        u8 timer;
        bool owner;
        u8 target, want, mode;
    } cases[] = {
        {50, false, 0, 49, 2},     // keeps looking
        {200, false, 0, 199, 0},   // waits
        {0, true, 4, 192, 0},      // the owner pauses for less
        {0, true, 31, 255, 0},     // unless he looked at the goal
        {0, false, 4, 255, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.timer));
        c->lookTimer = k.timer;
        c->look.target = k.target;
        mchRun()->ballOwner = k.owner ? 5 : 0;
        mchRun()->ballHolder = 0;
        mchRun()->stepsThisFrame = 0;
        mchStep();
        EXPECT_EQ(c->lookTimer, k.want);
        EXPECT_EQ(c->look.kind, k.mode);
    }
}

// The phases in their order, the clock through both halves and the log it leaves.
TEST_F(MatchHost, AShortMatchThroughItsPhases) {
    logCapture(true);
    std::vector<s32> phases;
    for (int n = 0; n < 20000 && !gwbGet()->run.matchOver; ++n) {
        frame();
        const s32 ph = gmoFlowGet(0);
        if (phases.empty() || phases.back() != ph) phases.push_back(ph);
    }
    ASSERT_TRUE(gwbGet()->run.matchOver);
    ASSERT_GE(phases.size(), 6u);
    EXPECT_EQ((std::vector<s32>(phases.begin(), phases.begin() + 4)), (std::vector<s32>{1, 2, 3, 4}));
    EXPECT_EQ(mchRun()->period, 1);
    EXPECT_EQ(mchRun()->endsSwapped, 1);
    EXPECT_TRUE(logContains("game: period 1 begins, ends changed"));
    // a time stamp for every minute of both halves, the added time stamped once per half
    std::vector<u8> minutes;
    u32 lineups = 0, goals = 0;
    for (u32 i = gmoEvBegin(); i < gmoEvEnd(); ++i) {
        if (gmoEvKind(i) == GMO_EV_TIME) minutes.push_back(gmoEvData(i)[1]);
        if (gmoEvKind(i) == GMO_EV_LINEUP || gmoEvKind(i) == GMO_EV_LINEUP_B) ++lineups;
        if (gmoEvKind(i) == GMO_EV_GOAL || gmoEvKind(i) == GMO_EV_GOAL_AGAINST) ++goals;
    }
    ASSERT_EQ(minutes.size(), 92u);
    for (u32 m = 0; m < 45; ++m) EXPECT_EQ(minutes[m], m);
    EXPECT_EQ(minutes[45], 0x80 | 45);
    EXPECT_EQ(minutes[46], 45);
    EXPECT_EQ(minutes[91], 0x80 | 90);
    EXPECT_EQ(gmoPeriodOfTime(minutes[45]), 0u);
    EXPECT_EQ(gmoPeriodOfTime(minutes[91]), 1u);
    EXPECT_EQ(lineups, 4u);   // one record per side at each kick-off of a half
    // one change a side at half time: squad slot 11 plays the last forward's place
    EXPECT_EQ(gmoEvCountKind(GMO_EV_CHANGE), 2u);
    EXPECT_EQ(mchActor(11)->slot, 11);
    EXPECT_EQ(mchActor(22)->slot, 11);
    EXPECT_EQ(mchActor(11)->playerId, s16(mchPlayer(mchActor(11)->team, 11)->playerId));
    EXPECT_TRUE(logContains("game: change for team "));
    EXPECT_EQ(goals, u32(gmoGoals(0) + gmoGoals(1)));
    EXPECT_TRUE(logContains("game: full time: "));
}

TEST_F(MatchHost, TheSameSeedPlaysTheSameMatch) {
    matchrig::play(20000);
    std::vector<GmoEvent> first(gmoEngine("test")->events, gmoEngine("test")->events + gmoEvEnd());
    const u32 steps = mchGetStepCount();
    matchrig::halt();
    matchrig::boot();
    ASSERT_TRUE(matchrig::prepare(7));
    matchrig::play(20000);
    ASSERT_EQ(gmoEvEnd(), first.size());
    EXPECT_EQ(mchGetStepCount(), steps);
    EXPECT_EQ(std::memcmp(first.data(), gmoEngine("test")->events, first.size() * sizeof(GmoEvent)), 0);
}

}  // namespace
