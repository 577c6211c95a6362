// The 3D camera: setters' limits, the pitch clamp, corrections and animations.
#include <gtest/gtest.h>

#include <cmath>

#include "anim_bytes.h"
#include "gfx3d/animation.h"
#include "gfx3d/camera.h"

namespace {

struct Camera : ::testing::Test {
    void SetUp() override {
        camInit();
        camSetDefaults();
    }
};

TEST_F(Camera, LimitsAndDirectionOnDemand) {
    camSetNearFar(0.5f, 50);
    f32 n, f;
    camGetNearFar(&n, &f);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(f, 101);
    camSetFocal(100);
    EXPECT_EQ(camGetFocal(), 200);
    camSetRoll(4.0f);
    EXPECT_NEAR(camGetRoll(), 4.0f - 6.2831853f, 1e-5f);
    camSetRoll(3.0f);
    EXPECT_EQ(camGetRoll(), 3.0f);
    camSetEyeXyz(5, 5, 5);
    camSetTargetXyz(5, 5, 5);
    EXPECT_EQ(camGetDistance(), 10000);
    EXPECT_EQ(camGetDirZ(), 1);
    EXPECT_EQ(camGetPitch(), 0);
    EXPECT_EQ(camGetYaw(), 0);
}

TEST_F(Camera, PitchClampKeepsEyeYawAndDistance) {
    // Looking almost straight up: y points down, so up is -y.
    const f32 p = 1.56f, y = 0.5f;
    camSetEyeXyz(100, -50, 200);
    camSetTargetXyz(100 + 1000 * std::cos(p) * std::sin(y), -50 - 1000 * std::sin(p), 200 + 1000 * std::cos(p) * std::cos(y));
    EXPECT_NEAR(camGetPitch(), p, 1e-4f);
    camFrameUpdate();
    EXPECT_NEAR(camGetPitch(), 1.553343f, 1e-6f);
    EXPECT_NEAR(camGetYaw(), y, 1e-4f);
    EXPECT_NEAR(camGetDistance(), 1000, 1e-2f);
    EXPECT_EQ(camGetEyeX(), 100);
    EXPECT_NEAR(camGetTargetY(), -50 - 1000 * std::sin(1.553343f), 1e-2f);
    EXPECT_NEAR(camGetBankPitch(), 1.553343f, 1e-6f);
    // pitchRatio past 45 degrees: (near + 90) / focal
    EXPECT_NEAR(camGetPitchRatio(), (50.0f + 90) / 1430, 1e-6f);
    // A level camera is left alone.
    camSetPitchYaw(0, 0);
    camFrameUpdate();
    EXPECT_EQ(camGetPitch(), 0);
    EXPECT_NEAR(camGetPitchRatio(), (50.0f + 40) / 1430, 1e-6f);
}

TEST_F(Camera, CorrectionsTouchOnlyTheBankOnce) {
    camSetFocal(6000);
    camRequestClamp(2);
    camFrameUpdate();
    EXPECT_EQ(camGetBankFocal(), 5000);
    EXPECT_EQ(camCurrentBank()->near, 300);
    EXPECT_EQ(camGetFocal(), 6000);
    camFrameUpdate();
    EXPECT_EQ(camGetBankFocal(), 6000);
    // Kind 1: 4000 up, looking straight down.
    camSetEyeXyz(0, -4000, 0);
    camSetTargetXyz(0, 0, 0);
    camSetNearFar(100, 16000);
    camRequestClamp(1);
    camFrameUpdate();
    // The pitch clamp first tips it to 89 degrees, so the values are near w = 0.2.
    EXPECT_NEAR(camCurrentBank()->near, 100 + (1700 - 100) * 0.2f, 0.5f);
    EXPECT_NEAR(camCurrentBank()->far, 10000, 1.5f);
    EXPECT_EQ(camMaster()->near, 100);
}

// One key: identity rotation at (10, -20, 30); near 60, far 9000, view angle 90 degrees.
std::vector<u8> cameraAnim() {
    AnimBytes a;
    a.u32v(kAnimBlockTag).u32v(0).f32v(1.0f).u16v(0).u16v(28).u32v(0).u32v(0x3);
    for (f32 v : {0.5f, 0.5f, 0.5f}) a.f32v(v);  // camera vector
    for (f32 v : {60.0f, 9000.0f, 1.5707964f, 0.0f, 0.0f, 0.0f}) a.f32v(v);
    a.put32(16, a.size());
    a.u32v(1).f32v(0);
    for (f32 v : {0.0f, 0.0f, 0.0f, 1.0f, 10.0f, -20.0f, 30.0f}) a.f32v(v);
    return a.b;
}

TEST_F(Camera, AnimationFixesTheView) {
    std::vector<u8> blk = cameraAnim();
    ASSERT_EQ(anmCheckBlock(blk.data(), u32(blk.size())), 1);
    KeyframePlayer p;
    EXPECT_EQ(camAnimStart(&p, blk.data()), 0);
    EXPECT_EQ(camAnimLength(&p), 1.0f);
    camApplyAnimation(&p, nullptr, 0, 0, 1.0f, 0.0f, 0);
    // Render space mirrors x and scales by 0.2: the game eye is (50, -100, -150)
    // after the half turn about y, looking along -z.
    EXPECT_NEAR(camGetEyeX(), 50, 1e-3f);
    EXPECT_NEAR(camGetEyeY(), -100, 1e-3f);
    EXPECT_NEAR(camGetEyeZ(), -150, 1e-3f);
    EXPECT_NEAR(camGetTargetZ(), -150 - 10000, 1e-2f);
    f32 n, f;
    camGetNearFar(&n, &f);
    EXPECT_EQ(n, 60);
    EXPECT_EQ(f, 9000);
    EXPECT_NEAR(camGetFocal(), 320, 1e-3f);
    EXPECT_EQ(camCacheFlags(), u32(kCamViewFixed));
    Mat4 v = camMaster()->view;
    camFrameUpdate();  // neither clamp nor rebuild while fixed
    f32 bank[16];
    camGetBankViewMatrix(bank);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bank[i], (&v.m[0][0])[i]);
    // The eye maps to the origin of view space.
    const f32 e[3] = {-0.2f * 50, 0.2f * -100, 0.2f * -150};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(e[0] * v.m[0][j] + e[1] * v.m[1][j] + e[2] * v.m[2][j] + v.m[3][j], 0, 1e-3f);
    camSetRoll(0);
    EXPECT_FALSE(camCacheFlags() & kCamViewFixed);
}

}  // namespace
