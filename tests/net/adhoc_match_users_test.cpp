// The network match's users from the set-up's members: each on its side, a
// member whose record holds a squad order byte locked to that player, the
// others switching; bad bytes lock nobody and are logged.
#include "console/log.h"
#include "match/match_users.h"
#include "net/adhoc_game.h"
#include "net/adhoc_group.h"
#include "net/adhoc_stages.h"
#include "net/adhoc_unit_rig.h"
#include "net/party_result.h"
#include "runtime/game_work.h"
#include "screens/setup/side_select.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr u8 kNone = 0xFF;

// One user as the choice gives it: side sign, switching, locked slot.
struct Want {
    s8 choice;
    u8 switchMode;
    u8 slot;
};

TEST(AdhocMatchUsers, MembersAndLocksMakeTheUsers) {
    const struct Case {
        const char* what;
        std::vector<AdhocMatchMember> members;
        std::vector<Want> users;
        u32 bad;
    } cases[] = {
        {"no locks: both switch", {{-1, kNone}, {1, kNone}}, {{-1, 1, 0}, {1, 1, 0}}, 0},
        {"the host's player lock", {{-1, 1}, {1, kNone}}, {{-1, 0, 1}, {1, 1, 0}}, 0},
        {"the cursor lock: P1 and P2 on one side", {{-1, 3}, {-1, 7}, {1, kNone}}, {{-1, 0, 3}, {-1, 0, 7}, {1, 1, 0}}, 0},
        {"a lock on each side, the last squad entry", {{-1, 0}, {1, 31}}, {{-1, 0, 0}, {1, 0, 31}}, 0},
        {"bytes above 31 lock nobody", {{-1, 32}, {1, 200}, {1, 5}}, {{-1, 1, 0}, {1, 1, 0}, {1, 0, 5}}, 0b011},
        {"a member outside the match has no user", {{0, 4}, {1, 9}}, {{0, 1, 0}, {1, 0, 9}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserChoice out[kMatchUsers];
        EXPECT_EQ(adhMemberUserChoices(c.members.data(), int(c.members.size()), out), c.bad);
        for (size_t n = 0; n < kMatchUsers; ++n) {
            const Want w = n < c.users.size() ? c.users[n] : Want{0, 0, 0};
            EXPECT_EQ(out[n].choice, w.choice) << n;
            if (!w.choice) continue;
            EXPECT_EQ(out[n].switchMode, w.switchMode) << n;
            EXPECT_EQ(out[n].chosenSlot, w.slot) << n;
        }
    }
    // More than eight members: the match has eight users.
    std::vector<AdhocMatchMember> many(10, AdhocMatchMember{1, 2});
    UserChoice out[kMatchUsers];
    EXPECT_EQ(adhMemberUserChoices(many.data(), 10, out), 0u);
    EXPECT_EQ(out[7].chosenSlot, 2);
}

struct AdhocMembersToUsers : ::testing::Test {
    void SetUp() override {
        adhocUnitBoot();
        for (int n = 0; n < 8; ++n) cselSetSide(n, 0), cselUserSetSlot(n, kNone);
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        logCapture(false);
        for (int n = 0; n < 8; ++n) cselSetSide(n, 0), cselUserSetSlot(n, kNone);
        kernel::halt();
    }
};

// The side select's records as the set-up leaves them become the match's
// users: a lock is the user's locked slot, so its player is found by squad
// entry at the kick-off, and every console logs the same lines.
TEST_F(AdhocMembersToUsers, TheRecordsLocksReachTheMatchAndTheLog) {
    cselSetSide(0, -1), cselUserSetSlot(0, 4);
    cselSetSide(1, 1), cselUserSetSlot(1, 40);
    cselSetSide(2, 1);
    adhMatchUsersFromMembers(3, true);
    const MatchUserBlock* b = mchUserBlock();
    EXPECT_EQ(b->users[0].switchMode, 0);
    EXPECT_EQ(b->users[0].lockedSlot, 4);
    EXPECT_EQ(b->users[0].side, 0);
    for (int n : {1, 2}) {
        EXPECT_NE(b->users[n].switchMode, 0) << n;
        EXPECT_EQ(b->users[n].side, 1) << n;
    }
    EXPECT_EQ(b->firstSwitchUser[0], 255);   // the left's only user is locked
    EXPECT_EQ(b->users[1].nextSideUser, 2);
    EXPECT_EQ(b->users[3].userNo, 255);
    const std::vector<std::string> want = {
        "net: match users by pad: LRR",
        "adhoc: user 0 side 0 locked to squad order 4",
        "adhoc: user 1 slot byte 40 is no squad order byte: not locked",
        "adhoc: user 1 side 1 switches",
        "adhoc: user 2 side 1 switches",
    };
    EXPECT_EQ(logCaptured(), want);

    // The traffic's own pass logs nothing; a lock cleared by a new set-up is gone.
    logClearCaptured();
    cselUserSetSlot(0, kNone);
    adhMatchUsersFromMembers(3, false);
    EXPECT_NE(b->users[0].switchMode, 0);
    EXPECT_TRUE(logCaptured().empty());
}

// Six members split into pair matches (pairing order 5 3 0 2 1 4: [5] 0 v 2
// watched by 4, [3] 5 v 3 watched by 1). Every member has a lock of its own
// (10 + member; members 0 and 1 hold the cursor lock's P1 and P2). On every
// console of a match its two users are its members with their own locks:
// a lock of a member outside the match lands on nobody.
TEST_F(AdhocMembersToUsers, ASplitPartysUsersTakeTheLocksOfTheMatchsMembers) {
    u8* g = a4p_groupinfo_get();
    std::memset(g, 0, kGroupInfoSize);
    g[0] = 5;
    for (int k = 0; k < 6; ++k) {
        u8* mac = k == 0 ? g + kGiHostMac : g + kGiChildMacs + 6 * (k - 1);
        mac[0] = 2, mac[5] = u8(k + 1);
        cselUserSetSlot(k, u8(10 + k));
    }
    am_set_eight_members(1);
    gwbSetGameMode(GAME_MODE_PARTY);
    const u8 order[8] = {5, 3, 0, 2, 1, 4};
    std::memcpy(mod_adhoc_members()->pairOrder, order, sizeof order);
    const struct Case {
        int console, left, right;
    } cases[] = {{0, 0, 2}, {2, 0, 2}, {4, 0, 2}, {5, 5, 3}, {1, 5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.console);
        am_role = c.console == 0 ? 1 : 2;
        am_child_index = c.console - 1;
        partyPlanForget();
        u8 macs[4][6];
        int role = 0;
        ASSERT_GT(partyMatchPeers(macs, 4, &role), 0);
        EXPECT_EQ(partyUserMember(0), c.left);
        EXPECT_EQ(partyUserMember(1), c.right);
        EXPECT_EQ(partyUserMember(2), -1);
        logClearCaptured();
        adhMatchUsersFromMembers(6, true);
        const MatchUserBlock* b = mchUserBlock();
        EXPECT_EQ(b->users[0].side, 0);
        EXPECT_EQ(b->users[0].lockedSlot, 10 + c.left);
        EXPECT_EQ(b->users[1].side, 1);
        EXPECT_EQ(b->users[1].lockedSlot, 10 + c.right);
        for (int n = 2; n < kMatchUsers; ++n) EXPECT_EQ(b->users[n].userNo, 255) << n;
        std::vector<std::string> want = {"net: match users by pad: LR----"};
        if (c.left != 0) want.push_back("adhoc: user 0 is member " + std::to_string(c.left));
        want.push_back("adhoc: user 0 side 0 locked to squad order " + std::to_string(10 + c.left));
        want.push_back("adhoc: user 1 is member " + std::to_string(c.right));
        want.push_back("adhoc: user 1 side 1 locked to squad order " + std::to_string(10 + c.right));
        EXPECT_EQ(logCaptured(), want);
    }
    am_set_eight_members(0);
    gwbSetGameMode(0);
    std::memset(mod_adhoc_members()->pairOrder, 0, 8);
    partyPlanForget();
}

}  // namespace
