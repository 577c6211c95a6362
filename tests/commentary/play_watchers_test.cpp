#include "watchers_rig.h"

#include "commentary/goal.h"

namespace {

using said::has;

class Periods : public wrig::Watchers {
protected:
    void SetUp() override {
        Watchers::SetUp();
        void* block[8] = {cmiGet()};
        cmtStartPeriodWatch(block);
    }
};

TEST_F(Periods, APeriodEndIsSaidBetweenMinutesFifteenAndSeventyFive) {
    struct Case {
        s32 minute;
        s32 objective;
        bool said;
    } cases[] = {{45, 0, true}, {14, 0, false}, {76, 0, false}, {45, 3, false}};
    for (const Case& c : cases) {
        said::gSaid.clear();
        cmiGet()->objective[1] = c.objective;
        gmoCondOverrides()->minute = c.minute;
        cond('J', 1);
        gwbGet()->run.countdownActive = 0;
        pass(3);
        EXPECT_EQ(cmtGetSituation(3), 1) << c.minute;
        EXPECT_EQ(cmtGetSituation(4), 1) << c.minute;
        EXPECT_EQ(count(105), c.said ? 1u : 0u) << c.minute << " " << c.objective;
        if (c.said) {
            ASSERT_NE(last(105), nullptr);
            EXPECT_EQ(last(105)->bits, (std::vector<s32>{0}));
        }
        // The next kick-off: the flags clear and the late set is installed again.
        cond('J', 0);
        gwbGet()->run.countdownActive = 1;
        pass();
        EXPECT_EQ(cmtGetSituation(3), 0);
        EXPECT_EQ(cmtGetSituation(4), 0);
        EXPECT_EQ(cmtLateSetFlag(), 1);
        cmtClearLateSet();
        cmtTaskEndFrom(4);
    }
}

// P and L at once: flags 3, 5 and 6, and L's period-end line before the break watch.
TEST_F(Periods, BothBreaksAtOnceSayThePeriodEndLine) {
    gmoCondOverrides()->minute = 30;
    cond('P', 1);
    cond('L', 1);
    pass(2);
    for (u32 f : {3u, 5u, 6u}) EXPECT_EQ(cmtGetSituation(f), 1) << f;
    EXPECT_EQ(count(105), 1u);
    EXPECT_EQ(count(43), 0u);
    EXPECT_FALSE(cmtTaskExists(38));
}

// An injury break: the interruption line, the break line once the player is
// up, and the restart line at the first new event once play runs again.
TEST_F(Periods, ABreakIsFollowedToItsRestart) {
    gwbGet()->run.workByteD = 5;
    cond('P', 1);
    pass();
    EXPECT_EQ(count(43), 1u);
    EXPECT_TRUE(cmtTaskExists(38));
    pass(5);
    EXPECT_EQ(count(44), 0u);
    cond('M', 1);
    pass();
    EXPECT_EQ(count(44), 1u);
    EXPECT_TRUE(has(*last(44), 0));   // flag 5: the break of condition P
    logEvent(4, 7);   // a new event while flag 3 holds says nothing yet
    pass();
    EXPECT_EQ(count(45), 0u);
    cond('P', 0);
    cond('M', 0);
    pass();
    EXPECT_EQ(cmtGetSituation(3), 0);
    logEvent(4, 7);
    pass();
    EXPECT_EQ(count(45), 1u);
    EXPECT_FALSE(cmtTaskExists(38));
    EXPECT_EQ(events(), (std::vector<u32>{43, 44, 45}));
}

class Replays : public wrig::Watchers {
protected:
    void SetUp() override {
        Watchers::SetUp();
        cmtGoalRecordReset(1);
        void* block[8] = {cmiGet()};
        cmtReplayWatchStart(block);
    }
};

// The replay line comes once per stoppage, only for replay kind 1 and while
// the commentator is silent.
TEST_F(Replays, TheStoppageAndReplayLines) {
    for (s32 kind : {1, 2}) {
        said::gSaid.clear();
        gmoMatchState()->cameraByte[0] = gmoMatchState()->cameraByte[1] = 5;
        gmoMatchState()->cameraWord = 0;
        cond('I', 1);
        cond('H', 1);
        pass();
        cond('I', 0);
        EXPECT_EQ(cmtGetSituation(10), 1);
        EXPECT_EQ(count(31), 1u);
        gmoCondOverrides()->replayKind = kind;
        gmoCrowdOverrides()->replay = 1;
        pass(4);
        EXPECT_EQ(cmtGetSituation(14), 1);
        EXPECT_EQ(count(32), kind == 1 ? 1u : 0u) << kind;
        cond('H', 0);
        gmoCrowdOverrides()->replay = 0;
        pass();
        EXPECT_EQ(cmtGetSituation(10), 0);
        EXPECT_EQ(cmtGetSituation(14), 0);
    }
}

TEST_F(Replays, TheRestartKindFollowsTheNewestEventFirst) {
    s32 k = 0;
    gmoMatchState()->cameraByte[0] = 5;
    logEvent(3, 5);
    mchActor(5)->actionState = 2;
    cmtRestartKind(&k, cmtEventLog());
    EXPECT_EQ(k, 4);   // an attempt, whatever the camera shows
    logEvent(1, 5);
    mchActor(5)->runDir = 1000;
    cmtRestartKind(&k, cmtEventLog());
    EXPECT_EQ(k, 1);
    mchActor(5)->runDir = 50000;
    cmtRestartKind(&k, cmtEventLog());
    EXPECT_EQ(k, 5);
    mchActor(5)->actionState = 4;
    cmtRestartKind(&k, cmtEventLog());
    EXPECT_EQ(k, 2);
}

class InPlay : public wrig::Watchers {};

TEST_F(InPlay, AShotTypeEventIsSaidWithItsTeam) {
    void* block[8] = {cmiGet(), cmtEventLog(), cmtLeadTracker(), cmtZoneStats()};
    cmtStartShotWatch(block);
    place(14, -12000, 0);   // team 1 attacking -x: deep in its attacking half
    logEvent(2, 14);
    pass();
    ASSERT_EQ(count(22), 1u);
    const said::Said* s = last(22);
    EXPECT_TRUE(has(*s, 15));   // not in its own penalty area
    EXPECT_FALSE(has(*s, 1));
    EXPECT_TRUE(has(*s, 19));   // the other side is goalless
    EXPECT_EQ(cmtMarkTime(cmtZoneStats(), 2, 1), s32(cmtZoneStats()->activeFrames));
}

// The shot-type line reads the kick before it by its kick type (byte 33),
// not by its contact code (byte 5).
TEST_F(InPlay, TheShotLineReadsTheKickTypeOfTheKickBeforeIt) {
    struct Case {
        u8 kick, contact, byte6;
        std::vector<s32> set, clear;
    } cases[] = {
        {7, 0, 0, {7}, {10, 36, 37}},
        {8, 16, 0, {7, 10, 6}, {36, 37}},
        {4, 0, 0, {37}, {7, 36}},
        {4, 0, 1, {36}, {7, 37}},
        {0, 7, 0, {}, {7, 10, 36, 37}},   // a contact code of 7 is no kick at goal
    };
    for (const Case& c : cases) {
        said::gSaid.clear();
        cmtTaskEndFrom(4);
        void* block[8] = {cmiGet(), cmtEventLog(), cmtLeadTracker(), cmtZoneStats()};
        cmtStartShotWatch(block);
        std::memset(cmtEventLog()->events, 0, sizeof cmtEventLog()->events);
        place(14, -12000, 0);
        logEvent(1, 13, c.kick, c.contact);   // a team-mate's kick, then the shot-type event
        cmtEventLog()->events[0][6] = c.byte6;
        logEvent(2, 14, 0, 16);
        pass();
        ASSERT_EQ(count(22), 1u) << int(c.kick);
        for (s32 b : c.set) EXPECT_TRUE(has(*last(22), b)) << int(c.kick) << " bit " << b;
        for (s32 b : c.clear) EXPECT_FALSE(has(*last(22), b)) << int(c.kick) << " bit " << b;
    }
}

// Task 22 takes a kick at goal by its kick type, whatever its contact code.
TEST_F(InPlay, TheShotWatchTakesAKickAtGoalWhateverItsContact) {
    struct Case {
        u8 kick, contact;
        bool taken;
    } cases[] = {{7, 16, true}, {8, 0, true}, {4, 7, false}, {0, 8, false}};
    for (const Case& c : cases) {
        cmtTaskEndFrom(4);
        cmtTaskKillById(22);
        pass();   // the killed task goes
        void* block[8] = {cmiGet(), cmtEventLog(), cmtLeadTracker(), cmtZoneStats()};
        cmtShotWatchStart(block);
        logEvent(1, 14, c.kick, c.contact);
        pass();
        EXPECT_EQ(cmtTaskHasCallback(22, cmtShotFollow), c.taken) << int(c.kick) << " " << int(c.contact);
    }
}

// The kick-at-goal line's bit 5 is a kick of type 8 (byte 33), not a contact code of 8 (byte 5).
TEST_F(InPlay, TheKickAtGoalLineReadsItsKickType) {
    struct Case {
        u8 kick, contact;
        bool bit5;
    } cases[] = {{8, 0, true}, {8, 16, true}, {7, 8, false}, {7, 0, false}};
    for (const Case& c : cases) {
        said::gSaid.clear();
        cmtTaskEndFrom(4);
        cmtTaskKillById(22);
        pass();
        void* block[8] = {cmiGet(), cmtEventLog(), cmtLeadTracker(), cmtZoneStats()};
        cmtShotWatchStart(block);
        place(14, -9000, 0);
        logEvent(1, 14, c.kick, c.contact);
        pass(2);
        ASSERT_EQ(count(19), 1u) << int(c.kick) << " " << int(c.contact);
        EXPECT_EQ(has(*last(19), 5), c.bit5) << int(c.kick) << " " << int(c.contact);
    }
}

// The follow chain: a take-over by a running player, followed while the
// engine's classification stays 0, said once it comes to a point.
// The follow chain: a take-over by a running player is followed until the
// engine's classification comes to a point (1 or 2, said) or ends (255).
TEST_F(InPlay, AFollowedTakeOverIsSaidWhenItComesToAPoint) {
    void* block[8] = {cmiGet(), cmtEventLog(), cmtLeadTracker(), cmtZoneStats()};
    cmtStartFollowWatch(block);
    mchActor(5)->runSpeed = 100;
    auto takeOver = [&](f32 x) {
        place(5, x, 0);
        logEvent(4, 16);
        logEvent(10, 5);
        cmtEventLog()->events[0][32] = 1;
        pass();
        EXPECT_TRUE(cmtTaskHasCallback(19, cmtFollowOn));
        cmtEventLog()->isNew = 0;
        pass();
        EXPECT_TRUE(cmtTaskHasCallback(19, cmtFollowWait));
        pass();
    };
    takeOver(0);   // nothing came of it
    EXPECT_EQ(count(18), 0u);
    takeOver(7000);   // deep in the other half: a point worth a line
    ASSERT_EQ(count(18), 1u);
    EXPECT_TRUE(has(*last(18), 4));   // the classification's out byte
    EXPECT_TRUE(has(*last(18), 6));    // the attacking band
    EXPECT_FALSE(has(*last(18), 15));  // he made the newest event himself
    EXPECT_FALSE(has(*last(18), 16));
}

class Pressure : public wrig::Watchers {
protected:
    void SetUp() override {
        Watchers::SetUp();
        void* block[8] = {cmiGet(), cmtEventLog(), cmtLeadTracker(), cmtZoneStats()};
        cmtPressureWatchStart(block);
        // The newest run-start entry: an ordinary pass.
        u8* h = gmoPresentationState()->history[0];
        const u32 type = 1;
        std::memcpy(h + 4, &type, 4);
        h[8] = 9;
        h[9] = 4;
    }
    void onTheWing(u8 a) {
        gwbGet()->run.markedActor = a;
        gwbGet()->run.touchHistory[0] = a;
        place(a, 9000, 6500);
        logEvent(4, a);
    }
};

// The first pressure spell is said at once; a new spell within five seconds
// of it is not.
TEST_F(Pressure, TheFirstSpellIsSaidAtOnceAndTheNextWaits) {
    onTheWing(9);
    pass();
    ASSERT_EQ(count(25), 1u);
    const said::Said* s = last(25);
    for (s32 b : {13, 18, 19, 27, 28}) EXPECT_TRUE(has(*s, b)) << b;
    EXPECT_TRUE(cmtTaskHasCallback(28, cmtPressureWatch));
    gwbGet()->run.markedActor = 0;   // the spell lapses
    pass();
    EXPECT_TRUE(cmtTaskHasCallback(28, cmtPressureWait));
    pass(cmtFrames(2));
    onTheWing(9);
    pass();
    EXPECT_EQ(count(25), 1u);
}

// The stand-in links an actor to the first of eleven in its own block, so
// both counts here run over team 0's actors from actor 1 on.
TEST_F(Pressure, BoxAttackersAreCountedAgainstTheDefenders) {
    for (u32 a : {9u, 10u, 11u}) place(a, 11000, 0);
    for (u32 a : {2u, 3u}) place(a, -11000, 0);
    u32 n = 0;
    EXPECT_EQ(cmtCountBoxAttackers(&n, 1), 1);   // three against the keeper and one more
    EXPECT_EQ(n, 3u);
    const s32 pick = cmtGetContext()->featuredSlot;
    EXPECT_TRUE(pick == 9 || pick == 10 || pick == 11);
    for (u32 a = 4; a <= 8; ++a) place(a, -11000, 0);
    EXPECT_EQ(cmtCountBoxAttackers(&n, 1), 0);
    for (u32 a = 9; a <= 11; ++a) place(a, 0, 0);
    EXPECT_EQ(cmtCountBoxAttackers(&n, 1), 0);
    EXPECT_EQ(cmtGetContext()->featuredSlot, 255);
}

}  // namespace
