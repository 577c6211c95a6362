// The sample stadium drawn from the broadcast view: the pitch, its lines and
// the sky where they belong, the night scene, and a goal's net bulging and
// settling back.
#include "stadium_rig.h"

#include "console/ge/ge_state.h"
#include "gfx3d/render_state.h"
#include "overlays/game/game_net.h"
#include "stadium/goal_net.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_objects.h"
#include "stadium/stadium_scene.h"

#include <algorithm>

namespace {

using strig::Rig;

struct Rgb {
    int r, g, b;
};
Rgb at(const texw::Picture& p, int x, int y) {
    const u32 c = p.at(x, y);
    return {int(c & 255), int(c >> 8 & 255), int(c >> 16 & 255)};
}

struct ScenePicture : Rig {
    texw::Picture shot() {
        scnr::frame();
        return scnr::grab();
    }
    Rgb probe(const texw::Picture& p, f32 x, f32 y, f32 z) {
        int sx = 0, sy = 0;
        EXPECT_TRUE(scnr::project(x, y, z, &sx, &sy));
        return at(p, std::clamp(sx, 0, 479), std::clamp(sy, 0, 271));
    }
};

TEST_F(ScenePicture, PitchLinesAndSky) {
    ASSERT_TRUE(startSample());
    const texw::Picture p = shot();
    // The halfway line, within a pixel or two of where it projects, and grass beside it. The probe lies in from
    // the line's far end, which the viewport's 24-bit steps on the pitch's far-off corners move by a pixel or two.
    int sx, sy;
    ASSERT_TRUE(scnr::project(0, 0, -5000, &sx, &sy));
    int white = 0;
    for (int dx = -2; dx <= 2; ++dx) {
        const Rgb c = at(p, sx + dx, sy);
        white += c.r > 200 && c.g > 200 && c.b > 200;
    }
    EXPECT_GT(white, 0);
    const Rgb grass = probe(p, 1500, 0, -6000), sky = at(p, 240, 6);
    EXPECT_GT(grass.g, grass.r + 40);
    EXPECT_GT(grass.g, grass.b + 40);
    EXPECT_GT(sky.b, sky.r + 40);   // blue above the far stand
    EXPECT_GT(sky.b, 150);
}

std::vector<int> gFogAt0;
void fogOfSky(int n) {
    if (n == 0) gFogAt0.push_back(rstSwitches().fogSuppressed);
}

TEST_F(ScenePicture, TheNightSceneIsDarkAndFogsTheSky) {
    ASSERT_TRUE(startSample({1, false, 38, {0, 0}}));
    gFogAt0.clear();
    stsSetDrawTrace(fogOfSky);
    const Rgb day = at(shot(), 240, 6);
    stsStop();
    ASSERT_TRUE(startSample({1, true, 38, {0, 0}}));
    const Rgb night = at(shot(), 240, 6);
    stsSetDrawTrace(nullptr);
    EXPECT_LT(night.r + night.g + night.b + 200, day.r + day.g + day.b);
    ASSERT_EQ(gFogAt0.size(), 2u);
    EXPECT_EQ(gFogAt0[0], 1);   // by day the sky is drawn without fog
    EXPECT_EQ(gFogAt0[1], 0);
}

TEST_F(ScenePicture, AShotBulgesTheNetsInsideTheGoalsAndTheySettleBack) {
    // The same frames without the shot first: what the scene's own animation changes in them is left out.
    texw::Picture unshot;
    for (bool withShot : {false, true}) {
        ASSERT_TRUE(startSample());
        GoalNet* net = gnetInstance();
        for (int i = 0; i < 4000 && net->isMoving(); ++i) net->step();
        ASSERT_EQ(net->isMoving(), 0);
        if (!withShot) {
            shot();
            for (int i = 0; i < 8; ++i) unshot = shot();
            stsStop();
        }
    }
    GoalNet* net = gnetInstance();
    const texw::Picture still = shot();
    strig::ScreenBox boxes[2];
    ASSERT_TRUE(strig::goalBoxes(boxes));
    gmoQueueNetShot(13800, -320, 0);
    texw::Picture moved;
    for (int i = 0; i < 8; ++i) moved = shot();
    int changed = 0, outside = 0;
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x) {
            if (moved.at(x, y) == still.at(x, y)) continue;
            ++changed;
            if (!boxes[0].holds(x, y) && !boxes[1].holds(x, y) && moved.at(x, y) != unshot.at(x, y)) ++outside;
        }
    EXPECT_GT(changed, 5);
    EXPECT_EQ(outside, 0);
    for (int i = 0; i < 4000 && net->isMoving(); ++i) net->step();
    EXPECT_EQ(net->isMoving(), 0);
    const texw::Picture back = shot();
    int differ = 0;
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x) differ += back.at(x, y) != still.at(x, y);
    EXPECT_LT(differ, changed / 4 + 3);
}

// The eight-lane fill and the four-lane one give the same goal view, bit for bit, with the match-time
// effects on and the net moving: sky, ground, stands, boards and nets each take their own row forms.
TEST_F(ScenePicture, TheGoalViewIsTheSameOnTheFourLaneFill) {
    if (!ge::cpuHasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
    const f32 eye[3] = {9000, -2500, -3500}, target[3] = {13600, -300, 0};
    texw::Picture views[2];
    for (int narrow = 0; narrow < 2; ++narrow) {
        ge::limitToSse2(narrow != 0);
        ASSERT_TRUE(startSample());
        stfxStartMatchEffects();
        stfxEnableCrowdAndFlashes();
        scnr::setCamera(eye, target);
        for (int i = 0; i < 3; ++i) {
            gmoQueueNetShot(13800, -320, f32(i - 1) * 150);
            views[narrow] = shot();
        }
        scnr::setCamera(nullptr, nullptr);
        scnr::stop();
    }
    ge::limitToSse2(false);
    int differ = 0;
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x) differ += views[0].at(x, y) != views[1].at(x, y);
    EXPECT_EQ(differ, 0);
}

}  // namespace
