#include "watchers_rig.h"

namespace {

using said::has;

class Fouls : public wrig::Watchers {
protected:
    void SetUp() override {
        Watchers::SetUp();
        void* block[8] = {cmiGet()};
        cmtFoulWatchStart(block);
    }
    // The engine whistles a foul by `offender` on `victim` where the victim stands.
    void foul(u8 offender, u8 victim, u8 decision, bool penalty) {
        gmoFoulBegin(offender, victim, decision, penalty);
    }
    // Passes until the engine's stoppage is ready for its set piece.
    void toTheSetPiece() {
        while (gmoFoulStop()->steps < kFoulReady + 2) pass();
    }
};

// Hand-derived: the victim (team 0, attacking +x) brought down at (11000, 1000):
// inside the attacking box (0, 1, 8), beyond 4488 (39), the attacking third (9),
// the offender's own box (zone 5, bit 15), a booking (level 2, bit 38), and the
// offender's team not the user's (17, 23, 29).
TEST_F(Fouls, AFoulInTheBoxIsWhistledJudgedAndGivesAPenalty) {
    place(5, 11000, 1000);
    place(14, 11100, 1100);
    foul(14, 5, 2, true);
    pass();
    const FoulRecord* f = cmtFoulRecord();
    EXPECT_EQ(f->offender, 14);
    EXPECT_EQ(f->victim, 5);
    EXPECT_EQ(f->team, 1);
    EXPECT_EQ(f->zone, 5);
    EXPECT_EQ(cmtFoulLevel(f, 1), 2);
    EXPECT_EQ(cmtGetSituation(11), 1);
    toTheSetPiece();
    pass(3);
    EXPECT_EQ(events(), (std::vector<u32>{0, 1, 57, 124, 72, 62}));
    EXPECT_FALSE(has(said::gSaid[1], 0));   // nothing is being said that the whistle could cut
    const said::Said* given = last(57);
    ASSERT_NE(given, nullptr);
    for (s32 b : {0, 1, 8, 9, 15, 17, 23, 29, 38, 39}) EXPECT_TRUE(has(*given, b)) << b;
    for (s32 b : {3, 5, 19, 24, 28, 40}) EXPECT_FALSE(has(*given, b)) << b;
    const said::Said* seen = last(124);
    for (s32 b : {43, 44, 46, 49, 56}) EXPECT_TRUE(has(*seen, b)) << b;
    for (s32 b : {45, 47, 54, 57}) EXPECT_FALSE(has(*seen, b)) << b;
    EXPECT_TRUE(has(*last(72), 70));
    EXPECT_FALSE(has(*last(72), 62));
    EXPECT_TRUE(cmtTaskExists(58));
    EXPECT_FALSE(cmtTaskExists(41));
    // The kick is taken: the stoppage ends, play goes on with the late set.
    gmoFoulEnd();
    pass();
    EXPECT_EQ(cmtGetSituation(11), 0);
    EXPECT_EQ(cmtLateSetFlag(), 1);
    EXPECT_FALSE(cmtTaskExists(42));   // no free-kick outcome after a penalty
    EXPECT_EQ(gwbGet()->run.countdownActive, 1);
}

// A foul in midfield: a free kick, placed, taken on the 30th silent
// pass of its watch, and its outcome once play runs again.
TEST_F(Fouls, AFreeKickIsPlacedTakenAndFollowed) {
    place(5, 2000, 3000);
    foul(14, 5, 1, false);
    while (!cmtTaskExists(41) && gmoFoulStop()->steps < kFoulHold) pass();
    ASSERT_TRUE(cmtTaskExists(41));
    EXPECT_EQ(gmoFoulStop()->steps, kFoulReady);
    EXPECT_EQ(cmtFoulRecord()->zone, 3);   // the offender's build-up area
    u32 n = 0;
    while (count(58) == 0 && n < 20) pass(), ++n;
    EXPECT_EQ(n, 10u);   // the first run after the watch's delay places the ball
    cmtQueueSpeech(13, 0, 0, 0);   // the commentator is busy: these passes do not count
    ASSERT_TRUE(cmtIsBusy());
    pass(20);
    cmtResetSpeech();
    n = 0;
    while (count(59) == 0 && n < 40) pass(), ++n;
    EXPECT_EQ(n, 30u);
    gmoFoulEnd();
    pass(2);
    EXPECT_EQ(count(60), 1u);
    EXPECT_FALSE(cmtTaskExists(41));
    EXPECT_EQ(events().front(), 0u);
    EXPECT_EQ(cmtFoulRecord()->phaseCount, 0);
}

// Replay stoppages (H without K) follow the foul watch's stoppage path but
// record no foul.
TEST_F(Fouls, AReplayStoppageRecordsNoFoul) {
    cond('H', 1);
    pass(3);
    EXPECT_EQ(cmtGetSituation(11), 1);
    EXPECT_EQ(cmtFoulRecord()->offender, 255);
    EXPECT_TRUE(events().empty());
    cond('H', 0);
    pass();
    EXPECT_EQ(cmtGetSituation(11), 0);
}

TEST_F(Fouls, DecisionLevelsAndLostPlayers) {
    FoulRecord* f = cmtFoulRecord();
    f->team = 1;
    f->offender = 14;
    MatchPlayer* p = mchPlayer(1, mchActor(14)->slot);
    ASSERT_NE(p, nullptr);
    struct Case {
        u8 byte;
        u8 countA;
        s32 level;
        u8 repeat;
        u8 lostTeam;
    } cases[] = {
        {0, 0, 1, 0, 255},   // no card counts as level 1
        {2, 1, 2, 0, 255},
        {2, 1, 2, 1, 255},   // level 2 twice in a row
        {3, 1, 3, 0, 255},   // a level-3 decision with count A 1 keeps the player
        {3, 2, 3, 0, 1},     // with count A 2 he is lost, as on level 4
        {5, 2, 3, 0, 1},     // a byte above 4 records no level
    };
    for (const Case& c : cases) {
        gmoMatchState()->decision = c.byte;
        p->matchCounts[0] = c.countA;
        cmtFoulRecordDecision(f);
        EXPECT_EQ(cmtFoulLevel(f, 1), c.level) << int(c.byte);
        EXPECT_EQ(f->repeatLevel2, c.repeat) << int(c.byte);
        EXPECT_EQ(f->lostTeam, c.lostTeam) << int(c.byte);
    }
    EXPECT_EQ(f->lostByPeriod[1][0], 1);
    EXPECT_EQ(f->lostLevel, 3);
    s32 out = -1;
    gmoMatchState()->decision = 5;
    EXPECT_EQ(cmtFoulDecisionLevel(&out), 0);
    EXPECT_EQ(out, -1);
    // Team 255 indexes no level.
    f->team = 255;
    gmoMatchState()->decision = 4;
    EXPECT_EQ(cmtFoulRecordDecision(f), 0);
    EXPECT_EQ(cmtFoulLevel(f, 255), 0);
    p->matchCounts[0] = 0;
}

// A player fouled again counts in his entry; a sixth distinct player finds
// the list full and nothing past it is written.
TEST_F(Fouls, TheFouledListCountsRepeatsAndIsBounded) {
    FoulRecord* f = cmtFoulRecord();
    f->fouledCount = 0;
    f->team = 1;
    f->victim = 5;
    gmoCommentaryKind()[0] = 8;
    CommentaryTask* t = cmtTaskCreate(0x80000059, cmtSayFouledAgain, 3, nullptr);
    t->data[4] = f;
    cmtTaskRun();
    t = cmtTaskCreate(0x80000059, cmtSayFouledAgain, 3, nullptr);
    t->data[4] = f;
    cmtTaskRun();
    EXPECT_EQ(f->fouledCount, 1);
    EXPECT_EQ(f->fouledList[0].count, 2);
    EXPECT_EQ(f->fouledList[0].team, 0);
    EXPECT_EQ(f->fouledList[0].slot, mchActor(5)->slot);
    const said::Said* again = last(155);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(has(*again, 7));   // kind 8
    for (u8 s = 20; s < 25; ++s) cmtFouledListAdd(f, 1, s);
    EXPECT_EQ(f->fouledCount, 5);
    EXPECT_EQ(cmtFouledListAdd(f, 1, 30), 0);
    EXPECT_EQ(f->fouledCount, 5);
    EXPECT_EQ(cmtFouledListAdd(f, 1, 20), 1);
    EXPECT_EQ(f->fouledList[1].count, 2);
    gmoCommentaryKind()[0] = 0;
}

TEST_F(Fouls, TheLateFoulWindowFollowsTheClearStamp) {
    struct Case {
        f32 seconds;
        bool late;
        u8 bits;
    } cases[] = {{2.0f, true, 1}, {3.5f, true, 3}, {0.5f, false, 0}, {5.0f, false, 0}};
    for (const Case& c : cases) {
        cmtTaskShutdown();
        cmtTaskInit(pool, kCmtPoolSize);
        void* block[8] = {cmiGet()};
        cmtFoulWatchStart(block);
        *cmtFoulLateBits() = 0;
        cmtZoneStats()->activeFrames = 1000;
        cmtEventLog()->clearWord = 1000 - cmtFrames(c.seconds) + 1;   // the pass adds a frame
        gmoFoulReset();
        foul(14, 5, 1, false);
        cmtZoneStats()->activeFrames++;
        cmtFoulWait(cmtTaskFind(5));   // the line task is created, not yet run
        EXPECT_EQ(*cmtFoulLateBits(), c.bits) << c.seconds;
        EXPECT_EQ(cmtTaskHasCallback(0x80000029, cmtSayFoulGiven), !c.late) << c.seconds;
    }
}

TEST_F(Fouls, TheResetsByKind) {
    FoulRecord* f = cmtFoulRecord();
    f->zone = 5;
    f->deepLowLevel = 1;
    f->levels[0] = 3;
    f->lostMinute = 20;
    cmtFoulRecordReset(3);
    EXPECT_EQ(f->zone, 1);
    EXPECT_EQ(f->levels[0], 3);
    cmtFoulRecordReset(2);
    EXPECT_EQ(f->levels[0], 0);
    EXPECT_EQ(f->lostMinute, 20);
    cmtFoulRecordReset(1);
    EXPECT_EQ(f->lostMinute, 255);
    EXPECT_EQ(f->lostLevel, 1);
    EXPECT_EQ(f->fouledList[4].team, 255);
    EXPECT_FLOAT_EQ(cmtFoulWindowLow(), 1.0f);
    EXPECT_FLOAT_EQ(cmtFoulWindowLate(), 3.0f);
}

}  // namespace

namespace {

// Languages 5 and 6 say the foul by its phases: the short seen line once the
// decision has been shown three passes, the fouled-again and verdict lines
// when it is made, the delayed line 30 passes after the foul was seen.
TEST_F(Fouls, TheLanguageFiveLinesFollowThePhases) {
    cmtGetContext()->language = 5;
    cmtFoulRecordReset(1);
    EXPECT_FLOAT_EQ(cmtFoulWindowLow(), 0.0f);
    EXPECT_FLOAT_EQ(cmtFoulWindowLate(), 4.0f);
    gmoCommentaryKind()[0] = 6;   // the decision is shown by stop condition A
    cmtFoulRecord()->phase = 0;   // as the work area starts; no reset touches it
    place(5, 2000, 3000);
    foul(14, 5, 2, false);
    while (gmoFoulStop()->steps < kFoulHold - 1) pass();
    EXPECT_EQ(events(), (std::vector<u32>{1, 57, 124, 155, 72, 71, 58, 59}));
    const said::Said* brief = last(124);
    EXPECT_EQ(brief->bits, (std::vector<s32>{0, 2, 3}));   // level 2, a card shown, kind not 9
    EXPECT_EQ(count(0), 0u);   // no whistle line in these languages
    gmoCommentaryKind()[0] = 0;
    cmtGetContext()->language = 0;
}

}  // namespace
