// The three-player line shot of the close-up camera: its choice of third
// player and kind, its eye and target, the fit that keeps the three on screen
// and the views from behind the line.
#include "camera_fixture.h"

#include "overlays/game/game.h"

#include <cmath>
#include <cstdio>

namespace {

struct Spot {
    u8 id;
    s16 x, z;
};

struct LineCase {
    const char* name;
    u8 p1, p2;
    f32 lineX;
    std::vector<Spot> spots;   // every other actor stands at x 30000
    u8 kind, third;
    f32 eyeX;                  // the table's eye x, mirrored by the first player's side
    u8 endStep;                // 3 the fit holds, 4 even the shortest lens loses a player
};

class LineShot : public CameraFixture, public ::testing::WithParamInterface<LineCase> {
public:
    static void setUp(u8 p1, u8 p2, f32 lineX, const std::vector<Spot>& spots, s16 refX = 8000) {
        GmoSidePlayRecord* r = gmoSidePlayRecord(1);
        ASSERT_NE(r, nullptr);
        r->refX = refX;
        for (auto& p : r->players) p[0] = 30000, p[1] = 0;
        for (const Spot& s : spots) r->players[s.id][0] = s.x, r->players[s.id][1] = s.z;
        // the side record read is the one the inputs name, not record 0
        GmoSidePlayRecord* other = gmoSidePlayRecord(0);
        for (auto& p : other->players) p[0] = -30000, p[1] = 0;
        gmoSetLineInputs({1, p1, p2, lineX});
        mcmSettings()->shot = 6;
        mcmRequestMode(10);
    }
    // Through the live camera as a pinhole: is the point inside the 480 x 272 screen?
    static bool onScreen(f32 x, f32 y, f32 z) {
        const Vec4 e = eye(), t = target();
        f32 f[3] = {t.x - e.x, t.y - e.y, t.z - e.z};
        const f32 fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (f32& v : f) v /= fl;
        const f32 rl = std::hypot(f[0], f[2]);
        const f32 r[3] = {f[2] / rl, 0.0f, -f[0] / rl};
        const f32 u[3] = {-(f[1] * r[2] - f[2] * r[1]) , -(f[2] * r[0] - f[0] * r[2]), -(f[0] * r[1] - f[1] * r[0])};
        const f32 d[3] = {x - e.x, y - e.y, z - e.z};
        const f32 depth = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
        if (depth <= 0.0f) return false;
        const f32 sgn = u[1] < 0.0f ? -1.0f : 1.0f;   // screen y grows downwards, +y in match space
        const f32 sx = 240.0f + camGetFocal() * (d[0] * r[0] + d[2] * r[2]) / depth;
        const f32 sy = 136.0f + sgn * camGetFocal() * (d[0] * u[0] + d[1] * u[1] + d[2] * u[2]) / depth;
        return sx >= 0.0f && sx <= 480.0f && sy >= 0.0f && sy <= 272.0f;
    }
};

TEST_P(LineShot, ChoosesItsThirdAndKindAndKeepsTheThreeOnScreen) {
    const LineCase& c = GetParam();
    setUp(c.p1, c.p2, c.lineX, c.spots);
    mcmUpdate();
    ASSERT_EQ(mcmLineShotStep(), 1);
    EXPECT_EQ(mcmLineShotKind(), c.kind);
    EXPECT_EQ(mcmLineShotThird(), c.third);
    EXPECT_EQ(eye().x, c.eyeX);
    // the target: the middle x as a whole number, the middle z less 2182.25
    const GmoSidePlayRecord* r = gmoSidePlayRecord(1);
    std::vector<f32> xs = {f32(r->players[c.p1][0]), f32(r->players[c.p2][0]), f32(r->players[c.third][0])};
    std::vector<f32> zs = {f32(r->players[c.p1][1]), f32(r->players[c.p2][1]), f32(r->players[c.third][1])};
    std::sort(xs.begin(), xs.end());
    std::sort(zs.begin(), zs.end());
    EXPECT_EQ(target().x, std::trunc(xs[1]));
    EXPECT_EQ(target().z, zs[1] - 2182.25f);
    int frames = 0;
    while (mcmLineShotStep() != 3 && mcmLineShotStep() != 4 && frames++ < 120) mcmUpdate();
    ASSERT_EQ(mcmLineShotStep(), c.endStep);
    if (c.endStep == 4) return;
    for (int i = 0; i < 30; ++i) mcmUpdate();   // it holds on
    for (u8 id : {c.p1, c.p2, c.third})
        for (f32 y : {0.0f, -180.0f})
            EXPECT_TRUE(onScreen(r->players[id][0], y, r->players[id][1])) << "player " << int(id) << " at " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineShot,
    ::testing::Values(
        // all three within 4000 of the centre line
        LineCase{"centre", 5, 8, 3000.0f, {{5, 2000, 0}, {8, 3000, 1000}, {15, 3200, -500}}, 1, 15, 0.0f, 3},
        // z2 8729: the threshold is 3000, d = 9000 - 11500 and 9000 - 12500
        LineCase{"nearTouchKind0", 5, 8, 11500.0f, {{5, 9000, 0}, {8, 11500, 8729}, {15, 11000, 0}}, 0, 15, 10240.0f, 4},
        LineCase{"nearTouchKind2", 5, 8, 12500.0f, {{5, 9000, 0}, {8, 12500, 8729}, {15, 12400, 0}}, 2, 15, 10240.0f, 4},
        // z2 -8729: the threshold is 7500
        LineCase{"farTouchKind0", 5, 8, 12000.0f, {{5, 5000, 0}, {8, 12000, -8729}, {16, 11900, -2000}}, 0, 16,
                 10240.0f, 3},
        LineCase{"farTouchKind2", 5, 8, 12000.0f, {{5, 4400, 0}, {8, 12000, -8729}, {16, 11900, -2000}}, 2, 16,
                 10240.0f, 3},
        // a first index of 12 or more takes the third from 1-11; the eye mirrors to the first player's side
        LineCase{"otherSide", 14, 17, -11000.0f, {{14, -9000, 0}, {17, -11000, 500}, {4, -10900, 0}, {6, -9900, 0}}, 0,
                 4, -10240.0f, 3},
        // none within 1000 of the line: slot 3
        LineCase{"noneNear", 14, 17, -5000.0f, {{14, -9000, 0}, {17, -5000, 500}, {3, -7000, 1000}, {4, -3500, 0}}, 0, 3,
                 -10240.0f, 3}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

// The three too far apart for the fit: the view from behind the line, and
// from the far corner once that eye passes 6000 the wrong way.
TEST_F(LineShot, FallsBackBehindTheLineAndSwitchesToTheCorner) {
    struct Case {
        s16 x1, z1, z2, z3;
        f32 lineX;
        bool corner;
    };
    for (const Case c : {Case{-9000, 8700, -8700, 8700, 12000.0f, true}, Case{6000, 8700, -8700, 8700, 13000.0f, false}}) {
        SCOPED_TRACE(c.x1);
        mcmRequestMode(3);
        setUp(5, 8, c.lineX, {{5, c.x1, c.z1}, {8, s16(c.lineX), c.z2}, {15, s16(c.lineX - 100), c.z3}});
        for (int i = 0; i < 120 && mcmLineShotStep() != 4; ++i) mcmUpdate();
        ASSERT_EQ(mcmLineShotStep(), 4);
        if (c.corner) {
            EXPECT_EQ(eye().x, 20197.5f);
            EXPECT_EQ(eye().z, 8985.0f);
            EXPECT_EQ(target().x, 13465.0f / 2.0f);
            EXPECT_EQ(camGetFocal(), 605.0f);
        } else {
            const f32 ex = c.lineX - 1.5f * std::fabs(f32(c.x1) - c.lineX);
            EXPECT_EQ(eye().x, ex);
            EXPECT_EQ(eye().z, 17420.08f);
            EXPECT_EQ(target().x, std::clamp((f32(c.x1) + c.lineX) / 2.0f, -10649.0f, 10649.0f));
            EXPECT_EQ(camGetFocal(), 768.75f);
        }
        const Vec4 e = eye();
        mcmUpdate();   // the fallback holds
        EXPECT_EQ(eye().x, e.x);
    }
}

// Inputs naming no player leave the camera as it was.
TEST_F(LineShot, BadInputsMoveNothing) {
    for (u8 p : {u8(0), u8(23), u8(255)}) {
        setUp(p, 8, 0.0f, {});
        const Vec4 e = eye();
        mcmUpdate();
        EXPECT_EQ(eye().x, e.x);
        EXPECT_EQ(mcmLineShotStep(), 0);
        mcmRequestMode(3);
    }
}

}  // namespace
