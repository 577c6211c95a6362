// A foul's stoppage is played out in view before its set piece: the flow
// stays in play for the whole hold, the dead ball lies where play stopped and
// nobody plays it, the players come to a stop and the side against the free
// kick backs off the spot; only then does the restart (with its fade) begin.
#include "stoppage_rig.h"

#include "match/ball_step.h"
#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "overlays/game/game_fouls.h"
#include "runtime/game_work.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using FoulHold = StoppageRig;

f32 distance(const MatchActor* a, f32 x, f32 z) { return std::hypot(a->pos[0] - x, a->pos[2] - z); }

TEST_F(FoulHold, ThePlayIsSeenStandingThroughTheHoldThenTheRestartBegins) {
    GmoEngine* e = gmoEngine("test");
    ASSERT_NE(e, nullptr);
    gmoFlowSet(0, 4);
    // Actor 5 (team 0) brought down at (4000, 0) with the ball at his feet by
    // actor 16, who arrived at a run; actor 17 stands a yard from the spot.
    MatchActor* victim = mchActor(5);
    MatchActor* offender = mchActor(16);
    MatchActor* near = mchActor(17);
    victim->pos[0] = 4000, victim->pos[2] = 0;
    offender->pos[0] = 4100, offender->pos[2] = 100, offender->runSpeed = 3000;
    near->pos[0] = 4500, near->pos[2] = -400;
    balGiveToActor(victim);
    gwbGet()->run.ballHolder = 5;
    gwbGet()->run.countdownActive = 1;
    gmoFoulBegin(16, 5, 1, 0);
    gmoInjuryRestart(e, 0, 4000.0f, 0.0f);   // a free kick to team 0 at the spot

    ASSERT_EQ(gmoFoulHoldsRestart(), 1);
    EXPECT_EQ(gmoFlowGet(0), 4) << "the restart waits for the hold";
    EXPECT_EQ(gmoRestartValue(0), s32(GMO_RESTART_FREE_KICK));
    f32 ballAt[2] = {};
    for (u32 s = 0; s + kFoulRestartFade < kFoulHold; ++s) {
        ASSERT_EQ(gmoFlowGet(0), 4) << "step " << s;
        ASSERT_EQ(gmoFoulHoldStep(e), 1) << "step " << s;
        gmoPlayStepE();   // a dead ball gives no throw-in or corner meanwhile
        if (s == 0) {
            EXPECT_EQ(gwbGet()->run.ballHolder, 0) << "the ball is not carried on";
            ballAt[0] = balGet()->x, ballAt[1] = balGet()->z;
        }
        EXPECT_GE(balGet()->contactDelay, 1) << "step " << s;
        gmoFoulStep();
    }
    EXPECT_EQ(balGet()->x, ballAt[0]);
    EXPECT_EQ(balGet()->z, ballAt[1]);
    EXPECT_EQ(offender->runSpeed, 0) << "the offender has come to a stop";
    EXPECT_GE(distance(near, 4000.0f, 0.0f), 2350.0f) << "the other side backs off the spot";
    EXPECT_LT(distance(victim, 4000.0f, 0.0f), 1.0f);
    EXPECT_EQ(gwbGet()->run.countdownActive, 0) << "the clock stands while play does";
    EXPECT_EQ(gwbGet()->run.skipSecondStep, 1) << "one step a frame, as in a restart";
    // The hold is over: the restart phase begins with the set piece it was given,
    // its fade taking the last of the hold.
    EXPECT_EQ(gmoFoulHoldStep(e), 1);
    EXPECT_EQ(gmoFlowGet(0), 3);
    EXPECT_EQ(gmoFlowGet(1), 0);
    EXPECT_EQ(gmoRestartValue(0), s32(GMO_RESTART_FREE_KICK));
    EXPECT_EQ(gmoRestartBusy(), 1) << "the fade's steps are the hold's";
    for (u32 s = 0; s < kFoulRestartFade; ++s) gmoFoulStep();
    EXPECT_EQ(gmoRestartBusy(), 0) << "the restart itself does not hold longer";
    EXPECT_EQ(gmoFoulHoldStep(e), 1) << "play stands until the kick";
    gmoFoulEnd();
    EXPECT_EQ(gmoFoulHoldsRestart(), 0);
    EXPECT_EQ(gmoFoulHoldStep(e), 0);
    EXPECT_EQ(gwbGet()->run.countdownActive, 1);
}

}  // namespace
