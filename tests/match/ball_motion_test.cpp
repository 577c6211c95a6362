// The ball's motion step against steps computed by hand.
#include "ball_fixture.h"

#include "match/ball_motion.h"

namespace {

using BallMotionStep = BallFixture;

struct RollCase {
    const char* what;
    f32 dt;
    s32 speed, spin;
    s32 wantSpeed, wantSpin;
    f32 wantX;
    u8 wantState;
};

TEST_F(BallMotionStep, RollingAgainstHandComputedSteps) {
    // 1000: 1000 - 1000/32 = 968; spin 968/20 + 384 = 432; x += 968/256;
    //       damping 80 - 968/600 gives 955; less 20 is 935; drag 935^2/K leaves 934.
    // 270:  270; spin 667; damping gives 266, 246, drag 245; below 256 the ball stops.
    const RollCase cases[] = {
        {"dt 1", 1.0f, 1000, 0, 934, 432, 968.0f / 256.0f, BALL_ROLLING},
        {"dt 0 is taken as 1", 0.0f, 1000, 0, 934, 432, 968.0f / 256.0f, BALL_ROLLING},
        {"stops below rolling speed", 1.0f, 270, 270, 245, 245, 270.0f / 256.0f, BALL_STOPPED},
    };
    for (const RollCase& c : cases) {
        SCOPED_TRACE(c.what);
        BallMotion m = motion(BALL_ROLLING, c.speed, c.spin, 0.0f, kBallRestY);
        balMotionStep(1, m, c.dt);
        EXPECT_EQ(m.speed, c.wantSpeed);
        EXPECT_EQ(m.spin, c.wantSpin);
        EXPECT_FLOAT_EQ(m.x, c.wantX);
        EXPECT_FLOAT_EQ(m.z, 0.0f);
        EXPECT_EQ(m.state, c.wantState);
    }
}

TEST_F(BallMotionStep, AStoppedBallRestsOnTheGrass) {
    BallMotion m = motion(BALL_STOPPED, 245, 245, 12.0f, -40.0f);
    balMotionStep(0, m, 2.0f);
    EXPECT_EQ(m.speed, 0);
    EXPECT_EQ(m.vertSpeed, 0.0f);
    EXPECT_EQ(m.y, kBallRestY);
    m.state = 9;   // any other state behaves as stopped
    m.speed = 500;
    balMotionStep(1, m, 1.0f);
    EXPECT_EQ(m.speed, 0);
}

TEST_F(BallMotionStep, DragFallsAtTheKnee) {
    // In the air with no lift: vertSpeed 0 + 188. m = trunc(sqrt(188^2 + s^2)):
    // 22528 stays 22528 and costs 22528^2 / K = 111.5; 22529 becomes 13518 and
    // costs 13518 x 22529 / K = 66.9, so the faster ball keeps more speed.
    struct {
        s32 speed, want;
        f32 vert;
    } cases[] = {{22528, 22416, 188.0f - 22528.0f * 188.0f / 4551266.0f},
                 {22529, 22462, 188.0f - 13518.0f * 188.0f / 4551266.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        BallMotion m = motion(BALL_FLYING, c.speed, 0, 0.0f, -500.0f);
        balMotionStep(1, m, 1.0f);
        EXPECT_EQ(m.speed, c.want);
        EXPECT_NEAR(m.vertSpeed, c.vert, 1e-3);
        EXPECT_FLOAT_EQ(m.x, f32(c.speed) / 256.0f);
        EXPECT_EQ(m.state, BALL_FLYING);
    }
}

TEST_F(BallMotionStep, ABounceWithBackspinReversesTheBall) {
    // Falls from -28.5 by 1024/256 to -24.5: a bounce. f = 2 x trunc(2000 / 1025) = 2;
    // speed 2000 - 2000 x 38 / 256 = 1704; r = 139, vertSpeed -1024 x 139 / 256 = -556.
    // Spin exchange: h = 33, q = (852 + 30000) / 8 = 3856, c = 33 q^2 / 512 / 28 = 34226,
    // speed 1704 - 34226 = -32522; vertSpeed -556 - 28 x 34522 / 256 = -4331;
    // spin min(-16261, -8130 - 24000 + 1024) = -31106. Reversed: dir + 32768,
    // speed 7 x 32522 / 10 = 22765, spin 4 x 31106 / 10 = 12442. Drag: m from
    // sqrt(4331^2 + 22765^2) = 23173 less 9011 = 14162; speed 22765 - 70.8 = 22694.
    BallMotion m = motion(BALL_FLYING, 2000, -30000, 1024.0f, -28.5f);
    balMotionStep(1, m, 1.0f);
    EXPECT_EQ(m.dir, 32768);
    EXPECT_EQ(m.speed, 22694);
    EXPECT_EQ(m.spin, 12442);
    EXPECT_NEAR(m.vertSpeed, -4331.0f + 14162.0f * 4331.0f / 4551266.0f, 1e-2);
    EXPECT_EQ(m.y, kBallRestY);
    EXPECT_EQ(m.state, BALL_FLYING);
}

TEST_F(BallMotionStep, AWeakReboundEndsInRolling) {
    // -29 + 400/256 = -27.4: bounce; the rebound 400 x 136 / 256 = 212.5 is below 376 x F.
    BallMotion m = motion(BALL_FLYING, 0, 0, 400.0f, -29.0f);
    balMotionStep(1, m, 1.0f);
    EXPECT_EQ(m.state, BALL_ROLLING);
    EXPECT_EQ(m.vertSpeed, 0.0f);
    EXPECT_EQ(m.y, kBallRestY);
}

TEST_F(BallMotionStep, AReleasedBallDecidesWithoutMoving) {
    BallMotion up = motion(BALL_RELEASED, 5000, 0, -300.0f, -28.0f), flat = motion(BALL_RELEASED, 5000, 0, 0.0f, -28.0f);
    balMotionStep(1, up, 1.0f);
    balMotionStep(1, flat, 1.0f);
    EXPECT_EQ(up.state, BALL_FLYING);
    EXPECT_EQ(flat.state, BALL_ROLLING);
    EXPECT_EQ(up.x, 0.0f);
    EXPECT_EQ(up.speed, 5000);
}

TEST_F(BallMotionStep, AHeldBallIsCarried) {
    MatchActor* a = actor(5, 1000.0f, 200.0f);
    a->facing = 0;
    a->runSpeed = 3000;
    MatchRunState* r = mchRun();
    r->ballHolder = r->ballOwner = 5;
    // motion 0: x and z stay, the ball only drops to the grass
    BallMotion m = motion(BALL_HELD, 0, 7, 0.0f, -40.0f);
    m.x = 990.0f;
    m.z = 190.0f;
    balMotionStep(0, m, 2.0f);
    EXPECT_EQ(m.x, 990.0f);
    EXPECT_EQ(m.z, 190.0f);
    EXPECT_EQ(m.y, kBallRestY);
    EXPECT_EQ(m.speed, 3000);
    EXPECT_EQ(m.spin, 0);
    EXPECT_EQ(m.state, BALL_HELD);
    EXPECT_EQ(r->possession[0], 0);
    EXPECT_EQ(r->possession[1], 1);
    // another motion: halfway to the body point 44 ahead of the carrier
    a->controller->motion = 799;
    balGet()->heldFrames = 0;
    m.x = 1000.0f;
    m.z = 200.0f;
    balMotionStep(0, m, 2.0f);
    EXPECT_FLOAT_EQ(m.x, 1022.0f);
    EXPECT_FLOAT_EQ(m.z, 200.0f);
    EXPECT_EQ(balGet()->heldFrames, 1);
    // a prediction continues a held ball as rolling in the owner's run direction
    a->runDir = 16384;
    BallMotion p = motion(BALL_HELD, 1000, 0, 0.0f, kBallRestY);
    balMotionStep(1, p, 1.0f);
    EXPECT_EQ(p.dir, 16384);
    EXPECT_EQ(p.state, BALL_ROLLING);
    EXPECT_EQ(p.speed, 934);
}

}  // namespace
