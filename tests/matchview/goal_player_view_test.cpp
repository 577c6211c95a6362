// Camera types 13 and 12 by the cases worked out by hand.
#include "camera_fixture.h"

#include "match/match_users.h"
#include "match/user_actors.h"

#include <cmath>

namespace {

using Views = CameraFixture;

TEST_F(Views, GoalViewFromTheCentreSpotLooksAlongTheAttack) {
    mcmSettings()->cameraType = 13;
    setBall(0.0f, -28.0f, 0.0f);
    mcmBroadcastSnap();
    EXPECT_EQ(camGetFocal(), 400.631f);
    // A quarter of the 65536 steps in a full turn.
    EXPECT_EQ(mcmSettings()->viewAngle, 16384);
    // one subject: zoom 1.2 + 0.5 x 0.5, the eye 6670 x cos(pitch) behind it on -x
    const Vec4 e = eye(), t = target();
    EXPECT_LT(e.x, -3000.0f);
    EXPECT_NEAR(e.z, 0.0f, 1.0f);
    EXPECT_GT(t.x, e.x);
    EXPECT_NEAR(t.z, 0.0f, 1.0f);
    const f32 horiz = -e.x;   // B x is the ball's x minus R sin H
    // The pitch has sine 0.4, so its cosine is about 0.917 and the eye stands 6670 x 0.917, some
    // 6113, behind the ball on the ground.
    EXPECT_NEAR(horiz, 6670.0f * std::sqrt(1.0f - 0.4f * 0.4f) + 1.0f, 2.0f);
}

TEST_F(Views, GoalViewFreezesInASetPiece) {
    mcmSettings()->cameraType = 13;
    setBall(3000.0f, -28.0f, 2000.0f);
    mcmBroadcastSnap();
    const Vec4 e0 = eye();
    mchRun()->situation = 6;
    // The ball crosses to the other half, which would move the eye far in open play; exact
    // equality shows that not even smoothing runs on.
    setBall(-5000.0f, -28.0f, -2000.0f);
    for (int i = 0; i < 5; ++i) mcmBroadcastLive();
    EXPECT_EQ(eye().x, e0.x);
    EXPECT_EQ(eye().z, e0.z);
}

TEST_F(Views, MirroredGoalViewStandsOnTheOtherEnd) {
    CameraPair p{};
    setBall(0.0f, -28.0f, 0.0f);
    // Direction -1 reverses the attack, so the eye stands at +x and looks towards -x. The result
    // goes into the pair and is checked there.
    mcmGoalViewCompute(-1.0f, &p, 1);
    EXPECT_GT(p.eye[0], 3000.0f);
    EXPECT_LT(p.target[0], p.eye[0]);
}

TEST_F(Views, PlayerViewWithFiveUsersFallsBackToTypeTwo) {
    for (int u = 0; u < 5; ++u) {
        // Five users, each with a player of his own, actors 2 to 6, are more than this view can
        // serve.
        mchUser(u)->userNo = u8(u);
        mchSetUserActor(u, u8(2 + u));
    }
    mcmSettings()->cameraType = 12;
    mcmRequestMode(3);
    setBall(1000.0f, -28.0f, 0.0f);
    mcmUpdate();
    EXPECT_EQ(mcmSettings()->cameraType, 2);
    // the frame ran again as type 2, smoothed from the reset's eye
    EXPECT_FLOAT_EQ(eye().y, (-5800.0f + -10000.0f * 7.0f) / 8.0f);
    EXPECT_EQ(camGetFocal(), 1430.0f);
}

TEST_F(Views, PlayerViewStandsLowBehindTheControlledPlayer) {
    mchUser(0)->userNo = 0;
    mchSetUserActor(0, 5);
    MatchActor* a = place(5, 2000.0f, 1000.0f);
    a->facing = 0;
    mcmSettings()->cameraType = 12;
    setBall(2100.0f, -28.0f, 1000.0f);
    CameraPair p{};
    mcmPlayerView(&p, 0);
    EXPECT_EQ(camGetFocal(), 383.76f);
    EXPECT_FLOAT_EQ(p.eye[1], -0.377f * 2384.0f);
    EXPECT_FLOAT_EQ(p.target[1], -444.8f);
    // The distance of 2384 is measured on the ground only; the eye's height is 0.377 of it, about
    // 899.
    EXPECT_NEAR(std::hypot(p.eye[0] - p.target[0], p.eye[2] - p.target[2]), 2384.0f, 1.0f);
    EXPECT_LT(p.eye[0], p.target[0]);   // behind him, towards +x's attack
}

TEST_F(Views, TurnTowardSlowsNearTheOppositeDirection) {
    // Past a quarter turn the step shrinks with the angle left to the opposite direction: 0.1416 /
    // 1.5708 is about 0.09 of the full step. This keeps the view from whipping round when the
    // wanted side flips.
    EXPECT_NEAR(mcmTurnToward(0.0f, 3.0f, 0.31415f), 0.31415f * (3.14159265f - 3.0f) / 1.5707963f, 1e-5f);
    EXPECT_NEAR(mcmTurnToward(0.0f, 0.2f, 0.31415f), 0.2f, 1e-6f);
    EXPECT_NEAR(mcmHeadingBetween(0.0f, 0.0f, 100.0f, 0.0f, 9.0f), 3.14159265f / 2.0f, 1e-3f);
    // Two equal points have no direction, so the fallback comes back untouched.
    EXPECT_EQ(mcmHeadingBetween(5.0f, 5.0f, 5.0f, 5.0f, 9.0f), 9.0f);
}

}  // namespace
