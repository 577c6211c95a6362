// The ball trail, the extra scene model slots with the presentation shot
// chain, the rail camera positions and the match start sequence.
#include "camera_fixture.h"

#include "football/match_conditions.h"
#include "gfx3d/model_passes.h"
#include "matchview/ball_trail.h"
#include "matchview/cutscene.h"
#include "matchview/extra_slots.h"
#include "matchview/match_start.h"
#include "overlays/game/game.h"
#include "players/character_record.h"
#include "runtime/flow_state.h"

#include <cmath>
#include <cstdint>

namespace {

class Trail : public CameraFixture {
public:
    void SetUp() override {
        CameraFixture::SetUp();
        mdiSet3dOn(1);
        trlReset();
        trlEnable(1);
        ASSERT_NE(trlRecord(), nullptr);
        trlStart();
    }
    void TearDown() override {
        trlDisable();
        CameraFixture::TearDown();
    }
    static const BallTrail& T() { return *trlRecord(); }
    static void at(f32 x) {
        setBall(x, -28.0f, 100.0f);
        trlUpdate();
    }
};

TEST_F(Trail, ARestingBallShrinksTheTrailAndAMovingOneKeepsTwentyPoints) {
    for (int i = 0; i < 25; ++i) at(f32(i) * 50.0f);
    EXPECT_EQ(T().count, 20u);
    const u32 h = T().head;
    EXPECT_EQ(T().points[h][0], 24.0f * 50.0f);                      // newest at the head
    EXPECT_EQ(T().points[(h + 19) % 20][0], 5.0f * 50.0f);           // the oldest kept
    for (int i = 0; i < 5; ++i) at(24.0f * 50.0f);
    EXPECT_EQ(T().count, 15u);
    trlClear();
    at(0.0f);
    EXPECT_EQ(T().count, 0u);   // not recording after a clear
}

TEST_F(Trail, WithSpacingThreeTheNewestPointFollowsTheBallForThreeFrames) {
    at(0.0f);
    at(100.0f);
    ASSERT_EQ(T().count, 2u);
    trlSetSpacing(3);
    for (int f = 0; f < 3; ++f) {
        at(200.0f + f32(f) * 100.0f);
        EXPECT_EQ(T().count, 2u) << f;
        EXPECT_EQ(T().points[T().head][0], 200.0f + f32(f) * 100.0f);
    }
    at(600.0f);
    EXPECT_EQ(T().count, 3u);
    trlSetSpacing(99);
    EXPECT_EQ(T().spacing, 10);
}

TEST_F(Trail, TheStripFadesFromHeadToTailAndItsHueMoves) {
    for (int i = 0; i < 10; ++i) at(f32(i) * 80.0f);
    ASSERT_EQ(T().count, 10u);
    const MeshVertex* v = T().vertices;
    EXPECT_EQ(v[0].a, 128);
    EXPECT_EQ(v[1].a, 128);
    EXPECT_EQ(v[18].a, 0);
    for (u32 k = 1; k < 10; ++k) EXPECT_LE(v[2 * k].a, v[2 * (k - 1)].a);
    // the head is wider than the tail: 28 against 19.6 either side
    const f32 head = std::hypot(v[0].x - v[1].x, v[0].y - v[1].y, v[0].z - v[1].z);
    const f32 tail = std::hypot(v[18].x - v[19].x, v[18].y - v[19].y, v[18].z - v[19].z);
    EXPECT_NEAR(head, 56.0f, 0.01f);
    EXPECT_NEAR(tail, 39.2f, 0.01f);
    const u8 before[3] = {v[0].r, v[0].g, v[0].b};
    at(800.0f);
    EXPECT_TRUE(v[0].r != before[0] || v[0].g != before[1] || v[0].b != before[2]);
}

TEST_F(Trail, RainbowColoursAndTheMasks) {
    u8 c[4];
    trlColourAt(1, c, 0.5f);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 255);
    EXPECT_EQ(c[2], 127);
    EXPECT_EQ(c[3], 255);
    trlColourAt(0, c, 0.0f);
    EXPECT_EQ(c[0], 255);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], 255);
    EXPECT_EQ(c[3], 0);
    const BallTrail* r = trlRecord();
    trlEnable(1);   // already on: nothing changes
    EXPECT_EQ(trlRecord(), r);
    trlDisable();
    EXPECT_EQ(trlRecord(), nullptr);
    trlStart();     // no record: nothing to do
    trlEnable(2);   // a mask without bit 0 makes no record
    EXPECT_EQ(trlRecord(), nullptr);
    trlDisable();
}

// ---- extra model slots and the presentation shot chain

TEST(ExtraSlots, SlotsInitialiseByIndexAndTheLastOneHasNoCharacter) {
    rtbExtraModelInit(7);   // past the five: slot 0
    ExtraModelSlot* s0 = rtbExtraModelSlot(0);
    ASSERT_NE(s0, nullptr);
    EXPECT_EQ(s0->active, 1);
    EXPECT_EQ(rtbExtraModelSlot(5), nullptr);
    rtbExtraModelInit(4);
    EXPECT_EQ(rtbExtraModelSlot(4)->active, 1);
    EXPECT_EQ(rtbExtraModelSlot(4)->character, 0u);   // character 27 would pass every per-character table
    rtbExtraModelClear(4);
    EXPECT_EQ(rtbExtraModelSlot(4)->active, 0);
    // the camera reads speed, facing and position at their offsets
    s0->speed = 77;
    s0->facing = 0x1234;
    s0->pos[2] = 5.0f;
    ExtraSlotView v;
    ASSERT_TRUE(mcmExtraSlotRead(0, &v));
    EXPECT_EQ(v.speed, 77);
    EXPECT_EQ(v.facing, 0x1234);
    EXPECT_EQ(v.pos[2], 5.0f);
    EXPECT_FALSE(mcmExtraSlotRead(4, &v));
    if (s0->character) chrRelease(reinterpret_cast<CharacterRecord*>(static_cast<std::uintptr_t>(s0->character)));
}

TEST(ExtraSlots, TheShotChoiceFollowsTheOptionFlags) {
    struct Case {
        u8 kind, mode, compare, flag;
        s8 variant;
        u32 shot;
    } cases[] = {
        {2, 1, 0, 1, 3, 4},    // option 4: 1 + (3 mod 4) mod 2 + 2
        {4, 0, 0, 1, 2, 1},    // option 2: always the base shot
        {4, 0, 0, 1, 0, 1},
        {4, 1, 0, 1, 2, 2},    // option 4: 2 mod 2 + 1 after 2 mod 3
        {8, 2, 1, 1, 1, 1},    // option 8: variant 1 becomes 0
        {3, 2, 1, 1, 0, 2},    // option 8: variant 0 becomes 1
        {0, 2, 0, 1, 5, 3},    // no options: 5 mod 3
    };
    for (const Case& c : cases) {
        const u8 p[6] = {7, c.kind, c.flag, c.mode, c.compare, u8(c.variant)};
        rtbShotSetup(p);
        EXPECT_EQ(rtbChooseShot(), c.shot) << int(c.kind) << " " << int(c.variant);
    }
}

TEST_F(CameraFixture, TheShotChainPicksStartsAndRunsInModeTwentySeven) {
    const u8 p[6] = {5, 0, 1, 2, 0, 1};
    rtbShotSetup(p);
    mcmSetExternalCamera(rtbShotFrame);
    rtbShotBegin();
    EXPECT_EQ(mcmGetMode(), 27);
    EXPECT_TRUE(rtbShotBusy());
    mcmUpdate();   // pick
    EXPECT_EQ(rtbShotState()->chosen, 2u);
    mcmUpdate();   // start
    EXPECT_EQ(mcmGetSubject(), 5);
    EXPECT_EQ(mcmGetShotFlags(), 2);
    for (int i = 0; i < 10 && rtbShotBusy(); ++i) mcmUpdate();
    EXPECT_FALSE(rtbShotBusy());   // no library: the shot has no length
    mcmSetExternalCamera(nullptr);
}

// ---- moving camera positions

TEST(RailCamera, TheApproachLandsExactlyAndAFullSpeedGoalCruises) {
    f32 x = 0.0f, v = 0.0f;
    mcmApproachStep(&x, &v, 100.0f, 1000.0f, 2100.0f, 2.4f, 60.0f);
    EXPECT_EQ(x, 1000.0f + 100.0f * 60.0f);
    EXPECT_EQ(v, 100.0f);
    x = 0.0f, v = 2100.0f;
    mcmApproachStep(&x, &v, 2100.0f, 500.0f, 2100.0f, 2.4f, 0.5f);
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_EQ(x, 1050.0f);
    EXPECT_EQ(v, 2100.0f);
    x = 0.0f, v = 0.0f;
    mcmApproachStep(&x, &v, 0.0f, 4000.0f, 2100.0f, 2.4f, 0.1f);
    EXPECT_GT(x, 0.0f);
    EXPECT_LT(x, 10.0f);
    EXPECT_GT(v, 0.0f);
}

TEST_F(CameraFixture, TheRailPositionStopsAtTheEndOfItsLine) {
    place(4, 16000.0f, 0.0f);
    const FixedCameraEntry* e = mcmFixedCameraEntry(39);
    V4 p = v4(e->x, e->y, e->z, 1.0f), vel, goal;
    mcmRailPositionStep(&p, &vel, &goal, 39, 4, -2.0f);
    for (int i = 0; i < 600; ++i) mcmRailPositionStep(&p, &vel, &goal, 39, 4, 1.0f / 30.0f);
    EXPECT_NEAR(p.x, 12057.0f, 1.0f);
    EXPECT_EQ(p.y, e->y);
    EXPECT_EQ(p.z, e->z);
}

// ---- the match start sequence

// The engine is resident in this world, but the commentary's phrase image is
// not on its disc: the request is refused and retried each frame.
TEST_F(CameraFixture, TheMatchStartSequenceRetriesARefusedRequest) {
    flowSetMode(0, FLOW_MATCH_PREP);
    ASSERT_EQ(flowMatchStartStepNumber(), 0);
    flowMatchStartStep();
    EXPECT_EQ(flowMatchStartStepNumber(), 1);
    for (int f = 0; f < 5; ++f) flowMatchStartStep();
    EXPECT_EQ(flowMatchStartStepNumber(), 1);
    EXPECT_EQ(flowGetMode(0), FLOW_MATCH_PREP);
}

}  // namespace
