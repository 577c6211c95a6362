// The match models' rules: joint counts by detail level and far flag, the
// facing during a blend, the look-at's fade, goals and damping, the ball's
// detail switch, enlargement and block forms, and the scene fog by camera type.
#include "console/memory.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "matchview/match_camera.h"
#include "matchview/motion.h"
#include "players/ball_model.h"
#include "players/camera_fog.h"
#include "players/character_light.h"
#include "players/look_at.h"
#include "players/player_pose.h"
#include "runtime/reloc_block.h"
#include "runtime/scene_files.h"
#include "support/console_rig.h"

#include "model_samples.h"
#include "model_writer.h"
#include "packed_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr f32 kDeg = 3.14159265f / 180.0f;

TEST(MatchPose, JointCountsByLevelFarFlagAndMotion) {
    struct Case { u8 far, hidden, level; u16 motion; int want; };
    const Case cases[] = {
        {0, 1, 5, 100, 19},   // near: the whole skeleton whatever the level
        {1, 1, 3, 100, 1},    // hidden and far: the root alone
        {1, 1, 3, 782, 1},    // a listed motion does not lift a hidden character
        {1, 0, 2, 100, 17}, {1, 0, 4, 100, 11}, {1, 0, 5, 100, 7}, {1, 0, 6, 100, 1},
        {1, 0, 6, 188, 7},    // the listed motions keep 7 joints
        {1, 0, 4, 79, 11},    // ... but never fewer than the level gives
        {1, 0, 6, 710, 19},   // 710 is never reduced for distance
        {1, 1, 6, 590, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.far) << int(c.hidden) << int(c.level) << " " << c.motion);
        EXPECT_EQ(pmdPoseJointCount(c.far, c.hidden, c.level, c.motion), c.want);
    }
    EXPECT_EQ(pmdJointCountForLevel(0), 19);
    EXPECT_EQ(pmdJointCountForLevel(7), 0);
    EXPECT_EQ(pmdJointCountForLevel(8), 0);
}

TEST(MatchPose, FacingBlendTakesTheShortWayRound) {
    EXPECT_EQ(pmdBlendFacing(0xFF00, 0x0100, 0.5f), 0x0000);
    EXPECT_EQ(pmdBlendFacing(0x0100, 0xFF00, 0.5f), 0x0000);
    EXPECT_EQ(pmdBlendFacing(0xFF00, 0x0100, 0.25f), 0xFF80);
    EXPECT_EQ(pmdBlendFacing(0x1000, 0x3000, 1.0f), 0x3000);
    EXPECT_EQ(pmdBlendFacing(0x1000, 0x3000, 0.0f), 0x1000);
}

TEST(MatchPose, BoneListsLinkTheFirstJointsOnly) {
    SkeletonBone bones[19] = {};
    for (int i = 0; i < 18; ++i) bones[i].next = &bones[i + 1];
    Skeleton s{};
    s.bones = bones;
    EXPECT_EQ(pmdCountBones(&s), 19);
    pmdLinkBones(&s, 7);
    EXPECT_EQ(pmdCountBones(&s), 7);
    pmdLinkBones(&s, 0);   // at least the root
    EXPECT_EQ(pmdCountBones(&s), 1);
    pmdLinkBones(&s, 19);
    EXPECT_EQ(pmdCountBones(&s), 19);
    EXPECT_EQ(bones[18].next, nullptr);
}

TEST(MatchLook, FadingInReachesFullWeightOnTheTenthUpdate) {
    LookControl L{};
    for (int i = 1; i <= 10; ++i) {
        pmdLookFadeStep(L, 3, 8);
        if (i < 10) {
            EXPECT_EQ(L.weight, 8 * i);
            EXPECT_EQ(L.fromKind, 0);
        }
        // a request for nothing while fading in waits for the fade's end
        if (i == 4) pmdLookFadeStep(L, 0, 0);
    }
    EXPECT_EQ(L.weight, 80);
    EXPECT_EQ(L.fromKind, 3);
    EXPECT_EQ(L.toKind, 3);
    // another kind while fully on switches at once
    pmdLookFadeStep(L, 7, 8);
    EXPECT_EQ(L.toKind, 7);
    EXPECT_EQ(L.weight, 80);
    // nothing requested: fades out from the kind it had
    pmdLookFadeStep(L, 0, 16);
    EXPECT_EQ(L.toKind, 0);
    EXPECT_EQ(L.fromKind, 7);
    EXPECT_EQ(L.weight, 64);
    for (int i = 0; i < 4; ++i) pmdLookFadeStep(L, 0, 16);
    EXPECT_EQ(L.weight, 0);
    EXPECT_EQ(L.fromKind, 0);
}

TEST(MatchLook, GoalsClampByKindAndFlagTheFarAngles) {
    struct Case { int kind; f32 yaw, pitch, wantYaw, wantPitch; bool yawFlag, pitchFlag; };
    const Case cases[] = {
        {3, 10 * kDeg, -85 * kDeg, 10 * kDeg, -30 * kDeg, false, true},   // far below: -30, not the limit
        {3, 0, 85 * kDeg, 0, 0.5236f, false, true},                       // far above: the kind's limit
        {3, 0, 50 * kDeg, 0, 0.5236f, false, false},
        {7, 0, 25 * kDeg, 0, 0.3491f, false, false},
        {3, 50 * kDeg, 0, 0.7505f, 0, true, false},                       // behind: the limit by side
        {3, -50 * kDeg, 0, -0.7505f, 0, true, false},
        {2, 42 * kDeg, 0, 0.6981f, 0, false, false},                      // kind 2's 40 degrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.yaw << " " << c.pitch);
        LookGoals g;
        pmdLookGoals(c.kind, c.yaw, c.pitch, &g);
        EXPECT_NEAR(g.yaw, c.wantYaw, 1e-4);
        EXPECT_NEAR(g.pitch, c.wantPitch, 1e-4);
        EXPECT_EQ(g.yawFlag, c.yawFlag);
        EXPECT_EQ(g.pitchFlag, c.pitchFlag);
    }
}

TEST(MatchLook, WeightsEaseAndDampingSilencesTheJoints) {
    MotionController m{};
    m.look.weight = 80;
    EXPECT_EQ(pmdLookFadeWeight(&m), 1.0f);
    m.look.damping = 255;
    EXPECT_EQ(pmdLookAppliedWeight(&m), 0.0f);
    m.look.damping = 0;
    m.look.weight = 40;
    m.look.toKind = 3;   // fading in
    EXPECT_FLOAT_EQ(pmdLookFadeWeight(&m), 0.75f);
    m.look.toKind = 0;   // fading out
    EXPECT_FLOAT_EQ(pmdLookFadeWeight(&m), 0.25f);
}

TEST(MatchLook, TheStepStaysBetween4And16OrStops) {
    struct Case { int n, want; };
    for (Case c : {Case{2, 4}, Case{40, 16}, Case{0, 0}, Case{8, 8}, Case{1, 4}}) {
        pmdSetLookStep(c.n);
        EXPECT_EQ(pmdLookStateAddress()->step, u32(c.want)) << c.n;
    }
}

class MatchBall : public ::testing::Test {
protected:
    void SetUp() override {
        rig::bootConsole(0x09000000, 0x09400000);
        mdiInit();
    }
    void TearDown() override { rig::haltConsole(); }
};

TEST_F(MatchBall, DetailSwitchAndEnlargementByDepth) {
    ModelInstance* in = mdiCreate(0, 0, 0, 2, 2);
    ASSERT_NE(in, nullptr);
    struct Case { f32 depth; int fine; f32 stored; };
    const Case cases[] = {{0.3f, 1, 1.0f}, {0.55f, 0, 1.0f}, {1.99f, 0, 1.0f}, {2.0f, 0, 1.0f},
                          {3.25f, 0, 1.6f * 1.25f}, {4.5f, 0, 2.4f}, {9.0f, 0, 2.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        pmdBallSetDetail(in, c.depth);
        EXPECT_EQ(in->subs.get()[0].shown, u32(c.fine));
        EXPECT_EQ(in->subs.get()[1].shown, u32(1 - c.fine));
        pmdBallEnlarge(in, c.depth);
        EXPECT_FLOAT_EQ(in->local.m[0][0], c.stored);
        EXPECT_FLOAT_EQ(in->local.m[2][2], c.stored);
        EXPECT_EQ(in->local.m[3][3], 1.0f);
    }
    mdiDestroy(in);
}

TEST_F(MatchBall, BlockFormsAndDamagedBlocks) {
    const std::vector<u8> model = mdlw::build(mdlw::matchBall(4, 6));
    // a plain model block is both models
    void* plain = mem::staticAlloc(u32(model.size()));
    std::memcpy(plain, model.data(), model.size());
    const void *m0 = nullptr, *m1 = nullptr;
    ASSERT_EQ(pmdBallModels(plain, u32(model.size()), &m0, &m1), 1);
    EXPECT_EQ(m0, plain);
    EXPECT_EQ(m1, plain);
    // a two-entry block whose entry 0 is empty takes entry 1 for both
    packw::RelocBlockWriter w(2);
    w.add(1, model.data(), model.size());
    std::vector<u8> bytes = w.finish();
    void* block = mem::staticAlloc(u32(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    ASSERT_EQ(fileRelocateBlock(block, u32(bytes.size())), 1);
    ASSERT_EQ(pmdBallModels(block, u32(bytes.size()), &m0, &m1), 1);
    EXPECT_EQ(m0, m1);
    EXPECT_NE(m0, block);
    // an entry outside the block, or a model cut short, is refused
    u32 table;
    std::memcpy(&table, static_cast<u8*>(block) + 4, 4);
    u32 outside = mem::addrOf(block) + u32(bytes.size()) + 64;
    std::memcpy(mem::ptr<u8>(table) + 4, &outside, 4);
    EXPECT_EQ(pmdBallModels(block, u32(bytes.size()), &m0, &m1), 0);
    EXPECT_EQ(pmdBallModels(plain, 40, &m0, &m1), 0);
}

class SceneFog : public ::testing::Test {
protected:
    void SetUp() override {
        rig::bootConsole(0x09000000, 0x09400000);
        chrResetLighting();
        set = *chrDefaultLightSet();
        set.fog[0].level = 255;
        chrApplyLightSet(&set);
        mcmSettings()->mode = 2;
        mcmSettings()->mipFlag = 0;
    }
    void TearDown() override {
        chrResetLighting();   // forgets the fixture's set
        rig::haltConsole();
    }
    LightSet set{};
};

TEST_F(SceneFog, LevelScalesByCameraType) {
    struct Case { u8 type; u8 level; };
    for (Case c : {Case{1, 102}, Case{4, 255}, Case{13, 0}, Case{0, 51}, Case{20, 255}}) {
        mcmSettings()->cameraType = c.type;
        fogSetLevel(7);
        mcmApplySceneFog(3);
        EXPECT_EQ(fogGetLevel(), c.level) << int(c.type);
    }
    // kind 1 is unscaled in any camera mode
    mcmSettings()->cameraType = 13;
    mcmSettings()->mode = 5;
    mcmApplySceneFog(1);
    EXPECT_EQ(fogGetLevel(), 255);
}

TEST_F(SceneFog, Kind3OutsideItsModesChangesNothingNotEvenTheMipFlag) {
    mcmSettings()->mode = 5;
    mcmSettings()->mipFlag = 1;
    fogSetLevel(7);
    mcmApplySceneFog(3);
    EXPECT_EQ(fogGetLevel(), 7);
    EXPECT_EQ(mcmSettings()->mipFlag, 1);
    mcmApplySceneFog(0);   // any other kind turns the texture levels back on
    EXPECT_EQ(mcmSettings()->mipFlag, 0);
}

}  // namespace
