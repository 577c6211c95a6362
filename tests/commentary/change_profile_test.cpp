// A player change's profile over a live engine: it counts from the outgoing
// player's entry into play, so one with a line-up slot gets the class of his
// position and one without, or a change of the first kind, none.
#include "../match/match_rig.h"

#include "commentary/break_lines.h"
#include "commentary/lines_entries.h"
#include "match/match_stats.h"
#include "overlays/game/game.h"

#include <gtest/gtest.h>

namespace {

class ChangeProfile : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(7));
        cmtBreakReset(1);
    }
    void TearDown() override {
        cmtBreakReset(1);
        mssStopEventLog();
        matchrig::halt();
    }
};

TEST_F(ChangeProfile, TheClassFollowsThePositionOfAPlayerInPlay) {
    cmtBreakState()->changeKind = 2;
    ChangeRecord r{};
    r.side = 0;
    r.slotA = 3;
    const struct { u8 position; s32 changeClass; } cases[] = {{0, 1}, {4, 2}, {8, 3}, {9, 4}, {12, 5}, {13, 0}};
    for (const auto& c : cases) {
        r.positionC = c.position;
        cmtChangeProfile(&r);
        EXPECT_EQ(r.changeClass, c.changeClass) << int(c.position);
    }
    r.positionC = 0;
    r.slotA = 20;   // no line-up slot
    cmtChangeProfile(&r);
    EXPECT_EQ(r.changeClass, 0);
    r.slotA = 3;
    cmtBreakState()->changeKind = 1;
    cmtChangeProfile(&r);
    EXPECT_EQ(r.changeClass, 0);
}

// A forward taken off after a wide shot in the box: the engine's player-event
// tests find it, so his profile has chances in the box without a goal, and no
// shot on target nor from outside the box.
TEST_F(ChangeProfile, TheEnginesEventsFillTheOutgoingPlayersProfile) {
    cmtBreakState()->changeKind = 2;
    ChangeRecord r{};
    r.side = 0;
    r.slotA = 3;
    r.positionC = 10;
    cmtChangeProfile(&r);
    ASSERT_EQ(r.changeClass, 5);
    EXPECT_EQ(r.profileFlags & 0x40000u, 0u);
    u8 rest[14] = {};
    const u32 cell = u32((10500.0f + 13465.0f) / 86.591637f) + 312 * u32(8729.0f / 83.531097f);
    wrU16(rest, u16(cell));
    rest[2] = 1;   // with the foot
    rest[3] = 2;   // wide
    gmoLogEvent(GMO_EV_SHOT, 3, rest);
    cmtChangeProfile(&r);
    EXPECT_NE(r.profileFlags & 0x40000u, 0u);    // a shot in the box
    EXPECT_NE(r.profileFlags & 0x20000u, 0u);    // and no goal
    EXPECT_EQ(r.profileFlags & 0x10000u, 0u);    // none on target
    EXPECT_EQ(r.profileFlags & 0x800000u, 0u);   // none from outside the box
}

}  // namespace
