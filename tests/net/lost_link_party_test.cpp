// A party's match whose link goes once its result stands: each console
// records it, shows its points display from what it knows and answers the
// question without the lost peer, so that the party ends on the menu.
#include "match/match_rig.h"
#include "net_run_rig.h"

#include "console/kernel.h"
#include "console/log.h"
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_game.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_stages.h"
#include "net/party_result.h"
#include "net/session_bytes.h"
#include "net/session_data.h"
#include "net/session_exchange.h"
#include "net/session_points.h"
#include "net/session_records.h"
#include "overlays/game/game_stats.h"
#include "overlays/netlib/netlib_exchange.h"
#include "overlays/netlib/netlib_traffic.h"
#include "overlays/party/party.h"
#include "runtime/game_work.h"
#include "screens/setup/side_select.h"
#include "screens/setup/setup_flow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct PartyLinkLost : ::testing::Test {
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(1));
        gwbSetGameMode(GAME_MODE_PARTY);
        ASSERT_NE(gmoMatchResultPtr(), nullptr);
        am_info_clear();
        nloExchangeSetSendHook([](const u8*, const u8*, int size) { return size; });
        nloSetSendHook([](int, const u8*, int size) { return size; });
        logCapture(true);
    }
    void TearDown() override {
        pyoSessionEnd();
        sexEnd();
        nloExchangeSetSendHook(nullptr);
        nloSetSendHook(nullptr);
        for (int m = 0; m < 2; ++m) cselSetSide(m, 0);
        am_info_clear();
        am_role = 3;
        am_child_index = -1;
        sceNetAdhocTerm();
        netadhoc::reset();
        netadhoc::configure(0);
        logCapture(false);
        logClearCaptured();
        matchrig::halt();
    }
    // A pair: the host (instance 1) on the left, the guest on the right;
    // member `own`'s console, fresh.
    static void console(int own) {
        netadhoc::configure(own + 1);
        sceNetAdhocInit();
        u8* g = a4p_groupinfo_get();
        std::memset(g, 0, kGroupInfoSize);
        g[0] = 1;
        std::memcpy(g + kGiNames, "HOST1", 5);
        std::memcpy(g + kGiNames + 32, "GUEST2", 6);
        netadhoc::macOf(1, g + kGiHostMac);
        netadhoc::macOf(2, g + kGiChildMacs);
        cselSetSide(0, -1);
        cselSetSide(1, 1);
        AdhocMemberWork* w = mod_adhoc_members();
        for (u8& b : w->pairOrder) b = 0xFF;
        sessDataReset();
        sessInitProfile(nullptr);
        am_role = own == 0 ? 1 : 2;
        am_child_index = own - 1;
        partyMembersNote();   // as the match begins
        logClearCaptured();
    }
    static bool logged(const std::string& text) {
        for (const std::string& l : logCaptured())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

// On both consoles the match's link goes silent past its limit with the
// result standing: the match is recorded, the records' exchange ends at
// once (nobody to swap with), the points display has both members' rows,
// and the question is answered No by the console itself: the host ends the
// party at once, the guest once its wait for the host's word is over (code
// 8). Then the party leaves for the menu.
TEST_F(PartyLinkLost, AfterFullTimeEachConsoleShowsItsPointsAndEndsTheParty) {
    for (const int own : {0, 1}) {
        SCOPED_TRACE(own ? "the guest" : "the host");
        console(own);
        ASSERT_EQ(adhMatchTrafficBegin(), 0) << [] {
            std::string all;
            for (const std::string& l : logCaptured()) all += l + "\n";
            return all;
        }();
        ASSERT_EQ(adhMatchTrafficFrame(), 1);
        u8* r = reinterpret_cast<u8*>(const_cast<MatchSummary*>(gmoMatchResultPtr()));
        sbWr16(r + 8, 2);   // 2-1 to the host's side
        sbWr16(r + 756 + 8, 1);
        gwbGet()->run.matchOver = 1;
        sceKernelDelayThread(16'000'000);   // past the wait for the first word
        EXPECT_EQ(adhMatchTrafficFrame(), 0);
        EXPECT_EQ(adhMatchLinkLost(), 1);
        EXPECT_EQ(adhMatchLostAfterFullTime(), 1);
        EXPECT_TRUE(logged("net: the link was lost after full time: the match counts"));
        EXPECT_TRUE(logged(own ? "party: recorded 1-2 for side 1;" : "party: recorded 2-1 for side 0;"));
        adhMatchTrafficEnd();

        lobbyAfterMatch();
        EXPECT_EQ(lobbyLeaveStep(), 0);
        EXPECT_TRUE(logged("records: exchange ended: the link is lost"));
        EXPECT_EQ(lpdState()->buildStep, 1);   // the rows are in: the display loads
        EXPECT_EQ(lpdState()->rowCount, 2);
        lpdClose();

        const u32 began = u32(sceKernelGetSystemTimeWide() / 1000);
        s32 step = 0;
        for (int n = 0; n < 200 && (step = pyoAfterMatchStep()) == 0; ++n) sceKernelDelayThread(50'000);
        const u32 took = u32(sceKernelGetSystemTimeWide() / 1000) - began;
        EXPECT_EQ(step, 2);
        EXPECT_TRUE(logged("party: the link was lost in the match: no next match"));
        EXPECT_FALSE(logged("adhoc: dialog"));   // nothing to ask the user
        if (own == 0) {
            EXPECT_LT(took, 100u);
        } else {
            EXPECT_EQ(sexAskCode(), kSexTimeoutCode);
            EXPECT_GE(took, 5000u);
            EXPECT_LT(took, 6000u);
        }
        pyoSessionStep();
        EXPECT_TRUE(logged("party: the party's match is over"));
        EXPECT_EQ(sessGetExit(), 1);   // to the menu
        pyoSessionEnd();
    }
}

// A pair's party cut apart a few seconds after the final whistle, both
// full-time pages up: each console records the match, shows its points, ends
// the party without the other (the guest after its wait for the host's word)
// and shows the lost-link dialog on the menu.
TEST(PartyAfterFullTimeRun, ALinkLostOnTheFullTimePageEndsThePartyOnBothConsolesAfterTheirPoints) {
    if (!netrun::haveProgram()) GTEST_SKIP() << "program or sample disc not built";
    if (netrun::sanitized()) GTEST_SKIP() << "a whole match to full time: left to the plain build; unit tests cover the road";
    std::vector<std::string> pads = netrun::partyScripts("", 2, 0);
    // The host's half-time page, then nothing until the link is lost (the
    // guest's presses would reach the host's match at frames that vary from
    // run to run).
    for (int f = 3400; f <= 4000; f += 60) pads[0] += std::to_string(f) + " cross\n";
    // The final whistle, from a run of the same pads with the link kept.
    int whistle = -1;
    {
        netrun::Pair first;
        ASSERT_TRUE(first.runUntil(pads, 8000, {}, "host.log", "game: full time: ")) << first.hung;
        whistle = netrun::frameOfLine(first.log("host.log"), "game: full time: ");
        ASSERT_GT(whistle, 0) << first.log("host.log");
    }
    // The cut a second after it (the link is known lost five seconds later,
    // before the full-time show is over); then the points display and the
    // dialog.
    const int cut = int(whistle / 59.94 + 1.5), cutFrame = int(cut * 59.94);
    for (std::string& pad : pads)
        for (int f = cutFrame + 465; f <= cutFrame + 1065; f += 60) pad += std::to_string(f) + " cross\n";
    netrun::Pair p;
    ASSERT_TRUE(p.run(pads, cutFrame + 1115, {"--cut", "2@" + std::to_string(cut)})) << p.hung;
    struct {
        const char* log;
        const char* own;
        bool waits;   // for the host's word on its No
    } consoles[] = {{"host.log", "HOST1", false}, {"join.log", "GUEST2", true}};
    for (const auto& c : consoles) {
        SCOPED_TRACE(c.log);
        const std::string l = p.log(c.log);
        const size_t lost = l.find("net: the link was lost after full time: the match counts");
        ASSERT_NE(lost, std::string::npos) << l;
        EXPECT_NE(l.find("party: recorded ", l.find("net: lost link: ")), std::string::npos);
        size_t at = lost;
        for (const std::string& line :
             {std::string("records: exchange ended: the link is lost"),
              "points: 2 rows shown of 2; own " + std::string(c.own), std::string("points: closed"),
              std::string("party: next match or leave?"), std::string("party: the link was lost in the match: no next match"),
              std::string("online: session closed, flow mode 16"), std::string("party: the party's match is over after 1 match"),
              std::string("net: the lost-link dialog: "), std::string("(0x80410b03)"),
              std::string("net: the lost-link dialog is closed"), std::string("menu: sample menu open, 14 rows")}) {
            at = l.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << "\n" << l;
        }
        EXPECT_EQ(l.find("party: no word from every member within 5000 ms, code 8: the party ends", lost) != std::string::npos,
                  c.waits);
        EXPECT_EQ(l.find("adhoc: dialog 0x00000000 kind 2", lost), std::string::npos);   // nobody was asked
    }
}

}  // namespace
