// Set-piece presets on a seeded random stream, the scene-part presets on the
// stadium's switches, and a played match's camera.
#include "camera_fixture.h"

#include "gfx3d/volatile_memory.h"
#include "runtime/settings.h"
#include "stadium/camera_shots.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_objects.h"
#include "stadium/scene_settings.h"

#include <cmath>

namespace {

using Presets = CameraFixture;

TEST_F(Presets, StartOnAShortSideBecomesShotElevenWithTheFirstEye) {
    gmoCameraStep();   // the engine's side records
    gmoSidePlayRecord(1)->refX = 3000;
    setBall(12000.0f, -28.0f, 8000.0f);
    for (u32 seed = 1; seed < 40; ++seed) {
        rndSeed(seed);
        const int first = 9 + rndInt(4);
        rndSeed(seed);
        mcmPresetStart();
        ASSERT_EQ(mcmGetMode(), 10);
        EXPECT_EQ(mcmSettings()->shot, 11);
        EXPECT_EQ(target().x, 9800.0f);
        static constexpr f32 kEyeX[4] = {10447.0f, -1800.0f, 23130.0f, -2000.0f};
        EXPECT_EQ(eye().x, kEyeX[first - 9]) << seed;
        EXPECT_EQ(mcmSettings()->timer, 0);
    }
}

TEST_F(Presets, PanConvergesAndTheZoomViewIsCapped) {
    // a corner's record is of kind 11: the pan's focal goal is 510
    gmoEngine("test")->restartKind = GMO_RESTART_CORNER;
    gmoCameraRestart(mchActor(3));
    gmoCameraStep();
    camSetFocal(4000.0f);
    const GmoSideRecord* r = gmoSideRecord(0);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->kind, 11);
    for (int i = 0; i < 3; ++i) {
        const f32 before = camGetFocal();
        mcmPresetPan();
        EXPECT_FLOAT_EQ(camGetFocal(), (510.0f + 50.0f * before) / 51.0f);
    }
    mcmSettings()->shot = 13;   // eye entry 9
    camSetFocal(4400.0f);
    for (int i = 0; i < 200; ++i) {
        mcmPresetZoomView();
        ASSERT_LE(camGetFocal(), 4500.0f);
    }
    mcmSettings()->shot = 40;   // a shot number without an eye changes nothing
    const Vec4 e = eye();
    mcmPresetZoomView();
    EXPECT_EQ(eye().x, e.x);
}

TEST_F(Presets, TypeZeroFromAboveHidesTheNearStandAndSides) {
    // The scene's object array, without models: the switches are what is read back.
    stsSetSceneHeap(1);
    stsAllocObjects();
    ASSERT_NE(stsObjects(), nullptr);
    if (gfxGetVolatileState() != GFX_VOLATILE_HELD) gfxVolatileAcquire();
    ASSERT_EQ(gfxGetVolatileState(), GFX_VOLATILE_HELD);
    mcmSettings()->cameraType = 0;
    mcmRequestMode(3);
    const f32 L = 8000.0f;
    camSetTargetXyz(0.0f, 0.0f, 5000.0f);
    camSetEyeXyz(0.0f, -L * std::sin(0.4f), 5000.0f + L * std::cos(0.4f));
    ASSERT_NEAR(camGetPitch(), -0.4f, 1e-4f);
    mcmScenePartsFrame();
    // near stand hidden, near roof kept (5000 >= 4500)
    EXPECT_EQ(stsObjectVisible(11), 0);
    EXPECT_EQ(stsObjectPartVisible(24, 1), 0);
    EXPECT_EQ(stsObjectVisible(24), 1);
    // mask 0xcf: 0x80 and 0x40 (far side), 0x0c and 0x03 (both ends)
    EXPECT_EQ(stsObjectPartVisible(1, 3), 0);   // 0x80
    EXPECT_EQ(stsObjectVisible(10), 0);         // 0x40
    EXPECT_EQ(stsObjectVisible(8), 0);          // 0x04
    EXPECT_EQ(stsObjectPartVisible(1, 1), 0);   // 0x08
    EXPECT_EQ(stsObjectVisible(9), 0);          // 0x01
    EXPECT_EQ(stsObjectPartVisible(1, 2), 0);   // 0x02
    EXPECT_EQ(stsObjectPartVisible(1, 4), 1);   // 0x20 not in the mask
    // the upper set, and objects 14-17 follow 8-11
    EXPECT_EQ(stsObjectVisible(0), 0);
    EXPECT_EQ(stfxActiveMask() & kStfxLightGlow, 0u);
    EXPECT_EQ(stsObjectVisible(14), stsObjectVisible(8));
    EXPECT_EQ(stsObjectVisible(4), 1);
    EXPECT_EQ(stsObjectVisible(25), 0);
    // mode 0 shows everything but object 25
    mcmRequestMode(0);
    mcmScenePartsFrame();
    for (int o = 0; o < kSceneObjects; ++o) EXPECT_EQ(stsObjectVisible(o), o == 25 ? 0 : 1) << o;
    EXPECT_EQ(stsObjectLayer(20), 1);
    // while the stadium's shots play only objects 4 and 25 change
    stsShotStart();
    stsSetObjectVisible(9, 0);
    mcmScenePartsFrame();
    EXPECT_EQ(stsObjectVisible(9), 0);
    stsShotStop();
    stsFreeObjects();
}

// A match point seen through the camera as a pinhole whose screen distance is
// the focal distance in pixels of the 480 x 272 screen.
bool onScreen(f32 x, f32 y, f32 z) {
    const Vec4 e = CameraFixture::eye(), t = CameraFixture::target();
    f32 f[3] = {t.x - e.x, t.y - e.y, t.z - e.z};
    const f32 fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (f32& v : f) v /= fl;
    const f32 up[3] = {0.0f, -1.0f, 0.0f};
    f32 r[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    const f32 rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    for (f32& v : r) v /= rl;
    const f32 u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    const f32 d[3] = {x - e.x, y - e.y, z - e.z};
    const f32 zc = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
    if (zc <= 0.0f) return false;
    const f32 px = camGetFocal() * (d[0] * r[0] + d[1] * r[1] + d[2] * r[2]) / zc;
    const f32 py = camGetFocal() * (d[0] * u[0] + d[1] * u[1] + d[2] * u[2]) / zc;
    return std::fabs(px) < 240.0f && std::fabs(py) < 136.0f;
}

struct Path {
    u32 inModes = 0, inView = 0;
    std::vector<f32> eyes;
    std::vector<std::pair<int, int>> changes;
};

Path playMatch(CameraFixture* f, u32 frames) {
    (void)f;
    *mcmSettings() = MatchCameraSettings{};
    mcmSettings()->modeCallback = mcmChangeMode;
    mcmSettings()->cameraType = 2;
    mcmSettings()->focusUser = kFocusNone;
    mcmReset();
    rndSeed(7);
    Path out;
    for (u32 n = 0; n < frames && !gwbGet()->run.matchOver; ++n) {
        mchFrame();
        if (mchGetPauseState() == 0) mcmUpdate();
        camFrameUpdate();
        fadeRequestTask();
        const u8 mode = mcmGetMode();
        if (mode >= 1 && mode <= 8) {
            ++out.inModes;
            const BallState* b = balGet();
            if (onScreen(b->x, b->y, b->z)) ++out.inView;
        }
        out.eyes.push_back(CameraFixture::eye().x);
    }
    return out;
}

TEST_F(Presets, APlayedMatchKeepsTheBallInViewTheSameWayTwice) {
    Path runs[2];
    for (int run = 0; run < 2; ++run) {
        if (run) {
            matchrig::halt();
            matchrig::boot();
            ASSERT_TRUE(matchrig::prepare(1));
            camInit();
            camSetDefaults();
            mcmSettings()->modeCallback = mcmChangeMode;
            mcmReset();
        }
        changes.clear();
        mcmSettings()->cameraType = 2;
        runs[run] = playMatch(this, 6000);
        runs[run].changes = changes;
    }
    ASSERT_GT(runs[0].inModes, 1000u);
    EXPECT_GE(runs[0].inView * 10, runs[0].inModes * 9) << runs[0].inView << " of " << runs[0].inModes;
    // kick-offs zoom (mode 1) and play goes on in mode 3
    bool kickoff = false, play = false;
    for (auto c : runs[0].changes) kickoff |= c.second == 1, play |= c.first == 1 && c.second == 3;
    EXPECT_TRUE(kickoff && play);
    // restarts hand over to the set-piece view from the taker's or the goal kick's
    for (auto c : runs[0].changes) {
        if (c.second != 8) continue;
        EXPECT_TRUE(c.first == 5 || c.first == 7) << c.first;
    }
    EXPECT_EQ(runs[0].changes, runs[1].changes);
    EXPECT_EQ(runs[0].eyes, runs[1].eyes);
}

}  // namespace
