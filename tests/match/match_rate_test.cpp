// The match frame rate by type, the phase start's wait, the holder and touch
// histories and who may take the ball.
#include "ball_fixture.h"

#include "gfx3d/fade.h"
#include "match/match_host.h"
#include "runtime/game_work.h"

namespace {

using MatchRate = BallFixture;

TEST_F(MatchRate, TypesGiveTheirRatesAndEveryOtherTypeRuns60) {
    struct Case { int type, fps; f32 factor, ticks; };
    const Case cases[] = {{0, 60, 1.0f, 256.0f}, {7, 60, 1.0f, 256.0f}, {1, 50, 1.2f, 256.0f * 50 / 60},
                          {2, 30, 2.0f, 128.0f}, {3, 15, 4.0f, 64.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        mchSetFrameRate(c.type);
        EXPECT_EQ(mchGetFrameRate(), c.fps);
        EXPECT_FLOAT_EQ(mchFrameFactor(), c.factor);
        EXPECT_FLOAT_EQ(motFrameFactor(), c.factor);
        EXPECT_FLOAT_EQ(mchRateValues()->ticksPerFrame, c.ticks);
        EXPECT_EQ(mchRateValues()->dragK, 4551266.0f);
    }
    // the type is kept as given; only type 1 runs at 50
    mchSetFrameRateType(2);
    EXPECT_EQ(mchGetFrameRateType(), 2);
    EXPECT_EQ(mchGetFrameRate(), 30);
    mchSetFrameRateType(1);
    EXPECT_EQ(mchGetFrameRate(), 50);
    EXPECT_EQ(gwbGet()->frameMode, 1);
}

TEST_F(MatchRate, ThePhaseWaitEndsOnThe47thCallAfterTheFadeIn) {
    gwbGet()->logicFrameRate = 30;
    mchSetPhaseStep(0);
    mchPhaseStartStep(5);
    EXPECT_EQ(mchGetPhaseStep(), 1);
    mchPhaseStartStep(0);
    mchPhaseStartStep(0);
    EXPECT_EQ(mchGetPhaseStep(), 3);
    // no counting before the fade-in has finished
    fadeResetRequest();
    for (int i = 0; i < 5; ++i) mchPhaseStartStep(0);
    EXPECT_EQ(mchRun()->phaseWaitCounter, 0);
    fadeRequest(0, 255);
    for (int i = 0; i < 4 && !fadeInFinished(); ++i) fadeRequestTask();
    ASSERT_TRUE(fadeInFinished());
    int calls = 0;
    while (mchGetPhaseStep() == 3 && calls < 100) {
        mchPhaseStartStep(0);
        ++calls;
    }
    EXPECT_EQ(calls, 47);
    EXPECT_EQ(mchGetPhaseStep(), 0);
}

TEST_F(MatchRate, TouchRecordsKeepHolderChangesKindsAndReplacedKinds) {
    BallState* b = balGet();
    std::memset(&b->touches, 0, sizeof b->touches);
    balClearKindHistory();
    b->touchKind = 0;
    b->kindDuration = 0;
    MatchRunState* r = mchRun();
    r->ballHolder = 4;
    balRecordTouch(7);
    // a new kind while the duration is 0 replaces the kind without a history entry
    EXPECT_EQ(b->touchKind, 7);
    EXPECT_EQ(b->touches.prevKinds[0], 255);
    EXPECT_EQ(b->touches.holderKinds[0], 7);
    EXPECT_EQ(b->touches.kinds[0], 7);
    EXPECT_EQ(b->touches.holders[0], 4);
    // the same kind with the same holder changes nothing
    const BallTouchRecord before = b->touches;
    balRecordTouch(7);
    EXPECT_EQ(std::memcmp(&before, &b->touches, sizeof before), 0);
    // a new kind after a duration enters the history with it
    b->kindDuration = 12;
    balRecordTouch(9);
    EXPECT_EQ(b->touches.prevKinds[0], 7);
    EXPECT_EQ(b->touches.prevDurations[0], 12);
    EXPECT_EQ(b->kindDuration, 0);
    EXPECT_EQ(b->touches.kinds[0], 9);
    EXPECT_EQ(b->touches.kinds[1], 7);
    EXPECT_EQ(b->touches.holderKinds[1], 0);   // the holder did not change
    // a new holder with the current kind: the holder-change and touch lists move
    r->ballHolder = 6;
    balRecordTouch(9);
    EXPECT_EQ(b->touches.holderKinds[0], 9);
    EXPECT_EQ(b->touches.holders[0], 6);
    EXPECT_EQ(b->touches.holders[1], 4);
}

TEST_F(MatchRate, HolderHistoryShiftsNewestFirst) {
    mchClearTouchHistory();
    for (u8 id = 1; id <= 11; ++id) {
        mchRun()->touchAge[0] = id;
        mchPushHolder(id);
    }
    MatchRunState* r = mchRun();
    EXPECT_EQ(r->touchHistory[0], 11);
    EXPECT_EQ(r->touchHistory[9], 2);   // actor 1 dropped out
    EXPECT_EQ(r->touchAge[0], 0u);
    EXPECT_EQ(r->touchAge[1], 11u);
    r->ballHolder = 3;
    mchSaveHolder();
    EXPECT_EQ(r->savedHolder, 3);
}

TEST_F(MatchRate, WhoMayTakeTheBall) {
    MatchActor* a = actor(5, 0.0f, 0.0f);
    BallState* b = balGet();
    struct Case { u8 holder; u16 kind; s32 range; u16 facing, ballDir, runDir; u16 motion; int want; };
    const Case cases[] = {
        {5, 3, 0, 0, 0x8000, 0x8000, 0, 1},         // the holder, ordinary kind
        {5, 13, 0, 0, 0x8000, 0x8000, 0, 0},        // the holder, kind 13: the range decides
        {5, 0, 0, 0, 0x8000, 0x8000, 0, 1},         // the holder, kind 0
        {5, 11, 0, 0, 0x8000, 0x8000, 0, 0},        // the holder, kind 11: the range decides
        {0, 3, 5888, 0, 0x8000, 0x8000, 0, 1},      // far enough
        {0, 3, 4353, 0, 0x3F00, 0x8000, 0, 1},      // the ball within 64 of the facing
        {0, 3, 4353, 0, 0x4100, 0x8000, 0, 0},
        {0, 3, 3000, 0, 0x8000, 0x2000, 0, 1},      // running where it faces
        {0, 3, 3000, 0, 0x8000, 0x2100, 0, 0},
        {0, 3, 3000, 0, 0x8000, 0x0000, 788, 0},    // a special motion never takes
        {0, 3, 2303, 0, 0x8000, 0x0000, 0, 0},      // too close
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        mchRun()->ballHolder = c.holder;
        b->touchKind = c.kind;
        a->runSpeed = c.range;
        a->facing = c.facing;
        b->dir = c.ballDir;
        a->runDir = c.runDir;
        a->controller->motion = c.motion;
        EXPECT_EQ(balMayTake(a), c.want);
    }
    // 255 ("none") and 0 name nobody: a slow actor 1 does not hold the ball by them
    MatchActor* one = actor(1, 0.0f, 0.0f);
    one->runSpeed = 0;
    b->touchKind = 0;
    for (u8 holder : {u8(255), u8(0)}) {
        mchRun()->ballHolder = holder;
        EXPECT_EQ(balMayTake(one), 0) << int(holder);
    }
    mchRun()->ballHolder = 1;
    EXPECT_EQ(balMayTake(one), 1);
}

TEST_F(MatchRate, ResetAtPutsTheBallAtRest) {
    BallState* b = balGet();
    b->speed = 900;
    b->vertSpeed = 3.0f;
    b->state = BALL_FLYING;
    balResetAt(100.0f, -200.0f);
    EXPECT_EQ(b->x, 100.0f);
    EXPECT_EQ(b->y, -28.0f);
    EXPECT_EQ(b->z, -200.0f);
    EXPECT_EQ(b->speed, 0);
    EXPECT_EQ(b->vertSpeed, 0.0f);
    EXPECT_EQ(b->state, BALL_STOPPED);
    EXPECT_EQ(b->prevPos[0], 100.0f);
    EXPECT_EQ(mchPercentOf30340(30340), 100);
    EXPECT_EQ(mchPercentOf30340(303), 0);
    EXPECT_EQ(mchFromPercentOf30340(50), 15170);
}

}  // namespace
