// A finished match whose opponent's record never comes (its link lost after
// full time, or the exchange at its limit) still counts on this console, from
// what it knows of the opponent: the profile's totals and history, and the
// versus entry, whose stored blocks stay as they were.
#include "net_run_rig.h"

#include "console/kernel.h"
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "net/online.h"
#include "net/session_bytes.h"
#include "net/session_exchange.h"
#include "net/session_points.h"
#include "net/session_records.h"
#include "overlays/netlib/netlib_exchange.h"
#include "screens/setup/side_select.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr u32 kHostId = 0x1111, kGuestId = 0x2222;

struct AfterFullTime : ::testing::Test {
    void SetUp() override {
        rig::bootConsole(0x09000000, 0x09800000);
        am_info_clear();
        nloExchangeSetSendHook([](const u8*, const u8*, int size) { return size; });
        onlSessionBegin(0);
        onlSetMatchOption2(1);
        sessInitProfile(nullptr);
        sessBeginVersus();
        // The guest of a pair: the host on the left, the guest on the right.
        netadhoc::configure(2);
        u8* g = a4p_groupinfo_get();
        std::memset(g, 0, kGroupInfoSize);
        g[0] = 1;
        netadhoc::macOf(1, g + kGiHostMac);
        netadhoc::macOf(2, g + kGiChildMacs);
        sbWr32(g + kGiBlocks, kHostId);
        sbWr32(g + kGiBlocks + 48, kGuestId);
        cselSetSide(0, -1);
        cselSetSide(1, 1);
        am_role = 2;
        am_child_index = 0;
        sbWr32(sessProfilePtr() + kSpId, kGuestId);
    }
    void TearDown() override {
        sexEnd();
        nloExchangeSetSendHook(nullptr);
        onlSetOnline(0);
        am_info_clear();
        netadhoc::configure(0);
        rig::haltConsole();
    }
    // The guest won 2-1 on the right: side 0 one goal, side 1 two, the own
    // side code 1 and a win on goals and with the extra goals.
    static void guestWonTwoOne() {
        u8* r = sessGetResult();
        r[4] = 1, r[5] = 2;
        sbWr32(r + 8, 1u << 23);
    }
    // The host's exchange record as it travels, from the record's table.
    static void hostRecord(u8* r) {
        std::memset(r, 0, kSessExchangeSize);
        r[0] = u8(0 | 2 | 1 << 2);   // side 0, the block present, grade code bits 1
        sbWr16(r + 16, 'H');         // the block's name, UCS-2
        sbWr32(r + 140, 5);          // the block's word
        sbWr32(r + 144, kHostId);
        netadhoc::macOf(1, r + 148);
        std::memcpy(r + 156 + 36, "H", 1);   // the 52-byte block's label
    }
    static u32 at(const u8* p, u32 offset) { return sbRd32(p + offset); }
};

// The exchange ends at its limit with the host's record missing: the win
// counts into the profile and into the host's versus entry, once, whether
// this console had met the host before or not.
TEST_F(AfterFullTime, TheResultCountsAgainstAnOpponentWhoseRecordNeverCame) {
    for (const bool met : {false, true}) {
        SCOPED_TRACE(met ? "a known opponent" : "a new opponent");
        sessInitProfile(nullptr);
        sessBeginVersus();   // as each session opens
        sessClearParticipants();
        sbWr32(sessProfilePtr() + kSpId, kGuestId);
        if (met) {
            u8 r[kSessExchangeSize];
            hostRecord(r);
            ASSERT_EQ(sessUpdateVersus(r), 1);   // no participants yet: stored, nothing counted
        }
        lobbyAfterMatch();
        ASSERT_EQ(sexActive(), 1);
        guestWonTwoOne();
        EXPECT_EQ(lobbyLeaveStep(), 0);
        sceKernelDelayThread((kSexWaitLimitMs + 100) * 1000);
        EXPECT_EQ(lobbyLeaveStep(), 0);   // the limit: the rows are drawn
        EXPECT_EQ(sexActive(), 0);
        EXPECT_EQ(sexLastCode(), kSexTimeoutCode);

        const u8* p = sessProfilePtr();
        EXPECT_EQ(at(p, kSpWins), 1u);
        EXPECT_EQ(at(p, kSpLosses) + at(p, kSpDraws), 0u);
        EXPECT_EQ(at(p, kSpGoalsFor), 2u);
        EXPECT_EQ(at(p, kSpGoalsAgainst), 1u);
        EXPECT_EQ(at(p, kSpPacked) >> 27, 1u);   // one history entry
        const s32 n = sessFindVersus(kHostId);
        ASSERT_GE(n, 0);
        EXPECT_EQ(sessVersusCount(), 1u);
        const u8* e = sessVersusEntry(u32(n));
        EXPECT_EQ(at(e, kSvWins), 1u);
        EXPECT_EQ(at(e, kSvGoalsFor), 2u);
        EXPECT_EQ(at(e, kSvGoalsAgainst), 1u);
        EXPECT_EQ(e[kSvFlags2] >> 3, 1);   // one meeting in its history
        // What the entry knew of the host stays: its label, block and grade.
        EXPECT_EQ(e[kSvBlock52 + 36], met ? 'H' : 0);
        EXPECT_EQ(sessVersusBlockState(u32(n)), met ? 1 : 0);
        EXPECT_EQ(e[kSvBlock], met ? 'H' : 0);
        EXPECT_EQ(e[kSvFlags] >> 4 & 3, met ? 1 : 0);
        EXPECT_EQ(sessCountUnreceived(), 0);   // counted once
        EXPECT_EQ(at(p, kSpWins), 1u);
    }
}

// The host's record came: nothing is left to count in its place.
TEST_F(AfterFullTime, AnOpponentWhoseRecordCameIsNotCountedAgain) {
    ASSERT_EQ(sexBegin(), 1);
    guestWonTwoOne();
    u8 p[4 + kSessExchangeSize] = {'X', 'R', 1, 0}, mac[6];
    hostRecord(p + 4);
    netadhoc::macOf(1, mac);
    ASSERT_EQ(sexTake(mac, p, int(sizeof p)), 1);
    EXPECT_EQ(sessCountUnreceived(), 0);
    EXPECT_EQ(sbRd32(sessProfilePtr() + kSpWins), 1u);
    EXPECT_EQ(sbRd32(sessVersusEntry(0) + kSvWins), 1u);
}

// A records pair cut apart just after the final whistle, with the host's
// full-time page up: each console counts the result it knows (a win on one,
// a loss on the other, or a draw on both), then shows the points and the
// lost-link dialog.
TEST(AfterFullTimeRun, ALinkLostOnTheFullTimePageCountsTheMatchOnBothConsoles) {
    if (!netrun::haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    if (netrun::sanitized()) GTEST_SKIP() << "a whole match to full time: left to the plain build; unit tests cover the counting";
    std::string host, guest;
    netrun::setUpScripts(&host, &guest);
    host += "590-610 l\n", guest += "590-610 l\n";   // with records
    // The half-time page on both; the host's full-time page stays up until the
    // points display after the cut.
    for (int f = 3400; f <= 5600; f += 60) host += std::to_string(f) + " cross\n";
    // The final whistle and the score, from a run of the same pads with the link kept.
    int whistle = -1, goals[2] = {0, 0};
    {
        std::string firstGuest = guest;
        for (int f = 3400; f <= 9950; f += 60) firstGuest += std::to_string(f) + " cross\n";
        netrun::Pair first;
        ASSERT_TRUE(first.runUntil({host, firstGuest}, 10000, {}, "host.log", "game: full time: ")) << first.hung;
        const std::string h = first.log("host.log");
        whistle = netrun::frameOfLine(h, "game: full time: ");
        ASSERT_GT(whistle, 0) << h;
        std::smatch ft;
        ASSERT_TRUE(std::regex_search(h, ft, std::regex("game: full time: .* (\\d+) - (\\d+) "))) << h;
        goals[0] = std::stoi(ft[1]), goals[1] = std::stoi(ft[2]);
    }
    // The cut a second after it: the link is known lost five seconds later,
    // once the time-up show has given way to the full-time page and before
    // the host's page closes by itself (it holds four seconds).
    const double cut = whistle / 59.94 + 1.0;
    const int lostFrame = int((cut + 5) * 59.94);
    for (int f = lostFrame + 35; f <= lostFrame + 335; f += 60) host += std::to_string(f) + " cross\n";
    for (int f = 3400; f <= lostFrame + 335; f += 60) guest += std::to_string(f) + " cross\n";
    netrun::Pair p;
    ASSERT_TRUE(p.run(host, guest, lostFrame + 385, {"--cut", "2@" + std::to_string(cut)})) << p.hung;
    const char* hostCounted = goals[0] > goals[1] ? "1-0-0" : goals[0] == goals[1] ? "0-1-0" : "0-0-1";
    const char* guestCounted = goals[0] > goals[1] ? "0-0-1" : goals[0] == goals[1] ? "0-1-0" : "1-0-0";
    const std::string score = std::to_string(goals[0]) + " - " + std::to_string(goals[1]);
    struct {
        const char* log;
        const char* counted;   // wins-draws-losses
    } consoles[] = {{"host.log", hostCounted}, {"join.log", guestCounted}};
    for (const auto& c : consoles) {
        SCOPED_TRACE(c.log);
        const std::string l = p.log(c.log);
        const size_t lost = l.find("net: the link was lost after full time: the match counts");
        ASSERT_NE(lost, std::string::npos) << l;
        EXPECT_LT(l.find("result: shows \"Full time\""), lost);
        EXPECT_NE(l.find("user record: match gathered, " + score, lost), std::string::npos) << l;
        EXPECT_NE(l.find("records: exchange ended: the link is lost", lost), std::string::npos);
        EXPECT_NE(l.find("records: the link is lost: the result counted against 1 member without a record", lost),
                  std::string::npos);
        const size_t shown = l.find("net: the lost-link dialog: ", lost);
        ASSERT_NE(shown, std::string::npos) << l;
        EXPECT_LT(l.find("points: closed"), shown);
        EXPECT_NE(l.find(std::string("records: saved: profile ") + c.counted, shown), std::string::npos) << l;
        EXPECT_NE(l.find(std::string(", ") + c.counted + ", 1 meetings", shown), std::string::npos);
    }
}

}  // namespace
