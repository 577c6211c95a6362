// The sides of a group of up to eight members: what the set-up screen gives
// each member, and what the side queries read back.
#include "console/kernel.h"
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_group.h"
#include "net/adhoc_unit_rig.h"
#include "runtime/pad.h"
#include "screens/setup/side_select.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Sides = std::array<s8, 8>;

struct GroupSides : ::testing::Test {
    void SetUp() override {
        adhocUnitBoot();
        mod_adhoc_reset_for_test();
        mod_adhoc_reset_members();
        for (int n = 0; n < 8; ++n) cselSetSide(n, 0);
    }
    void TearDown() override {
        press(0);
        for (int n = 0; n < 8; ++n) cselSetSide(n, 0);
        a4p_groupinfo_get()[0] = 0;
        mod_adhoc_reset_for_test();
        netadhoc::reset();
        kernel::halt();
    }
    static void press(u32 buttons) { const_cast<PadState*>(padGetState(0))->pressed = buttons; }
    static Sides sides() {
        Sides s;
        for (int n = 0; n < 8; ++n) s[size_t(n)] = cselSide(n);
        return s;
    }
    // The set-up screen's sides on member `own` of a group of `members`.
    static void setUp(int own, int members, bool together) {
        a4p_groupinfo_get()[0] = u8(members - 1);
        am_role = own == 0 ? 1 : 2;
        am_child_index = own - 1;
        ASSERT_TRUE(adhocUnitSetupSides(together));
    }
};

TEST_F(GroupSides, EveryMemberOfEightTakesItsSideAndTheQueriesSeeThemAll) {
    constexpr s8 L = -1, R = 1, O = 0;
    const struct Case {
        int own, members;
        bool together;
        Sides expect;
        int left, right;     // am_find_side_slot (0) and (1)
        bool leader;
    } cases[] = {
        {0, 8, false, {L, R, R, R, R, R, R, R}, 0, 1, true},
        {7, 8, false, {L, R, R, R, R, R, R, R}, 0, 1, false},
        {5, 8, true, {L, L, L, L, L, L, L, L}, 0, -1, false},
        {0, 6, false, {L, R, R, R, R, R, O, O}, 0, 1, true},
        {4, 5, true, {L, L, L, L, L, O, O, O}, 0, -1, false},
        {1, 2, false, {L, R, O, O, O, O, O, O}, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("member " + std::to_string(c.own) + " of " + std::to_string(c.members) +
                     (c.together ? ", together" : ", apart"));
        setUp(c.own, c.members, c.together);
        EXPECT_EQ(sides(), c.expect);
        EXPECT_EQ(am_find_side_slot(0), c.left);
        EXPECT_EQ(am_find_side_slot(1), c.right);
        EXPECT_EQ(am_is_side_leader() != 0, c.leader);
        EXPECT_EQ(am_own_side_left() != 0, c.expect[size_t(c.own)] == L);
    }
}

TEST_F(GroupSides, ANewSetUpReplacesEveryMembersSide) {
    // Eight apart, then eight together, then six apart: no member keeps the
    // side of the set-up before.
    setUp(6, 8, false);
    ASSERT_EQ(cselSide(6), 1);
    setUp(6, 8, true);
    EXPECT_EQ(sides(), (Sides{-1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(am_find_side_slot(1), -1);
    setUp(0, 6, false);
    EXPECT_EQ(sides(), (Sides{-1, 1, 1, 1, 1, 1, 0, 0}));
    // A right side of only members past the fourth is still found.
    for (int n = 1; n < 5; ++n) cselSetSide(n, -1);
    EXPECT_EQ(am_find_side_slot(1), 5);
}

TEST_F(GroupSides, ARecordPastTheEighthIsRefused) {
    for (int n = 0; n < 8; ++n) cselSetSide(n, -1);
    for (int bad : {8, 9, 255, -1}) {
        cselSetSide(bad, 1);
        EXPECT_EQ(cselSide(bad), 0) << bad;
    }
    EXPECT_EQ(sides(), (Sides{-1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(am_find_side_slot(1), -1);
}

}  // namespace
