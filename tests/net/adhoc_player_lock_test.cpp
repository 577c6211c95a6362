// The player lock's machine driven frame by frame on one console: the other
// consoles are the messages fed in and the sends caught on their way out.
#include "console/log.h"
#include "console/kernel.h"
#include "console/netadhoc/netadhoc.h"
#include "match/match_users.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_screens.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "net/adhoc_unit_rig.h"
#include "overlays/formation/formation_lock.h"
#include "runtime/pad.h"
#include "screens/setup/side_select.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr u8 N = 0xFF;   // no player
using Row = std::array<u8, 8>;

struct Sent {
    int to;   // the instance a message went to
    std::vector<u8> bytes;
};

// A message as its table lays it out: type, size, then the payload words.
std::vector<u8> header(u32 type, u32 size) {
    std::vector<u8> m(size, 0);
    std::memcpy(m.data(), &type, 4);
    std::memcpy(m.data() + 4, &size, 4);
    return m;
}
std::vector<u8> lockMessage(u32 ok0, u32 ok1, const Row& row0, const Row& row1, s32 sender = 0) {
    auto m = header(AMDT_PLAYERLOCK, 60);
    std::memcpy(m.data() + 8, &ok0, 4);
    std::memcpy(m.data() + 12, &ok1, 4);
    std::memcpy(m.data() + 16, row0.data(), 8);
    std::memcpy(m.data() + 24, row1.data(), 8);
    std::memcpy(m.data() + 56, &sender, 4);
    return m;
}
u32 okOf(const std::vector<u8>& m, int side) {
    u32 v;
    std::memcpy(&v, m.data() + 8 + 4 * side, 4);
    return v;
}
Row rowOf(const std::vector<u8>& m, int side) {
    Row r;
    std::memcpy(r.data(), m.data() + 16 + 8 * side, 8);
    return r;
}
Row lockRow(int side) {
    Row r;
    std::memcpy(r.data(), fmoLockBytes(side), 8);
    return r;
}

struct PlayerLockRig : ::testing::Test {
    std::vector<Sent> sent;
    bool inFlight = false, holdAcks = false;

    void SetUp() override {
        adhocUnitBoot();
        mod_adhoc_reset_for_test();
        mod_adhoc_reset_members();
        for (int n = 0; n < 8; ++n) cselSetSide(n, 0);
        am_set_send_hook([this](const u8* mac, const u8* data, int size) {
            sent.push_back({netadhoc::instanceOf(mac), std::vector<u8>(data, data + size)});
            inFlight = true;
            return 0;
        });
        adhocSetPlayerLockLoadCheck([] { return 1; });
        adhoc_player_lock_reset();
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        press(0);
        adhoc_player_lock_term();
        adhocSetPlayerLockLoadCheck(nullptr);
        am_set_send_hook(nullptr);
        for (int n = 0; n < 8; ++n) cselSetSide(n, 0);
        logCapture(false);
        mod_adhoc_reset_for_test();
        netadhoc::reset();
        kernel::halt();
    }
    static void press(u32 buttons) { const_cast<PadState*>(padGetState(0))->pressed = buttons; }
    static void mac(int instance, u8* out) { netadhoc::macOf(instance, out); }

    // A group of `members`, member m being instance m + 1, with the sides
    // given (-1 left, 1 right); this console is member `own`.
    void group(int own, const std::vector<s8>& sides) {
        u8* g = a4p_groupinfo_get();
        std::memset(g, 0, kGroupInfoSize);
        g[0] = u8(sides.size() - 1);
        int m = 0;
        for (s8 s : sides) {
            mac(m + 1, m == 0 ? g + kGiHostMac : g + kGiChildMacs + 6 * (m - 1));
            if (m > 0) g[kGiJoined + m - 1] = 1;
            cselSetSide(m, s);
            ++m;
        }
        am_role = own == 0 ? 1 : 2;
        am_child_index = own - 1;
    }
    // A message from member m as the matching channel hands it over.
    static void from(int m, const std::vector<u8>& bytes) {
        u8 who[6];
        mac(m + 1, who);
        am_recv_data(bytes.data(), int(bytes.size()), who);
    }
    // One frame; the link acknowledges what went out in it.
    int frame() {
        const int r = adhoc_player_lock();
        if (inFlight && !holdAcks) inFlight = false, am_recv_ack();
        return r;
    }
    // Frames until the machine reaches `step`: false when it does not.
    bool until(int step, int frames = 40) {
        for (int f = 0; f < frames && adhoc_player_lock_step_no() != step; ++f) frame();
        return adhoc_player_lock_step_no() == step;
    }
    // Frames until the machine is done: false when it is not.
    bool finishes(int frames = 40) {
        for (int f = 0; f < frames; ++f)
            if (frame() == 2) return true;
        return false;
    }
    // Through the opening barrier to the main step.
    void toMain() {
        ASSERT_TRUE(until(2 + 2 * (am_role != 1)));
        if (am_role == 1) {
            for (int m = 1; m <= adhocMatchingGetClientNum(); ++m) {
                auto sync = header(AMDT_SYNC, 12);
                std::memcpy(sync.data() + 8, &m, 4);
                from(m, sync);
            }
        } else {
            from(0, header(AMDT_SYNC, 12));
        }
        ASSERT_TRUE(until(6));
        sent.clear();
    }
    std::vector<std::vector<u8>> locksTo(int member) const {
        std::vector<std::vector<u8>> out;
        for (const Sent& s : sent) {
            u32 type;
            std::memcpy(&type, s.bytes.data(), 4);
            if (s.to == member + 1 && type == AMDT_PLAYERLOCK) out.push_back(s.bytes);
        }
        return out;
    }
};

// Member 0 (the host) leads the left; member 1 leads the right, member 2 follows it.
TEST_F(PlayerLockRig, TheLeadersLocksReachTheOtherConsolesBeforeTheDecision) {
    group(0, {-1, 1, 1});
    toMain();
    // The host's own move.
    press(PAD_DOWN);
    frame();
    press(0);
    const Row moved = lockRow(0);
    for (int f = 0; f < 4; ++f) frame();
    for (int m : {1, 2}) {
        const auto got = locksTo(m);
        ASSERT_FALSE(got.empty()) << "member " << m;
        EXPECT_EQ(rowOf(got.back(), 0), moved);
        EXPECT_EQ(okOf(got.back(), 0), 0u);
    }
    // The right leader's move, relayed to its follower while nobody has decided.
    sent.clear();
    const Row right{N, 3, 4, N, N, N, N, N};
    from(1, lockMessage(0, 0, Row{}, right, 1));
    for (int f = 0; f < 4; ++f) frame();
    const auto relayed = locksTo(2);
    ASSERT_FALSE(relayed.empty());
    EXPECT_EQ(rowOf(relayed.back(), 1), right);
    EXPECT_EQ(okOf(relayed.back(), 1), 0u);
    EXPECT_EQ(adhoc_player_lock_step_no(), 6);

    // The follower takes its side's row and its cursor goes to its own player.
    const std::vector<u8> toFollower = relayed.back();
    adhoc_player_lock_term();
    fmoLockListReset();
    group(2, {-1, 1, 1});
    toMain();
    from(0, toFollower);
    frame();
    EXPECT_EQ(lockRow(1), right);
    EXPECT_EQ(fmoSideLockList(1)->cursorRow, 4);
    EXPECT_EQ(adhoc_player_lock_step_no(), 6);
}

TEST_F(PlayerLockRig, ADecidedSideKeepsItsLocksAndItsDecision) {
    group(0, {-1, 1});
    toMain();
    press(PAD_CROSS);
    frame();
    press(0);
    const Row decided = lockRow(0);
    EXPECT_EQ(am_info.adhocmatchingEnd, 1);
    press(PAD_DOWN);
    frame();
    press(0);
    EXPECT_EQ(lockRow(0), decided);   // the pad moves nothing any more
    // A peer's word cannot take the decision back, nor write the host's side.
    from(1, lockMessage(0, 0, Row{1, 2, 3, 4, 5, 6, 7, 8}, Row{N, 6, N, N, N, N, N, N}, 1));
    for (int f = 0; f < 4; ++f) frame();
    EXPECT_EQ(lockRow(0), decided);
    EXPECT_EQ(lockRow(1)[1], 6);
    const auto got = locksTo(1);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(okOf(got.back(), 0), 1u);
    EXPECT_EQ(rowOf(got.back(), 0), decided);
}

TEST_F(PlayerLockRig, CoOpEndsOnTheOneDecisionVersusOnBoth) {
    struct Case {
        const char* what;
        std::vector<s8> sides;
        bool versus;
    } cases[] = {{"co-op", {-1, -1}, false}, {"versus", {-1, 1}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        adhoc_player_lock_reset();
        fmoLockListReset();
        logClearCaptured();
        group(0, c.sides);
        toMain();
        for (u32 b : {u32(PAD_DOWN), u32(PAD_CROSS)}) {
            press(b);
            frame();
            press(0);
        }
        if (c.versus) {
            // Decided here, waiting for the right side.
            EXPECT_FALSE(finishes(20));
            EXPECT_EQ(adhoc_player_lock_step_no(), 7);
            from(1, lockMessage(0, 1, Row{}, Row{N, 9, N, N, N, N, N, N}, 1));
        }
        const Row left = lockRow(0);
        ASSERT_NE(left[0], N);
        ASSERT_TRUE(finishes());
        EXPECT_EQ(cselUserSlot(0), left[0]);
        ASSERT_NE(mchUser(0), nullptr);
        EXPECT_EQ(mchUser(0)->chosenSlot, left[0]);
        if (c.versus) {
            EXPECT_EQ(cselUserSlot(1), 9);
        }
        EXPECT_TRUE(logContains("adhoc: player locks"));
    }
}

TEST_F(PlayerLockRig, ALockOffTheSquadOrFromNoMemberIsDroppedAndLogged) {
    struct Case {
        const char* what;
        Row row;
        s32 sender;
        const char* log;   // null: taken
    } cases[] = {
        {"slot 32", {N, 32, N, N, N, N, N, N}, 1, "adhoc: player lock message dropped: slot above 31"},
        {"slot 200", {200, N, N, N, N, N, N, N}, 1, "adhoc: player lock message dropped: slot above 31"},
        {"member 8", {N, 5, N, N, N, N, N, N}, 8, "adhoc: player lock message dropped: member index outside 0-7"},
        {"member -1", {N, 5, N, N, N, N, N, N}, -1, "adhoc: player lock message dropped: member index outside 0-7"},
        {"slot 31, the rest none, member 7", {N, 31, N, N, N, N, N, N}, 7, nullptr},
    };
    group(0, {-1, 1});
    toMain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(fmoLockBytes(1), N, 8);
        logClearCaptured();
        from(1, lockMessage(0, 0, Row{}, c.row, c.sender));
        if (c.log) {
            EXPECT_TRUE(logContains(c.log));
            EXPECT_EQ(lockRow(1), (Row{N, N, N, N, N, N, N, N}));
        } else {
            EXPECT_FALSE(logContains("player lock message dropped"));
            EXPECT_EQ(lockRow(1), c.row);
        }
    }
}

}  // namespace
