// The camera's default placement and the texture-level check of the high,
// long-lens view.
#include "camera_fixture.h"

#include "matchview/camera_defaults.h"
#include "players/camera_fog.h"

namespace {

using CameraDefaults = CameraFixture;

TEST_F(CameraDefaults, PlaceTheCameraAboveTheCentreSpot) {
    camSetFocal(700.0f);
    EXPECT_EQ(mcmSetCameraDefaults(), 5000.0f);
    f32 n, f;
    camGetNearFar(&n, &f);
    EXPECT_EQ(n, 50.0f);
    EXPECT_EQ(f, 16000.0f);
    EXPECT_EQ(camGetFocal(), 1430.0f);
    EXPECT_EQ(camGetEyeY(), -10000.0f);
    EXPECT_EQ(camGetEyeZ(), 5000.0f);
    EXPECT_EQ(camGetTargetX(), 0.0f);
}

TEST_F(CameraDefaults, TextureLevelsGoOffOnlyHighUpThroughALongLens) {
    MatchCameraSettings* s = mcmSettings();
    s->cameraType = 3;
    s->mipFlag = 0;
    struct Case { int kind; f32 eyeY, focal; u8 type, flag; };
    const Case cases[] = {
        {3, -9200.0f, 1400.0f, 3, 1},   // high and long: off
        {3, -9200.0f, 1400.0f, 3, 1},   // stays off
        {3, -9100.0f, 1400.0f, 3, 0},   // lower: back on
        {3, -9200.0f, 1450.0f, 3, 0},   // a shorter lens
        {3, -9200.0f, 1400.0f, 4, 0},   // another camera type
        {1, -9200.0f, 1400.0f, 3, 0},   // the other kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.eyeY << " " << c.focal << " " << int(c.type));
        s->cameraType = c.type;
        camSetEyeXyz(0.0f, c.eyeY, 5000.0f);
        camSetFocal(c.focal);
        mcmTextureLevelCheck(c.kind);
        EXPECT_EQ(s->mipFlag, c.flag);
    }
}

}  // namespace
