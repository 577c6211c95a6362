// Camera modes, the broadcast camera and the restart views worked by hand.
#include "camera_fixture.h"

#include "football/match_conditions.h"
#include "match/match_players.h"
#include "matchview/follow_camera.h"
#include "overlays/netlib/netlib_match.h"
#include "players/camera_services.h"
#include "stadium/camera_shots.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_objects.h"
#include "stadium/scene_settings.h"

#include <cmath>

namespace {

using Modes = CameraFixture;

TEST_F(Modes, RequestAgainstForceAndTheResetLeavesTheOldMode) {
    mcmRequestMode(3);
    mcmRequestMode(3);   // current: nothing runs
    ASSERT_EQ(changes.size(), 1u);
    mcmForceMode(3);     // leave and enter again
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], std::make_pair(3, 3));
    // the reset leaves mode 23 (its shots stop) before entering mode 0
    mcmRequestMode(23);
    stsShotStart();
    mcmReset();
    EXPECT_EQ(changes.back(), std::make_pair(23, 0));
    EXPECT_EQ(stsShotIsPlaying(), 0);
    EXPECT_EQ(mcmGetMode(), 0);
    // without a callback requests are ignored
    mcmSettings()->modeCallback = nullptr;
    mcmRequestMode(5);
    EXPECT_EQ(mcmGetMode(), 0);
}

TEST_F(Modes, LeavingEighteenRestoresTheFocal) {
    camSetFocal(900.0f);
    mcmRequestMode(18);
    camSetFocal(3000.0f);
    mcmRequestMode(3);
    EXPECT_EQ(camGetFocal(), 900.0f);
}

TEST_F(Modes, BallViewStandsOnTheTypesSide) {
    setBall(1000.7f, -28.0f, -500.2f);
    mcmRequestMode(22);
    mcmUpdate();
    EXPECT_NEAR(eye().x, 1000.7f, 1.0f);
    EXPECT_EQ(eye().y, -6144.0f);
    EXPECT_NEAR(eye().z, -500.2f + 10240.0f, 1.0f);
    EXPECT_EQ(target().x, 1000.0f);   // truncated
    mcmSettings()->cameraType = 10;
    mcmUpdate();
    EXPECT_NEAR(eye().x, 1000.7f - 10240.0f, 1.0f);
    EXPECT_NEAR(eye().z, -500.2f, 2.0f);
}

TEST_F(Modes, SnapThenSmoothedSideView) {
    setBall(2000.0f, -28.0f, 1000.0f);
    mcmBroadcastSnap();   // lead 656, unsmoothed
    EXPECT_EQ(target().x, 2656.0f);
    EXPECT_EQ(target().z, 1000.0f);
    EXPECT_EQ(eye().y, -5800.0f);
    EXPECT_EQ(eye().z, 1000.0f + 12426.0f);
    EXPECT_FLOAT_EQ(eye().x, 2656.0f * 128.0f / 132.0f);
    setBall(4000.0f, -28.0f, 1000.0f);
    mcmBroadcastLive();   // smoothed from the snapped pair with w = 14 / 2
    const f32 w = 7.0f, goal = 4000.0f + 656.0f;
    EXPECT_FLOAT_EQ(target().x, (goal + 2656.0f * w) / (w + 1.0f));
    EXPECT_FLOAT_EQ(mcmSettings()->smoothWeight, w);
}

TEST_F(Modes, ZoomAddsToTheDivisorExceptForTypesFourAndFive) {
    struct { u8 type; f32 divisor; } cases[] = {{0, 176.0f}, {4, 128.0f}};
    for (auto c : cases) {
        mcmSettings()->cameraType = c.type;
        mcmSettings()->zoomLevel = 2;
        setBall(1000.0f, -28.0f, 0.0f);
        mcmBroadcastSnap();
        EXPECT_FLOAT_EQ(eye().x, target().x * 128.0f / c.divisor) << int(c.type);
    }
}

TEST_F(Modes, OpenPlayBlendsTheMarkedActorWithTheBall) {
    place(5, 1000.0f, 0.0f);
    mchRun()->markedActor = 5;
    setBall(0.0f, -28.0f, 0.0f);
    CameraPair p{};
    mcmBroadcastSnap();   // the snap flag is consumed: the next compute is smoothed
    mcmSettings()->leadOffset = 656;
    mcmSettings()->smoothWeight = 0.0f;
    // unsmoothed: hold the pause so the goal is written as it is
    mchRun()->pauseState = 1;
    mcmBroadcastCompute(&p);
    mchRun()->pauseState = 0;
    const f32 k = (1280.0f - 1000.0f) / 76.8f;   // 3.6458
    EXPECT_NEAR(k, 3.6458f, 1e-4f);
    EXPECT_FLOAT_EQ(p.target[0], 1000.0f * k / 10.0f + 656.0f);
}

TEST_F(Modes, FocusOnAMissingUserResetsTheLock) {
    mcmSettings()->focusUser = 3;   // no user of kind 3
    setBall(500.0f, -28.0f, 0.0f);
    mcmRequestMode(3);
    mcmUpdate();
    EXPECT_EQ(mcmSettings()->focusUser, kFocusNone);
}

TEST_F(Modes, TypesWithoutARecordSnapWithoutLead) {
    mcmSettings()->cameraType = 14;
    mchRun()->lastToucher = 15;
    const Vec4 before = eye();
    mcmBroadcastSnap();
    EXPECT_EQ(mcmSettings()->leadOffset, 0);
    EXPECT_EQ(eye().x, before.x);   // nothing but the focus lock
}

TEST_F(Modes, KickoffZoomWaitsThenZoomsIn) {
    mchRun()->kickoffWait = 30;
    mcmForceMode(1);
    mcmUpdate();   // step 0
    EXPECT_EQ(camGetFocal(), 8800.0f);
    for (int i = 0; i < 30; ++i) mcmUpdate();
    EXPECT_EQ(camGetFocal(), 8800.0f);   // still waiting
    int frames = 0;
    while (mcmSettings()->subMode == 0 && frames < 200) {
        mcmUpdate();
        ++frames;
    }
    EXPECT_EQ(mcmSettings()->subMode, 1);
    EXPECT_LE(frames, evsFramesFor60Hz(90));
    EXPECT_EQ(camGetFocal(), 1430.0f);
}

TEST_F(Modes, TakerViewHandsOverToEightOnce) {
    MatchActor* t = place(7, 3000.0f, 8700.0f);
    mchRun()->setPieceTaker = 7;
    t->kickDir = 49152;
    mcmRequestMode(5);
    mcmSetSubMode(1);
    mcmUpdate();
    EXPECT_EQ(mcmGetMode(), 5);
    gmoMatchStateRecord()[1] = 1;   // the set piece is over
    mcmUpdate();
    EXPECT_EQ(mcmGetMode(), 8);
    EXPECT_EQ(mcmSettings()->shot, 3);
    // an ignored request does not re-run the frame forever
    mcmSettings()->modeCallback = nullptr;
    mcmSettings()->mode = 6;
    mcmSetSubMode(2);
    mcmUpdate();
    EXPECT_EQ(mcmGetMode(), 6);
}

TEST_F(Modes, StadiumBoundsAndEyeLimits) {
    camSetEyeXyz(16257.0f, -1000.0f, 0.0f);
    mcmStadiumBounds(0);
    EXPECT_FLOAT_EQ(eye().x, 16519.0f);
    EXPECT_FLOAT_EQ(eye().y, -875.0f);
    camSetEyeXyz(40000.0f, -1000.0f, 0.0f);
    mcmStadiumBounds(0);
    EXPECT_FLOAT_EQ(eye().x, 15257.0f + 2048.0f);
    // an eye at y -6000 shrinks the box by 744.7 on each axis
    camSetTargetXyz(0.0f, -100.0f, 0.0f);
    camSetEyeXyz(13500.0f, -6000.0f, 0.0f);
    mcmEyeLimits();
    EXPECT_NEAR(eye().x, 14105.0f - 744.727f, 0.01f);
}

TEST_F(Modes, TypeSevenCutsPitchSideAndReturns) {
    mcmSettings()->cameraType = 7;
    mcmFixedViewReset(0);
    place(5, 10000.0f, 5000.0f);
    mchRun()->markedActor = 5;
    gmoEngine("test")->holdSteps = 61;   // the marked actor's frames
    setBall(10000.0f, -28.0f, 5000.0f);
    mcmRequestMode(3);
    mcmUpdate();
    EXPECT_EQ(mcmFixedViewPosition(), 6);
    EXPECT_EQ(target().x, 10000.0f);
    EXPECT_EQ(eye().x, 9344.0f);
    setBall(0.0f, -28.0f, 0.0f);   // the ball leaves at once
    for (int i = 0; i < evsFramesFor60Hz(90); ++i) mcmUpdate();
    EXPECT_EQ(mcmFixedViewPosition(), 6);
    mcmUpdate();
    mcmUpdate();
    EXPECT_EQ(mcmFixedViewPosition(), 0);
}

}  // namespace

namespace {

// The engine's restarts: the view of each kind, the kick and the hand-over.
struct RestartCase {
    GmoRestart kind;
    f32 x, z;
    std::vector<int> modes;   // the modes entered, in order
};

class Restarts : public CameraFixture, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(Restarts, EachKindShowsItsViewThenTheSetPieceViewThenPlay) {
    const RestartCase& c = GetParam();
    for (u32 id = 1; id < 23; ++id) {
        place(id, f32(id) * 500.0f - 6000.0f, 0.0f)->controller->active = 1;
        mchActor(id)->team = mchActor(id)->side;
        mchActor(id)->posCode = u8(id == 1 || id == 12 ? 0 : 5);
    }
    GmoEngine* e = gmoEngine("test");
    e->restartKind = c.kind;
    e->restartTeam = 0;
    e->restartX = c.x;
    e->restartZ = c.z;
    gmoRestartKick(0, 0);
    const u8 taker = mchRun()->setPieceTaker;
    ASSERT_NE(taker, 0);
    for (int i = 0; i < 30; ++i) {
        gmoCameraStep();
        mcmUpdate();
    }
    gmoCameraKick(mchActor(taker), 0);
    for (int i = 0; i < 60; ++i) {
        gmoCameraStep();
        mcmUpdate();
    }
    std::vector<int> entered;
    for (auto ch : changes) entered.push_back(ch.second);
    EXPECT_EQ(entered, c.modes);
    EXPECT_EQ(mcmGetMode(), 3);
    EXPECT_EQ(mcmSettings()->shot, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Restarts,
                         ::testing::Values(RestartCase{GMO_RESTART_THROW_IN, 2000.0f, 8700.0f, {10, 5, 8, 3}},
                                           // the corner scene, then the taker's view, the cross
                                           // followed from a preset eye
                                           RestartCase{GMO_RESTART_CORNER, 13350.0f, 8620.0f, {18, 5, 10, 3}},
                                           RestartCase{GMO_RESTART_GOAL_KICK, 12300.0f, 0.0f, {7, 8, 3}},
                                           // outside the box the line shot comes first; a free kick in the box is a penalty
                                           RestartCase{GMO_RESTART_FREE_KICK, 4000.0f, 1000.0f, {10, 5, 8, 3}},
                                           RestartCase{GMO_RESTART_FREE_KICK, 11485.0f, 0.0f, {5, 8, 3}},
                                           // the kick comes before the presentation's first frame
                                           RestartCase{GMO_RESTART_KICKOFF, 0.0f, 0.0f, {3}}));

// A corner kicked while its scene still runs: the cross is followed from one
// of the preset eyes by the goal, its aim drawn toward the ball, then play.
TEST_F(Modes, ACornerKickIsFollowedFromAPresetEye) {
    for (u32 id = 1; id < 23; ++id) {
        place(id, f32(id) * 500.0f - 6000.0f, 0.0f)->controller->active = 1;
        mchActor(id)->team = mchActor(id)->side;
    }
    GmoEngine* e = gmoEngine("test");
    e->restartKind = GMO_RESTART_CORNER;
    e->restartTeam = 0;
    e->restartX = 13350.0f;
    e->restartZ = 8620.0f;
    gmoRestartKick(0, 0);
    gmoCameraStep();
    mcmUpdate();
    ASSERT_EQ(mcmGetMode(), 18);
    gmoCameraKick(mchActor(mchRun()->setPieceTaker), 1);
    ASSERT_EQ(mcmGetMode(), 10);
    const u8 shot = mcmSettings()->shot;
    EXPECT_TRUE(shot >= 9 && shot <= 12) << int(shot);
    setBall(9000.0f, -200.0f, 2000.0f);
    const f32 before = camGetTargetZ();
    gmoCameraStep();
    mcmUpdate();
    EXPECT_EQ(mcmGetMode(), 10);
    EXPECT_LT(camGetTargetZ(), before);   // drawn from the flag toward the ball
    for (int i = 0; i < 60; ++i) {
        gmoCameraStep();
        mcmUpdate();
    }
    std::vector<int> entered;
    for (auto ch : changes) entered.push_back(ch.second);
    EXPECT_EQ(entered, std::vector<int>({18, 10, 3}));
    EXPECT_EQ(mcmSettings()->shot, 0);
}

// Kick-offs open with a presentation: the stadium's shots before the first,
// then one camera-animation shot, then the kick-off zoom; the second skips the
// stadium's shots.
TEST_F(Modes, KickOffsOpenWithThePresentationShot) {
    GmoEngine* e = gmoEngine("test");
    for (int k = 0; k < 2; ++k) {
        changes.clear();
        e->restartKind = GMO_RESTART_KICKOFF;
        e->restartTeam = u8(k);
        gmoRestartKick(0, 0);
        for (int i = 0; i < 200 && gmoPresentationHoldsPlay(); ++i) mcmUpdate();
        EXPECT_FALSE(gmoPresentationActive());
        std::vector<int> entered;
        for (auto ch : changes) entered.push_back(ch.second);
        EXPECT_EQ(entered, k == 0 ? std::vector<int>({23, 27, 1}) : std::vector<int>({27, 1}));
        gmoCameraKick(mchActor(mchRun()->setPieceTaker), 0);
        EXPECT_EQ(mcmGetMode(), 3);
    }
}

// A follower's players are moved and posed by the host's state packets: its
// engine changes no received motion and runs none on, and its kick-off view
// ends when the host's kick comes in as the kicker's motion.
TEST_F(Modes, AFollowersKickOffEndsOnTheHostsKickAndKeepsTheReceivedMotions) {
    GmoEngine* e = gmoEngine("test");
    nloSetMatchRole(2);
    e->restartKind = GMO_RESTART_KICKOFF;
    e->restartTeam = 0;
    gmoRestartKick(0, 0);
    for (int i = 0; i < 200 && gmoPresentationHoldsPlay(); ++i) mcmUpdate();
    ASSERT_EQ(mcmGetMode(), 1);   // the kick-off zoom
    MotionController* run = place(15, 3000.0f, 0.0f)->controller.get();
    run->active = 1;
    motSet(run, 17, 5);   // a run, standing still here
    for (int i = 0; i < 30; ++i) {
        gmoCameraStep();
        mcmUpdate();
    }
    EXPECT_EQ(mcmGetMode(), 1);   // no kick yet
    EXPECT_EQ(run->motion, 17u);
    EXPECT_EQ(run->frame, 5.0f);
    MotionController* kick = place(20, 100.0f, 0.0f)->controller.get();
    kick->active = 1;
    motSet(kick, 120, 2);
    gmoCameraStep();
    EXPECT_EQ(mcmGetMode(), 3);
    EXPECT_FALSE(gmoPresentationActive());
    nloSetMatchRole(0);
}

TEST_F(Modes, InPlayUpdateFollowsTheMatchFlagAndSituation) {
    struct { u8 flag, situation, mode; bool runs; } cases[] = {
        {0, 0, 22, true}, {6, 7, 22, true}, {4, 0, 22, false}, {0, 3, 22, false}, {0, 3, 2, true},
    };
    for (auto c : cases) {
        cndSetMatchFlag(c.flag);
        mchRun()->situation = c.situation;
        mcmSettings()->mode = c.mode;
        camSetEyeXyz(1.0f, 2.0f, 3.0f);
        mcmUpdateInPlay();
        EXPECT_EQ(eye().x != 1.0f, c.runs) << int(c.flag) << " " << int(c.situation) << " " << int(c.mode);
    }
}

}  // namespace

namespace {

TEST_F(Modes, CloseupShotsByNumber) {
    place(5, 20000.0f, 9000.0f);
    gmoSetFocusBody(5);
    mcmRequestMode(10);
    mcmSettings()->flightRise = 0;
    mcmSettings()->viewAngle = 0;
    mcmSettings()->shot = 7;   // one frame, then it pans as shot 8
    mcmUpdate();
    EXPECT_EQ(mcmSettings()->shot, 8);
    EXPECT_EQ(eye().z, 9000.0f - 5632.0f);
    mcmSettings()->shot = 3;   // k = 2: the subject within 15456 and 7638
    mcmUpdate();
    EXPECT_EQ(target().x, 15456.0f);
    EXPECT_EQ(target().z, 7638.0f);
    const Vec4 e = eye();
    mcmSettings()->shot = 5;   // not a close-up shot: nothing moves
    mcmUpdate();
    EXPECT_EQ(eye().x, e.x);
    EXPECT_EQ(eye().z, e.z);
    // Shot 6 is the line shot: entering mode 10 with it starts the shot over,
    // and its first frame reads the free kick's line and places the camera.
    place(9, 6000.0f, 1000.0f);
    gmoSetLineInputs({0, 5, 9, 4000.0f});
    mcmRequestMode(3);
    mcmSettings()->shot = 6;
    mcmRequestMode(10);
    EXPECT_EQ(mcmLineShotStep(), 0);
    mcmUpdate();
    EXPECT_GE(mcmLineShotStep(), 1);
    EXPECT_EQ(mcmSettings()->shot, 6);
    EXPECT_TRUE(eye().x != e.x || eye().z != e.z);
}

// The camera's subjects are the players' built, shown figures; a figure's
// height is its player's.
TEST_F(Modes, ASubjectIsABuiltShownFigureOfItsPlayersHeight) {
    EXPECT_EQ(pmdActorShown(9), 0);   // no character yet
    EXPECT_EQ(pmdActorHeight(9), 183);
    MatchActor* a = place(9, 0.0f, 0.0f);
    CharacterRecord* c = chrMatchCharacter(9);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pmdActorShown(9), 1);
    c->shown = 0;
    EXPECT_EQ(pmdActorShown(9), 0);
    c->shown = 1, c->modelState = 1;   // requested, not built
    EXPECT_EQ(pmdActorShown(9), 0);
    EXPECT_EQ(pmdActorShown(23), 0);
    MatchPlayer* p = mchPlayer(a->team, a->slot);
    ASSERT_NE(p, nullptr);
    p->abilityTail[0] = 40;
    EXPECT_EQ(pmdActorHeight(9), 188);
    EXPECT_EQ(pmdActorHeight(0), 183);
}

}  // namespace
