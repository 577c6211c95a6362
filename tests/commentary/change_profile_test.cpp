// A player change's profile over a live engine: it counts from the outgoing
// player's entry into play, so one with a line-up slot gets the class of his
// position and one without, or a change of the first kind, none.
#include "../match/match_rig.h"

#include "commentary/break_lines.h"
#include "commentary/lines_entries.h"
#include "match/match_stats.h"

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

}  // namespace
