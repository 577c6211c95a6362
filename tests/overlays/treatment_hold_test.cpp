// A treatment is seen on the pitch before the restart: play stands in view
// while the players stop round the man down under a close-up, the ball lies
// where play stopped, nothing is counted; at the hold's end the restart begins
// over the black picture, and the next step puts back everything the show
// moved, so that the match goes on as if play had stood still.
#include "stoppage_rig.h"

#include "console/log.h"
#include "match/ball_step.h"
#include "match/injuries.h"
#include "match/match_actors.h"
#include "matchview/match_camera.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "overlays/game/game_fouls.h"
#include "overlays/game/game_stats.h"
#include "overlays/game/game_stoppage_show.h"
#include "runtime/game_work.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class TreatmentHold : public StoppageRig {
protected:
    void SetUp() override {
        StoppageRig::SetUp();
        mcmSetModeCallback(mcmChangeMode);
        mcmRequestMode(8);
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        logCapture(false);
        StoppageRig::TearDown();
    }
    // Actor 5 (team 0) goes down hurt at (4000, 0): his fall reaches the frame
    // at which play stops for him.
    GmoEngine* downAt() {
        GmoEngine* e = gmoEngine("test");
        MatchActor* hurt = mchActor(5);
        hurt->pos[0] = 4000, hurt->pos[2] = 0;
        hurt->actionState = 20;
        motSetAtFrame(hurt->controller.get(), 595, 12.0f);
        InjuryWork* w = mchInjuryWork();
        w->down = DownRecord{1, 5, 0, hurt->slot, {0, 0}};
        e->fallen = 5;
        e->injuryStage = 1;
        return e;
    }
};

f32 distance(const MatchActor* a, const MatchActor* b) { return std::hypot(a->pos[0] - b->pos[0], a->pos[2] - b->pos[2]); }

TEST_F(TreatmentHold, PlayStandsInViewRoundTheManDownThenTheRestartTakesUpWherePlayStopped) {
    gmoFlowSet(0, 4);
    GmoEngine* e = downAt();
    // a team-mate jogs by a few yards off, an opponent runs on with the ball at his feet
    MatchActor* mate = mchActor(6);
    MatchActor* opp = mchActor(16);
    mate->pos[0] = 5500, mate->pos[2] = 900, mate->runSpeed = 1500;
    opp->pos[0] = 2000, opp->pos[2] = -3000, opp->runSpeed = 3000, opp->runDir = opp->facing = 0;
    balGiveToActor(opp);
    gwbGet()->run.ballHolder = 16;
    gwbGet()->run.countdownActive = 1;
    gwbGet()->run.skipSecondStep = 0;
    const MatchActor mateThen = *mate, oppThen = *opp;
    const MotionController fallThen = *mchActor(5)->controller.get();
    const BallState ballThen = *balGet();
    const u32 possession = e->stats.possession[0] + e->stats.possession[1];

    ASSERT_EQ(gmoInjuryStep(), 1) << "play stops for him";
    EXPECT_EQ(e->injuryStage, 2);
    EXPECT_EQ(gmoTreatmentHoldsRestart(), 1);
    EXPECT_EQ(gmoFlowGet(0), 4) << "the restart waits for the treatment's hold";
    EXPECT_EQ(gmoRestartValue(0), s32(GMO_RESTART_FREE_KICK));
    EXPECT_EQ(gwbGet()->run.skipSecondStep, 1) << "one step a frame from the stop on";
    EXPECT_EQ(mcmGetMode(), 10) << "the camera closes in";
    EXPECT_EQ(gmoFocusBody(), 5) << "on the man down";
    EXPECT_TRUE(logContains("camera: the treatment shown close up (actor 5,"));

    u32 steps = 0;
    while (gmoFlowGet(0) == 4 && steps < 400) {
        gwbGet()->run.skipSecondStep = 0;
        ASSERT_EQ(gmoTreatmentHoldStep(e), 1) << "step " << steps;
        EXPECT_EQ(gwbGet()->run.skipSecondStep, 1) << "step " << steps;
        gmoPlayStepC();   // nobody plays on, and he does not fall again
        gmoPlayStepE();   // a dead ball gives no throw-in or corner
        gmoStatFrameStep(1);
        EXPECT_EQ(gmoPlayEnded(), 0) << "a period cannot end while he is treated";
        EXPECT_EQ(gmoLookAtBlock(), 1);
        EXPECT_EQ(gmoWatchedPhase(), 3) << "to the crowd and the commentary play stands for a restart";
        EXPECT_GE(balGet()->contactDelay, 1);
        ++steps;
    }
    // Three seconds of treatment in view, the restart's fade at its end.
    EXPECT_GE(steps, 90u);
    EXPECT_LT(steps, 400u);
    EXPECT_EQ(gmoFlowGet(0), 3);
    EXPECT_EQ(gmoFlowGet(1), 0);
    EXPECT_EQ(e->injuryStage, 2) << "he is still being treated";
    EXPECT_EQ(e->stats.possession[0] + e->stats.possession[1], possession) << "nothing is counted while play stands";
    EXPECT_EQ(opp->runSpeed, 0) << "the man with the ball has come to a stop";
    EXPECT_LT(distance(mate, mchActor(5)), distance(&mateThen, mchActor(5))) << "his team-mate goes over to him";
    const u16 toward = gmoActorAngleToPoint(opp, 4000.0f, 0.0f);
    EXPECT_LT(std::abs(s16(opp->facing - toward)), 2048) << "the others turn to him";
    EXPECT_EQ(mchActor(5)->controller->motion, 595) << "he stays down";

    // The restart's first step puts back what play stood at when it stopped.
    gmoStepPre();
    EXPECT_EQ(gmoShowRunning(), GMO_SHOW_NONE);
    EXPECT_EQ(gmoTreatmentHoldsRestart(), 0);
    EXPECT_EQ(gmoWatchedPhase(), 3);
    EXPECT_EQ(std::memcmp(mate, &mateThen, sizeof mateThen), 0) << "the team-mate stands where play stopped";
    EXPECT_EQ(std::memcmp(opp, &oppThen, sizeof oppThen), 0) << "so does the man on the ball";
    EXPECT_EQ(std::memcmp(mchActor(5)->controller.get(), &fallThen, sizeof fallThen), 0) << "his fall as it was";
    EXPECT_EQ(std::memcmp(balGet(), &ballThen, sizeof ballThen), 0);
    EXPECT_EQ(gwbGet()->run.ballHolder, 16);
    EXPECT_NE(mcmGetMode(), 10) << "the close-up is over";
    // The treatment ends as the restart is taken: he plays on.
    gmoFlowSet(1, 1);
    EXPECT_EQ(gmoRestartBusy(), 0) << "the hold took the treatment's time";
    EXPECT_EQ(e->injuryStage, 0);
    EXPECT_TRUE(logContains("treated, "));
}

// A show begun and reset with the match leaves nothing held.
TEST_F(TreatmentHold, AMatchResetEndsTheShow) {
    gmoFlowSet(0, 4);
    GmoEngine* e = downAt();
    ASSERT_EQ(gmoInjuryStep(), 1);
    gmoFoulReset();
    EXPECT_EQ(gmoShowRunning(), GMO_SHOW_NONE);
    EXPECT_EQ(gmoTreatmentHoldStep(e), 0);
    EXPECT_EQ(gmoLookAtBlock(), 0);
}

}  // namespace
