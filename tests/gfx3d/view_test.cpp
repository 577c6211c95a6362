#include "gfx3d/model_draw.h"
#include "gfx3d/view.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

f32 at(const ScePspFMatrix4* m, int r, int c) { return m->m[r * 4 + c]; }

struct View : ::testing::Test {
    void SetUp() override { vwInit(); }
};

TEST_F(View, ProjectionFollowsTheSettingsAndTheViewStartsZero) {
    const ScePspFMatrix4* v = vwGetViewMatrix();
    for (f32 e : v->m) EXPECT_EQ(e, 0.0f);
    vwSetFarClip(1000.0f);
    const ScePspFMatrix4* p = vwGetProjectionMatrix();
    const f32 n = 128.0f, f = 1000.0f;
    EXPECT_FLOAT_EQ(at(p, 0, 0), 2.0f * 512.0f / 480.0f);
    EXPECT_FLOAT_EQ(at(p, 1, 1), -2.0f * 512.0f / 272.0f);
    EXPECT_FLOAT_EQ(at(p, 2, 2), (f + n) / (f - n));
    EXPECT_EQ(at(p, 2, 3), 1.984375f);
    EXPECT_FLOAT_EQ(at(p, 3, 2), -2.0f * f * n / (f - n));
    EXPECT_EQ(at(p, 3, 3), 0.0f);
    EXPECT_EQ(vwState().dirty, 0);
    // The screen view maps a view point to K d x + cx z, d y + cy z, ..., 0.5625 z.
    ScePspFMatrix4 unit{};
    for (int i = 0; i < 4; ++i) unit.m[i * 5] = 1.0f;
    vwSetViewMatrix(&unit);
    const f32 offset[2] = {10.0f, -4.0f};
    vwSetScreenOffset(offset);
    EXPECT_EQ(vwState().dirty, 0);
    const ScePspFMatrix4* s = vwGetScreenViewMatrix();
    const f32 x = 3, y = -2, z = 500;
    const f32 sx = x * at(s, 0, 0) + y * at(s, 1, 0) + z * at(s, 2, 0) + at(s, 3, 0);
    const f32 sy = x * at(s, 0, 1) + y * at(s, 1, 1) + z * at(s, 2, 1) + at(s, 3, 1);
    const f32 sw = x * at(s, 0, 3) + y * at(s, 1, 3) + z * at(s, 2, 3) + at(s, 3, 3);
    EXPECT_FLOAT_EQ(sx, 1.984375f * 512.0f * x + 2058.0f * z);
    EXPECT_FLOAT_EQ(sy, 512.0f * y + 2044.0f * z);
    EXPECT_FLOAT_EQ(sw, 0.5625f * z);
    // Those values as pixels: where the projection and the GE's offset (1808,
    // 1912 less the centre's shift) draw the point, 240 + 10 + d x / (K z) and
    // 136 - 4 + d y / (K z).
    const f32 in[2] = {sx / sw, sy / sw};
    f32 px[2];
    vwScreenValueToPixel(in, px);
    EXPECT_NEAR(px[0], 250.0f + 512.0f * x / (1.984375f * z), 1e-3f);
    EXPECT_NEAR(px[1], 132.0f + 512.0f * y / (1.984375f * z), 1e-3f);
}

TEST_F(View, FogCoefficientsAndNoRebuildForFog) {
    vwGetProjectionMatrix();
    vwSetFogLevel(255);
    vwSetFogRange(5000.0f, 5000.0f);
    vwSetFogColor(1, 2, 3);
    EXPECT_EQ(vwState().dirty, 0);
    EXPECT_EQ(vwState().fogC0, 255.0f - 255.0f + (255.0f - 255.0f * 10000.0f) / 2.0f);
    EXPECT_EQ(vwState().fogC1, 255.0f * 5000.0f * 5000.0f);
    vwSetFogLevel(0);
    EXPECT_EQ(vwState().fogC0, 255.0f);
    EXPECT_EQ(vwState().fogC1, 0.0f);
    // The fog value is 255 at the near distance and 255 - level at the far one.
    vwSetFogLevel(200);
    vwSetFogRange(1000.0f, 3000.0f);
    EXPECT_NEAR(vwState().fogC0 + vwState().fogC1 / 1000.0f, 255.0f, 1e-3f);
    EXPECT_NEAR(vwState().fogC0 + vwState().fogC1 / 3000.0f, 55.0f, 1e-3f);
}

TEST_F(View, AngleAndClampHelpers) {
    EXPECT_EQ(mthAtan2Fast(1.0f, -2.0f), 3.140625f - 0.5f / (1.0f + 0.279296875f * 0.25f));
    EXPECT_EQ(mthAtan2Fast(0.5f, 1.0f), 0.5f / (1.0f + 0.279296875f * 0.25f));
    EXPECT_EQ(mthAtan2Fast(-2.0f, 1.0f), -1.5703125f - (-0.5f / (1.0f + 0.279296875f * 0.25f)));
    EXPECT_EQ(mthWrapAngle(7.0f), 7.0f - 6.2831855f);
    EXPECT_EQ(mthWrapAngle(-7.0f), -7.0f + 6.2831855f);
    EXPECT_TRUE(std::isinf(mthWrapAngle(INFINITY)));   // returns instead of looping
    EXPECT_LE(std::fabs(mthWrapAngle(1e20f)), 3.1415927f);
    EXPECT_EQ(mthClampF(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(mthClampI(-3, 0, 9), 0);
}

// Eight corners of a cube of half size h around c.
void cube(f32* pts, f32 cx, f32 cy, f32 cz, f32 h) {
    for (int i = 0; i < 8; ++i) {
        pts[4 * i + 0] = cx + ((i & 1) ? h : -h);
        pts[4 * i + 1] = cy + ((i & 2) ? h : -h);
        pts[4 * i + 2] = cz + ((i & 4) ? h : -h);
        pts[4 * i + 3] = 1.0f;
    }
}

TEST_F(View, EightPointsOutsideOnePlaneOfTheClipVolume) {
    // Clip coordinates equal to the point, with w = 1: the volume is the cube |a| <= 1.
    ScePspFMatrix4 m{};
    for (int i = 0; i < 4; ++i) m.m[i * 5] = 1.0f;
    m.m[15] = 0.0f;
    m.m[12 + 3] = 1.0f;   // w = 1 from the translation row
    struct { f32 x, y, z; int outside; const char* what; } cases[] = {
        {0, 0, 0, 0, "inside"},
        {3, 0, 0, 1, "+x"},  {-3, 0, 0, 1, "-x"},
        {0, 3, 0, 1, "+y"},  {0, -3, 0, 1, "-y"},
        {0, 0, 3, 1, "+z"},  {0, 0, -3, 1, "-z"},
        {1.2f, 0, 0, 0, "across +x"},
        {3, 3, 0, 1, "beyond +x and +y"},
        {1.2f, 1.2f, 0, 0, "straddling +x and +y"},
    };
    for (auto c : cases) {
        f32 pts[32];
        cube(pts, c.x, c.y, c.z, 0.5f);
        EXPECT_EQ(vwPointsOutsideClip(&m, pts), c.outside) << c.what;
        mdlSetCurrentClipMatrix(&m);
        EXPECT_EQ(vwPointsOutsideCurrentClip(pts), c.outside) << c.what;
        const f32 box[8] = {c.x - 0.5f, c.y - 0.5f, c.z - 0.5f, 1, c.x + 0.5f, c.y + 0.5f, c.z + 0.5f, 1};
        EXPECT_EQ(vwBoxOutsideClip(box), c.outside) << c.what;
    }
    // Outside different planes point by point is not outside one plane.
    f32 pts[32];
    cube(pts, 0, 0, 0, 0.5f);
    for (int i = 0; i < 4; ++i) pts[4 * i] = 5.0f;
    for (int i = 4; i < 8; ++i) pts[4 * i + 1] = -5.0f;
    EXPECT_EQ(vwPointsOutsideClip(&m, pts), 0);
}

TEST_F(View, ThroughTheProjectionAPointBehindTheEyeIsOutside) {
    ScePspFMatrix4 unit{};
    for (int i = 0; i < 4; ++i) unit.m[i * 5] = 1.0f;
    vwSetViewMatrix(&unit);
    f32 front[32], behind[32];
    cube(front, 0, 0, 1000, 10);
    cube(behind, 0, 0, -1000, 10);
    EXPECT_EQ(vwPointsOutsideClip(vwGetProjectionMatrix(), front), 0);
    EXPECT_EQ(vwPointsOutsideClip(vwGetProjectionMatrix(), behind), 1);
}

}  // namespace
