// Contact and control decisions with a scripted random stream.
#include "ball_fixture.h"

#include "match/ball_contact.h"
#include "overlays/netlib/netlib_match.h"
#include "players/motion.h"

#include <cstdlib>

namespace {

// Plays single contacts between one actor and the ball and checks the exact result. The fixture
// puts the ball just ahead of the actor and rolling toward him, with an opponent far off. A test
// changes a few of these values, scripts the random draws and then calls one contact function or a
// whole frame step. Results are read from the shared ball state, run state and actor. Angles are
// 16-bit, so 32768 is half a turn and 0 points along +x.
class BallContact : public BallFixture {
protected:
    MatchActor* p = nullptr;   // actor 5 of side 0 at the centre, facing +x
    MatchActor* o = nullptr;   // actor 14 of side 1, far away unless a test moves it

    void SetUp() override {
        // The base resets the whole game work, so it has to run before any value below is set.
        BallFixture::SetUp();
        p = actor(5, 0.0f, 0.0f);
        o = actor(14, 6000.0f, 0.0f);
        MatchRunState* r = mchRun();
        r->nearPair[1][0] = 14;
        mchBallPlay()->nearPairB[1][0] = 14;
        // This squared distance is stored by hand and does not follow the positions: its root is
        // about 2236, though the opponent stands at 6000. A test that wants him near has to write
        // it itself.
        p->distSqTo[14] = 5000000;
        o->ballRange = 5000;
        // Both sides start at 1; a side that wins the ball drops to 0, which the tests use to tell
        // control from a mere deflection.
        r->possession[0] = r->possession[1] = 1;
        r->ballPlayTimer = 64.0f;
        BallState* b = balGet();
        b->x = 50.0f;
        b->y = kBallRestY;
        b->state = BALL_ROLLING;
        b->speed = 2000;
        b->dir = 32768;   // toward the player
        b->prevPos[0] = 60.0f;
    }
    // Sets the values that the next random draws return, in order, so it has to come before the
    // call under test.
    void script(std::initializer_list<u32> v) {
        const std::vector<u32> values(v);
        gmoRandomScript(values.data(), u32(values.size()));
    }
};

TEST_F(BallContact, ABallAtTheFeetIsHeldAndPlayedOn) {
    script({2048, 100});   // no spread of the direction; the spin draw
    ASSERT_EQ(balControl(p, 5184), 1);
    BallState* b = balGet();
    MatchRunState* r = mchRun();
    // trap motion 799 holds the ball and plays it on at once: 2 x 1024 + 640, lift 2 + 2000/704
    EXPECT_EQ(p->controller->motion, 799);
    EXPECT_EQ(p->actionState, 14);
    EXPECT_EQ(p->ballActionKind, 0);
    EXPECT_EQ(b->state, BALL_FLYING);
    EXPECT_EQ(b->dir, 0);
    EXPECT_EQ(b->speed, 2688);
    // Up is negative. The lift is 2 + 2000/704 = 4 in whole numbers, and one step of lift is 188.
    EXPECT_FLOAT_EQ(b->vertSpeed, -4 * 188.0f);
    EXPECT_EQ(b->spin, -(100 + 3072));
    EXPECT_EQ(b->x, 64.0f);   // put 64 ahead of the player
    EXPECT_EQ(r->ballOwner, 5);
    EXPECT_EQ(r->ballHolder, 0);
    EXPECT_EQ(r->touchHistory[0], 5);
    EXPECT_EQ(b->touchKind, 5);
    EXPECT_EQ(r->ballPlayTimer, 0.0f);
    // Two 60 Hz frames pass in each logic frame, and 5 / 2 is rounded up.
    EXPECT_EQ(b->touchLock, 3);      // 5 frames at 60 Hz
    EXPECT_EQ(b->contactDelay, 2);
    EXPECT_EQ(r->possession[0], 0);
}

TEST_F(BallContact, ANearOpponentGetsTheQuickTouchAway) {
    p->distSqTo[14] = 100000;
    script({3});
    ASSERT_EQ(balControl(p, 5184), 1);
    BallState* b = balGet();
    EXPECT_EQ(b->state, BALL_ROLLING);
    // Whole-number arithmetic: 17408 / 10 gives 1740, and with 2048 the speed is 3788.
    EXPECT_EQ(b->speed, 1024 * 17 / 10 + 2048);
    EXPECT_EQ(b->dir, 0);
    EXPECT_EQ(mchRun()->ballOwner, 5);
    EXPECT_EQ(p->touchCooldown, 8);
}

TEST_F(BallContact, NothingIsTouchedUnderTheContactLock) {
    p->ballActionKind = 1;
    // This range and the action kind make the actor a candidate, so only the lock can explain the
    // missing touch. The same scan after the unlock confirms it.
    p->ballRange = 50;
    mchRun()->contactLock = 1;
    balContactScan();
    EXPECT_EQ(balGet()->speed, 2000);
    EXPECT_EQ(mchRun()->touchHistory[0], 255);
    mchRun()->contactLock = 0;
    script({2048, 100});
    balContactScan();
    EXPECT_EQ(mchRun()->touchHistory[0], 5);
}

// A follower's ball is the host's: its own players touch it only in the host's packets.
TEST_F(BallContact, AFollowersPlayersLeaveTheBallToTheHost) {
    p->ballActionKind = 1;
    p->ballRange = 50;
    // Role 2 comes first because it leaves the history empty (255); the final pass also puts the
    // role back to 0.
    for (int role : {2, 0}) {
        nloSetMatchRole(role);
        // Cleared so that a delay left over from the previous pass cannot be what blocks the
        // touch.
        balGet()->contactDelay = 0;
        script({2048, 100});
        balFrameStep();
        EXPECT_EQ(mchRun()->touchHistory[0], role == 2 ? 255 : 5) << role;
    }
}

TEST_F(BallContact, AChallengePokesTheBallFromTheOwner) {
    o->pos[0] = 60.0f;
    mchRun()->ballOwner = 14;
    BallState* b = balGet();
    // The ball lies between the two actors, at 0 and 60, and rolls toward its owner.
    b->x = 40.0f;
    b->speed = 4000;
    b->dir = 0;
    p->runSpeed = 2000;
    script({0, 4096, 2048, 1, 2, 10, 0});
    ASSERT_EQ(balChallenge(p, 1), 1);
    EXPECT_EQ(b->speed, 4096);   // 2459 + 1024 raised to the poke's floor
    EXPECT_FLOAT_EQ(b->vertSpeed, -2 * 188.0f);
    EXPECT_EQ(b->curveCount, 58);
    EXPECT_EQ(b->curveSide, 1);
    EXPECT_EQ(b->touchKind, 15);
    EXPECT_EQ(b->spin, -3072);
    EXPECT_EQ(mchRun()->ballPlayTimer, -1.0f);
    EXPECT_EQ(mchRun()->touchHistory[0], 5);
}

TEST_F(BallContact, AFirstTimeTouchNeedsABallFasterThanTheThreshold) {
    // The two values sit on either side of the limit: 6144 is still too slow and 6145 is enough.
    for (s32 pred : {6144, 6145}) {
        SCOPED_TRACE(pred);
        // A touch changes the actor and the ball, so each pass sets the starting values again.
        p->actionState = 0;
        p->runSpeed = 1000;
        // Below the limit in both passes, so the decision must come from the predicted speed.
        balGet()->speed = 6000;
        balGet()->predSpeed[0] = pred;
        mchRun()->ballPlayTimer = 0.0f;
        script({0});
        const int r = balFirstTimeTouch(p, 32768, 0, 0);
        EXPECT_EQ(r, pred > 6144 ? 1 : 0);
        EXPECT_EQ(p->actionState, pred > 6144 ? 14 : 0);
    }
    mchRun()->ballOwner = 14;   // never while someone owns the ball
    EXPECT_EQ(balFirstTimeTouch(p, 32768, 0, 0), 0);
}

TEST_F(BallContact, ABallTooFastToControlIsDeflected) {
    BallState* b = balGet();
    b->speed = 20000;
    p->ballRange = 50;
    script({0, 0, 0, 0, 0, 0});
    ASSERT_EQ(balControl(p, 5184), 1);
    EXPECT_EQ(b->speed, 20000 / 2 + 1024);   // the engine's touch plays it on at half pace
    EXPECT_EQ(b->state, BALL_FLYING);
    EXPECT_EQ(mchRun()->touchHistory[0], 5);
    EXPECT_EQ(mchRun()->possession[0], 1);   // a deflection does not win the ball
}

TEST_F(BallContact, LimitsOfTheSmallRules) {
    p->ballRange = 385;
    EXPECT_EQ(balDeflect(p, 24), 0);   // out of a deflection's range
    p->aimDir = 32768;
    balGet()->speed = 5000;
    mchRun()->ballPlayTimer = 100.0f;
    balKnockOnCheck(p, 1000);
    // The timer of 100 is brought down to 64.
    EXPECT_EQ(mchRun()->ballPlayTimer, 64.0f);
    BallState* b = balGet();
    b->speed = 20000;
    b->vertSpeed = -30000.0f;
    b->predY[0] = -1000.0f;
    // The lift is held between -64 and 64; these two extreme vertical speeds reach both ends.
    EXPECT_EQ(balKickLift(p, 0), 64);
    b->vertSpeed = 30000.0f;
    EXPECT_EQ(balKickLift(p, 0), -64);
    struct {
        u16 motion;
        u8 variant, want;
    } parts[] = {{41, 1, 3}, {265, 1, 11}, {817, 1, 5}, {5, 0, 255}};
    for (const auto& c : parts) {
        p->controller->motion = c.motion;
        p->controller->variant = c.variant;
        balSetContactPart(p);
        EXPECT_EQ(b->contactPart, c.want) << c.motion;
    }
}

TEST(ActorIds, StoredIdsFollowOneRule) {
    // 255, which the touch history uses for nobody, maps to 1. Ids 23, 24 and 45 come down by 23
    // to 0, 1 and 22, while 12 stays as it is.
    EXPECT_EQ(mchActorIndex(255), 1u);
    EXPECT_EQ(mchActorIndex(23), 0u);
    EXPECT_EQ(mchActorIndex(24), 1u);
    EXPECT_EQ(mchActorIndex(45), 22u);
    EXPECT_EQ(mchActorIndex(12), 12u);
}

}  // namespace
