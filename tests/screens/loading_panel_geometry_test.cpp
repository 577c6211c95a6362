// The formation panel's pitch mapping and spreading, the shown starters, and
// the group card's table from the programme's standings.
#include "overlays/league_prog/league_standings.h"
#include "runtime/game_work.h"
#include "screens/misc/loading_panel_pages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A pitch 200 wide at its near edge (y 0) and 300 at its far edge (y 96).
const LdpPoint kPitch[4] = {{-100, 0}, {100, 0}, {-150, 96}, {150, 96}};

TEST(FormationGeometry, TrapezoidMapping) {
    // Worked out by hand: l 200, r 300, v 96.
    struct { f32 depth, width, column; } cases[] = {
        {0, 104, -100},   // own goal line, far touchline: the near-left corner
        {0, 0, 100},      // near-right corner
        {0, 52, 0},       // the middle of the goal line
        {48, 104, -150},  // the far edge's left corner
        {48, 52, 0},
        {24, 26, 62.5f},  // half way: the edge is 250 wide; a quarter from the right
    };
    for (auto c : cases) EXPECT_NEAR(ldpFormMap(kPitch, c.depth, c.width), c.column, 1e-3) << c.depth << "," << c.width;
    const LdpPoint flat[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(ldpFormMap(flat, 10, 10), 0.0f) << "no pitch: the anchor, not a division by zero";
}

TEST(FormationGeometry, CentreSnapAndSides) {
    LdpFormMarker m[3] = {{4.0f, 50, 40}, {-12.0f, 80, 60}, {3.0f, 50, 40}};   // plate 40 x 12
    ldpFormSpread(m, 3, 0, 40, 12, kPitch[1], kPitch[3]);
    EXPECT_EQ(m[0].column, 0.0f) << "on the centre line";
    EXPECT_EQ(m[1].column, -21.0f) << "too close to the line for a plate: half a plate and one away";
    // the third overlaps the first: coordinate 40 (< 53) takes side +1 for side 0, then beside it
    EXPECT_EQ(m[2].column, 40.0f);
    EXPECT_EQ(m[2].row, 50.0f);
    LdpFormMarker n[2] = {{0.0f, 50, 40}, {0.0f, 50, 40}};
    ldpFormSpread(n, 2, 1, 40, 12, kPitch[1], kPitch[3]);
    EXPECT_EQ(n[1].column, -40.0f) << "side 1 takes the other side";
}

TEST(FormationGeometry, OverlapAtTheEdgeClimbsAlongIt) {
    // An earlier marker at the right touchline leaves no room beside it.
    LdpFormMarker m[2] = {{96.0f, 0, 40}, {90.0f, 0, 40}};
    ldpFormSpread(m, 2, 0, 40, 12, kPitch[1], kPitch[3]);
    // E = 100 at row 0; E < X + w, |E - X| = 4 <= 20: m = 2, the row 2 plates up, the column along the edge
    EXPECT_NEAR(m[1].row, 6.0f - 24.0f, 1e-4);
    EXPECT_NEAR(m[1].column, 100.0f - 50.0f * 24.0f / 96.0f, 1e-4);
}

TEST(FormationGeometry, ShownStartersInDrawingOrder) {
    const u32 available[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};   // starter 3 is missing
    u32 out[11];
    ASSERT_EQ(ldpFormShown(0, available, 12, out), 10) << "the bench does not stand in";
    EXPECT_EQ(out[3], 4u);
    ASSERT_EQ(ldpFormShown(1, available, 12, out), 10);
    EXPECT_EQ(out[0], 10u) << "side 1 reversed";
    EXPECT_EQ(out[9], 0u);
}

}  // namespace
