/*
 * Checks which file ids the scene conditions select, and how stored fog settings reach the view.
 * The setters write shared conditions, then stsSelectSceneBase runs before the ids are read. The
 * fog setters likewise only store their values until fogApply hands them to the view.
 */
#include "gfx3d/view.h"
#include "program/hooks.h"
#include "runtime/scene_files.h"
#include "stadium/scene_conditions.h"

#include <gtest/gtest.h>

namespace {

struct SceneFiles : ::testing::Test {
    // Default conditions keep one test's choices out of the next.
    void SetUp() override {
        prgInstallHooks();
        *stsConditions() = SceneConditions{};
        vwInit();
    }
};

// Each stadium spans six ids from 74445, with night three further on except at stadium 0: 74445 +
// 23 * 6 + 3 = 74586. The scene file is the base plus 1, or plus 2 for preset 14, and cold adds 1
// to the light file.
TEST_F(SceneFiles, FileChoiceOverTheConditions) {
    struct { u8 stadium, night, cold, preset, fast; u32 base, scene, preset_, light; } cases[] = {
        {0, 0, 0, 0, 0, 74445, 74446, 74406, 74404},
        {0, 1, 0, 0, 0, 74445, 74446, 74406, 74404},      // stadium 0 at night shares the day scene
        {1, 0, 1, 13, 0, 74451, 74452, 74419, 74405},
        {1, 1, 0, 14, 0, 74454, 74456, 74421, 74404},     // preset 14 takes the third file
        {23, 1, 0, 15, 0, 74586, 74587, 74426, 74404},
        {12, 0, 0, 32, 0, 74517, 74518, 74443, 74404},
        {5, 1, 1, 33, 1, 74589, 74590, 74422, 74405},     // fast draw: group 74589 whatever the stadium
        {5, 1, 0, 36, 1, 74589, 74590, 74425, 74404},
        {7, 0, 0, 37, 0, 74487, 74488, 74420, 74404},
        {7, 0, 0, 38, 0, 74487, 74488, 0, 74404},         // preset 38: no preset file
        {23, 0, 0, 14, 1, 74589, 74591, 74421, 74404},
    };
    for (auto& c : cases) {
        stsSetConditions(c.stadium, 0, c.night, c.cold);
        stsSetScenePreset(c.preset);
        stsSetFastDraw(c.fast);
        stsSelectSceneBase();
        EXPECT_EQ(stsGetSceneBaseFileId(), c.base) << int(c.stadium) << "/" << int(c.night);
        EXPECT_EQ(stsGetSceneFileId(), c.scene) << int(c.stadium) << "/" << int(c.preset);
        EXPECT_EQ(stsGetPresetFileId(), c.preset_) << int(c.preset);
        EXPECT_EQ(stsGetLightFileId(), c.light);
    }
    // Out-of-range bytes stay inside the tables.
    stsSetConditions(24, 0, 1, 0);
    stsSetScenePreset(39);
    stsSetFastDraw(0);
    stsSelectSceneBase();
    EXPECT_EQ(stsGetSceneBaseFileId(), 74445u);
    EXPECT_EQ(stsGetPresetFileId(), 74406u);
}

TEST_F(SceneFiles, FogGoesToTheViewWithTheFarDistancePushedOut) {
    fogSetColor(10, 20, 30);
    fogSetLevel(0);
    fogSetRange(100, 4000);
    fogApply();
    EXPECT_EQ(vwGetFogLevel(), 0);
    EXPECT_EQ(vwGetFogNear(), 100.0f);
    // At level 0 the far distance gains 15000, so 4000 becomes 19000. At level 255 it gains
    // nothing.
    EXPECT_EQ(vwGetFogFar(), 19000.0f);
    f32 rgb[3];
    vwGetFogColor(rgb);
    EXPECT_EQ(rgb[0], 10.0f);
    EXPECT_EQ(rgb[2], 30.0f);
    fogSetLevel(255);
    fogApply();
    EXPECT_EQ(vwGetFogLevel(), 255);
    EXPECT_EQ(vwGetFogFar(), 4000.0f);
    fogDisable();
    EXPECT_EQ(vwGetFogLevel(), 0);
    EXPECT_EQ(fogGetLevel(), 255);  // the stored fog stays
    u8 r, g, b;
    fogGetColor(&r, &g, &b);
    EXPECT_EQ(g, 20);
}

}  // namespace
