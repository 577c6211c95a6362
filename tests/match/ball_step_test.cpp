// Launches, the live frame step and the stored path it predicts.
#include "ball_fixture.h"

#include <cstdlib>

namespace {

using BallStep = BallFixture;

// Launches the ball from an actor and checks that what is predicted agrees with what the live ball
// then does. A launch sets direction, speed and lift, records the toucher and, for a moving ball,
// works out a landing point. Frame steps then move the ball and store its coming path, which the
// queries search for grass contacts. Height is negative upward, with kBallRestY as the ball's
// height on the grass.
TEST_F(BallStep, LaunchStates) {
    MatchActor* a = actor(3, 0.0f, 0.0f);
    MatchRunState* r = mchRun();
    // A marker value: a launch without speed has to leave it alone, while the ground pass replaces
    // it with 32767, meaning no landing point.
    r->landingX = 1234;
    balLaunch(a, 0, 0, 0, 1);
    EXPECT_EQ(balGet()->state, BALL_STOPPED);   // nothing given: no landing prediction
    EXPECT_EQ(r->landingX, 1234);
    balLaunch(a, 0, 6000, 0, 1);
    EXPECT_EQ(balGet()->state, BALL_ROLLING);   // a ground pass
    EXPECT_EQ(r->landingX, 32767);
    EXPECT_FLOAT_EQ(balGet()->vertSpeed, 0.0f);
    balLaunch(a, 16384, 8000, 12, 1);
    EXPECT_EQ(balGet()->state, BALL_FLYING);
    EXPECT_FLOAT_EQ(balGet()->vertSpeed, -188.0f * 12);
    EXPECT_EQ(balGet()->dir, 16384);
    // The speed before the kick is that of the previous launch, so this check depends on the order
    // of the launches.
    EXPECT_EQ(balGet()->preKickSpeed, 6000);
    EXPECT_EQ(balGet()->launchSpeed, 8000);
    EXPECT_EQ(r->ballHolder, 0);
    EXPECT_EQ(r->ballOwner, 0);
    EXPECT_EQ(r->possession[0], 0);
    EXPECT_EQ(r->possession[1], 1);
}

TEST_F(BallStep, TheToucherHistoryShiftsOnlyForANewToucher) {
    MatchActor* a = actor(3, 0.0f, 0.0f);
    MatchActor* b = actor(14, 100.0f, 0.0f);
    MatchRunState* r = mchRun();
    mchBallPlay()->challengeCount = 2;
    balLaunch(a, 0, 3000, 0, 1);
    balLaunch(a, 0, 3000, 0, 1);
    EXPECT_EQ(r->touchHistory[0], 3);
    // A second launch by the same actor does not shift the history, so the older slot still holds
    // 255 for nobody.
    EXPECT_EQ(r->touchHistory[1], 255);
    EXPECT_EQ(mchBallPlay()->challengeCount, 0);
    r->touchAge[0] = 9;
    balLaunch(b, 0, 3000, 0, 1);
    EXPECT_EQ(r->touchHistory[0], 14);
    EXPECT_EQ(r->touchHistory[1], 3);
    EXPECT_EQ(r->touchAge[0], 0u);
    // The age moves along with its toucher: the 9 set for actor 3 follows him to slot 1, and the
    // new toucher starts at 0.
    EXPECT_EQ(r->touchAge[1], 9u);
}

TEST_F(BallStep, ALiftedLaunchPredictsItsFirstGrassContact) {
    MatchActor* a = actor(3, 0.0f, 0.0f);
    balLaunch(a, 0, 9000, 14, 1);
    MatchRunState* r = mchRun();
    const s32 landX = r->landingX, landZ = r->landingZ;
    ASSERT_NE(landX, 32767);
    EXPECT_GT(landX, 0);
    EXPECT_EQ(landZ, 0);
    // the live ball meets the grass where the launch said
    BallState* b = balGet();
    s32 bounceX = 32767;
    for (int i = 0; i < 200 && bounceX == 32767; ++i) {
        balFrameStep();
        // The exact comparison works because a bounce sets the height to this very constant. The
        // position is cut to a whole number to match the form of the landing point.
        if (b->y == kBallRestY) bounceX = s16(s32(b->x));
    }
    EXPECT_EQ(bounceX, landX);
}

TEST_F(BallStep, TheStoredPathIsTheStepsTheLiveBallTakes) {
    MatchActor* a = actor(3, -2000.0f, 500.0f);
    balLaunch(a, 5000, 12000, 20, 1);
    BallState* b = balGet();
    balFrameStep();
    const s32 n = evsFramesFor60Hz(kPredFrames);
    ASSERT_EQ(n, 112);
    // Copied because later frame steps store a new path over these arrays.
    std::vector<f32> px(b->predX, b->predX + n), py(b->predY, b->predY + n), pz(b->predZ, b->predZ + n);
    std::vector<s32> ps(b->predSpeed, b->predSpeed + n);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        balFrameStep();
        // Entry 0 is the ball after the next step, so the index and the loop run together.
        // Equality is exact, since prediction and live ball go through the same arithmetic.
        EXPECT_EQ(b->x, px[i]);
        EXPECT_EQ(b->y, py[i]);
        EXPECT_EQ(b->z, pz[i]);
        EXPECT_EQ(b->speed, ps[i]);
    }
}

TEST_F(BallStep, PathQueries) {
    MatchActor* a = actor(3, 0.0f, 0.0f);
    balLaunch(a, 0, 7000, 10, 1);
    BallState* b = balGet();
    // No frame step has run since the launch, so the path has to be filled by hand before it is
    // searched.
    balPredictFrames(evsFramesFor60Hz(kPredFrames));
    int contacts[2] = {-1, -1}, k = 0;
    for (int i = 1; i < 112 && k < 2; ++i)
        if (b->predY[i] == kBallRestY) contacts[k++] = i;
    ASSERT_EQ(k, 2);
    // The answer is an index into the stored path, the same one the loop above found by scanning.
    EXPECT_EQ(balPredict(0.0f, 0), contacts[0]);
    EXPECT_EQ(balPredict(0.0f, 3), contacts[1]);   // mode 3 finds the second contact
    EXPECT_EQ(b->sim.y, kBallRestY);
    // nothing above the pitch: all the stored frames, landing point in sim
    mchRun()->landingX = 700;
    mchRun()->landingZ = -40;
    EXPECT_EQ(balPredict(100.0f, 0), 112);
    EXPECT_EQ(b->sim.x, 700.0f);
    EXPECT_EQ(b->sim.z, -40.0f);
}

TEST_F(BallStep, HandOverAndReset) {
    MatchActor* a = actor(7, 300.0f, -200.0f);
    balGiveToActor(a);
    MatchRunState* r = mchRun();
    EXPECT_EQ(r->ballHolder, 7);
    EXPECT_EQ(r->ballOwner, 7);
    EXPECT_EQ(balGet()->state, BALL_HELD);
    GmoBallPlayRecord* p = gmoBallPlayRecord();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->carrier, 7);
    EXPECT_EQ(p->word, 16);
    EXPECT_EQ(p->pos[0], 300.0f);
    balReportLoose();
    // The record is read through the pointer taken earlier; 255 means that nobody carries the
    // ball.
    EXPECT_EQ(p->carrier, 255);
    balReset();
    EXPECT_EQ(balGet()->state, BALL_STOPPED);
    EXPECT_EQ(balGet()->x, 0.0f);
    // Index 111 is the last of the 112 stored frames, so the reset covers the path to its end.
    EXPECT_EQ(balGet()->predY[111], kBallRestY);
}

}  // namespace
