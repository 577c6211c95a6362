// The records' exchange at a match's end: the host takes each member's
// record and hands every record round; members take records only from the
// host; bad packets are dropped and change nothing.
#include "console/kernel.h"
#include "console/log.h"
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_stages.h"
#include "net/online.h"
#include "net/party_result.h"
#include "net/session_bytes.h"
#include "net/session_exchange.h"
#include "net/session_points.h"
#include "net/session_records.h"
#include "overlays/netlib/netlib_exchange.h"
#include "runtime/game_work.h"
#include "screens/setup/side_select.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr u32 kIds[8] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888};   // the host first

struct Sent {
    int to;   // the instance a packet went to
    std::vector<u8> bytes;
};

struct Exchange : ::testing::Test {
    std::vector<Sent> sent;
    void SetUp() override {
        rig::bootConsole(0x09000000, 0x09800000);
        am_info_clear();
        nloExchangeSetSendHook([this](const u8* mac, const u8* data, int size) {
            sent.push_back({netadhoc::instanceOf(mac), std::vector<u8>(data, data + size)});
            return size;
        });
        onlSessionBegin(0);
        onlSetMatchOption2(1);
        sessInitProfile(nullptr);
        sessBeginVersus();
    }
    void TearDown() override {
        sexEnd();
        am_set_eight_members(0);
        gwbSetGameMode(0);
        partyPlanForget();
        nloExchangeSetSendHook(nullptr);
        onlSetOnline(0);
        am_info_clear();
        netadhoc::configure(0);
        rig::haltConsole();
    }
    static void mac(int k, u8* out) { netadhoc::macOf(k, out); }
    // Console `own` (1 the host) of a group of `members`; the host on the
    // left, the others on the right.
    void group(int own, int members) {
        netadhoc::configure(own);
        u8* g = a4p_groupinfo_get();
        std::memset(g, 0, kGroupInfoSize);
        g[0] = u8(members - 1);
        for (int slot = 0; slot < members; ++slot) {
            mac(slot + 1, slot == 0 ? g + kGiHostMac : g + kGiChildMacs + 6 * (slot - 1));
            sbWr32(g + kGiBlocks + 48 * slot, kIds[slot]);
            cselSetSide(slot, slot == 0 ? -1 : 1);
        }
        am_role = own == 1 ? 1 : 2;
        am_child_index = own - 2;
        sbWr32(sessProfilePtr() + kSpId, kIds[own - 1]);
        std::strcpy(reinterpret_cast<char*>(sessProfilePtr() + kSpName), own == 1 ? "HOST1" : "GUEST");
    }
    // Console k's exchange record as it travels, laid out from its table.
    static std::vector<u8> packet(int k, u32 pointsToHost) {
        std::vector<u8> p(4 + 236, 0);
        p[0] = 'X', p[1] = 'R', p[2] = 1;
        u8* r = p.data() + 4;
        r[0] = u8((k == 1 ? 0 : 1) | 2 | 1 << 2);   // side, the block present, grade code bits
        sbWr16(r + 4, 12);                          // the first statistic
        sbWr16(r + 16, 'M'), sbWr16(r + 18, u16('0' + k));   // the block's name, UCS-2
        sbWr32(r + 140, 5);                                 // the block's word
        sbWr32(r + 144, kIds[k - 1]);
        mac(k, r + 148);
        std::memcpy(r + 156, "GUEST", 5);       // the 52-byte block's name
        std::memcpy(r + 156 + 36, "G", 1);      // and its label
        if (pointsToHost) {
            sbWr32(r + 208, pointsToHost);
            sbWr32(r + 212, kIds[0]);
            r[232] = 1;
        }
        return p;
    }
    int take(int from, const std::vector<u8>& p) {
        u8 m[6];
        mac(from, m);
        return sexTake(m, p.data(), int(p.size()));
    }
    static void waitMs(u32 ms) { sceKernelDelayThread(ms * 1000); }
    // Steps the exchange (or the answers) for a while: what it ended with, or 0.
    int steps(int frames, int (*step)() = sexStep) {
        for (int f = 0; f < frames; ++f) {
            if (const int r = step()) return r;
            waitMs(50);
        }
        return 0;
    }
    // An answer (4), decision (5) or seen word (6) from instance k.
    int askFrom(int k, u8 kind, int value) {
        const u8 p[6] = {'X', 'R', kind, 0, u8(value), 255};
        u8 m[6];
        mac(k, m);
        return sexAskTake(m, p, 6);
    }
    // The answers stepped for `ms`, a word of `kind` from instance k every
    // second (k 0: none): what they ended with, or 0.
    int askWhile(u32 ms, int k, u8 kind) {
        for (u32 t = 0; t < ms; t += 1000) {
            if (k) askFrom(k, kind, 0);
            if (const int r = sexAskStep()) return r;
            waitMs(1000);
        }
        return 0;
    }
    std::vector<std::vector<u8>> askedTo(int k) const {
        std::vector<std::vector<u8>> out;
        for (const Sent& s : sent)
            if (s.to == k && s.bytes.size() == 6) out.push_back(s.bytes);
        return out;
    }
    // A results packet: per entry {entry, winning side, goals 0, 1}, the
    // extra goals 0 and the points 10 and 5.
    static std::vector<u8> resultsPacket(std::initializer_list<std::array<int, 4>> entries) {
        std::vector<u8> p(4 + size_t(kPartyResultsSize), 0);
        p[0] = 'X', p[1] = 'R', p[2] = 3;
        for (const auto& e : entries) {
            u8* q = p.data() + 4 + kPartyResultEntrySize * e[0];
            q[0] = 1, q[1] = u8(e[1]), q[2] = u8(e[2]), q[3] = u8(e[3]);
            q[6] = 10, q[8] = 5;
        }
        return p;
    }
    // Console `own` of a six-member split party at its final, from the order
    // 5 3 0 2 1 4: round 1 [5] 0 v 2 won by 0 and [3] 5 v 3 won by 3, the
    // semi-finals [1] 3 v 1 won by 3 and [2] 0 v 4 won by 0. The final
    // [0] 3 v 0 is watched by 1, 4 and 2; member 5 has no match.
    void sixAtTheFinal(int own) {
        group(own, 6);
        am_set_eight_members(1);
        gwbSetGameMode(GAME_MODE_PARTY);
        const u8 order[6] = {5, 3, 0, 2, 1, 4};
        std::memcpy(mod_adhoc_members()->pairOrder, order, sizeof order);
        partyPlanForget();
        u8 macs[4][6];
        int role = 0;
        for (const auto& round : {resultsPacket({{3, 1, 0, 1}, {5, 0, 2, 0}}), resultsPacket({{1, 0, 1, 0}, {2, 0, 3, 1}})}) {
            ASSERT_GE(partyMatchPeers(macs, 4, &role), 0);
            ASSERT_EQ(partyResultsTake(round.data() + 4, kPartyResultsSize), 1);
            ASSERT_EQ(partyResultsComplete(), 1);
        }
        partyMatchPeers(macs, 4, &role);
    }
    std::vector<std::vector<u8>> sentTo(int k, u32 id) const {
        std::vector<std::vector<u8>> out;
        for (const Sent& s : sent)
            if (s.to == k && s.bytes.size() == 240 && sbRd32(s.bytes.data() + 4 + 144) == id) out.push_back(s.bytes);
        return out;
    }
};

TEST_F(Exchange, TheHostHandsEachMembersRecordToTheOthersAndCountsThePointsOwedToIt) {
    group(1, 3);
    ASSERT_EQ(sexBegin(), 1);
    const std::vector<u8> two = packet(2, 40), three = packet(3, 0);
    EXPECT_EQ(take(2, two), 1);
    EXPECT_EQ(sessAllReceived(), 0);
    EXPECT_EQ(take(3, three), 1);
    EXPECT_EQ(sessAllReceived(), 1);
    EXPECT_EQ(sessPointsReceived(), 40u);
    ASSERT_GE(sessFindVersus(kIds[1]), 0);
    ASSERT_GE(sessFindVersus(kIds[2]), 0);
    u8 done[4] = {'X', 'R', 2, 0}, m[6];
    EXPECT_EQ(steps(14), 0);   // a few rounds: not over while members may lack records
    // Member 3 got member 2's record as it was sent, and each got the host's.
    const auto relayed = sentTo(3, kIds[1]);
    ASSERT_FALSE(relayed.empty());
    EXPECT_EQ(relayed[0], two);
    EXPECT_FALSE(sentTo(2, kIds[2]).empty());
    EXPECT_FALSE(sentTo(2, kIds[0]).empty());
    EXPECT_FALSE(sentTo(3, kIds[0]).empty());
    EXPECT_FALSE(sentTo(2, kIds[1]).empty());   // handed back: member 2 knows it arrived
    for (int k : {2, 3}) mac(k, m), sexTake(m, done, 4);
    EXPECT_EQ(steps(2), 1);
    EXPECT_EQ(sexLastCode(), 0u);
}

TEST_F(Exchange, BadPacketsAreDroppedAndChangeNothing) {
    group(1, 3);
    ASSERT_EQ(sexBegin(), 1);
    struct Case {
        const char* what;
        int from;
        std::function<void(std::vector<u8>&)> spoil;
    };
    const Case cases[] = {
        {"short", 2, [](std::vector<u8>& p) { p.pop_back(); }},
        {"long", 2, [](std::vector<u8>& p) { p.push_back(0); }},
        {"not ours", 2, [](std::vector<u8>& p) { p[1] = 'Y'; }},
        {"unknown kind", 2, [](std::vector<u8>& p) { p[2] = 9; }},
        {"four pairs", 2, [](std::vector<u8>& p) { p[4 + 232] = 4; }},
        {"no id", 2, [](std::vector<u8>& p) { sbWr32(p.data() + 4 + 144, 0); }},
        {"another member's record", 3, [](std::vector<u8>&) {}},
        {"a stranger", 5, [](std::vector<u8>& p) { mac(5, p.data() + 4 + 148); }},
        {"the own record", 2, [](std::vector<u8>& p) { mac(1, p.data() + 4 + 148); }},
    };
    for (const Case& c : cases) {
        std::vector<u8> p = packet(2, 40);
        c.spoil(p);
        EXPECT_EQ(take(c.from, p), 0) << c.what;
    }
    u8 done[4] = {'X', 'R', 2, 0}, m[6];
    mac(5, m);
    EXPECT_EQ(sexTake(m, done, 4), 0);   // a done word from outside the group
    EXPECT_EQ(sessVersusCount(), 0u);
    EXPECT_EQ(sessPointsReceived(), 0u);
    EXPECT_EQ(sessGetReceived(), 0u);
}

TEST_F(Exchange, AMemberTakesRecordsOnlyFromTheHostAndStopsOnceItsOwnComesBack) {
    group(2, 3);
    ASSERT_EQ(sexBegin(), 1);
    steps(5);
    ASSERT_FALSE(sentTo(1, kIds[1]).empty());   // its own, to the host
    EXPECT_TRUE(sentTo(3, kIds[1]).empty());    // never to another member
    EXPECT_EQ(take(3, packet(3, 0)), 0);        // straight from a member: not taken
    EXPECT_EQ(take(1, packet(1, 0)), 1);
    EXPECT_EQ(take(1, packet(3, 0)), 1);        // handed on by the host
    EXPECT_EQ(sessAllReceived(), 1);
    EXPECT_EQ(steps(3), 0);                     // the host has not shown it holds ours
    EXPECT_EQ(take(1, packet(2, 0)), 1);
    sent.clear();
    EXPECT_EQ(steps(2), 1);
    EXPECT_FALSE(sent.empty());   // the done word
    EXPECT_EQ(sent[0].to, 1);
    EXPECT_EQ(sent[0].bytes.size(), 4u);
}

// Eight consoles: the host's points rows are itself and the seven members
// whose records came in, each named from its record.
TEST_F(Exchange, TheHostsPointsRowsAreEveryMemberWhoseRecordCameIn) {
    group(1, 8);
    lobbyAfterMatch();
    ASSERT_EQ(sexActive(), 1);
    u8 done[4] = {'X', 'R', 2, 0}, m[6];
    for (int k = 2; k <= 8; ++k) {
        EXPECT_EQ(take(k, packet(k, 0)), 1) << k;
        mac(k, m);
        sexTake(m, done, 4);
    }
    EXPECT_EQ(lobbyLeaveStep(), 0);   // the exchange is over: the rows are drawn
    const PointsDisplay* d = lpdState();
    ASSERT_EQ(d->rowCount, 8);
    EXPECT_EQ(d->visible, 8);
    EXPECT_EQ(d->scrollBar, 0);
    EXPECT_STREQ(d->rows[0].label, "HOST1");
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(d->rows[i].name[0], 'M') << i;
        EXPECT_EQ(d->rows[i].name[1], char('1' + i)) << i;   // member i + 1's own block
        EXPECT_STREQ(d->rows[i].label, "G") << i;
        EXPECT_EQ(d->rows[i].gain, d->rows[0].gain) << i;
    }
    EXPECT_EQ(sessVersusCount(), 7u);
}

// The host of four members, with points owed to the three it has met:
// member 2's record comes and it says it has every record, member 5's
// record comes without that word, 3's and 4's never do. The points that
// went out in the host's record to 3 and 5 come back for the next exchange;
// member 2's 25 stay sent. On the points display member 4, met without a
// record, goes by its nickname.
TEST_F(Exchange, PointsOwedToAnOpponentNotKnownToHoldTheRecordWaitForTheNextExchange) {
    group(1, 5);
    const char* nicks[5] = {"HOST1", "GUEST2", "GUEST3", "GUEST4", "GUEST5"};
    for (int slot = 0; slot < 5; ++slot)
        std::memcpy(a4p_groupinfo_get() + kGiNames + 32 * slot, nicks[slot], std::strlen(nicks[slot]));
    sessClearParticipants();
    const u32 owed[5] = {0, 25, 40, 0, 15};
    for (int k : {2, 3, 5}) {
        ASSERT_EQ(sessUpdateVersus(packet(k, 0).data() + 4), 1);   // met before
        sessVersusAddPoints(u32(sessFindVersus(kIds[k - 1])), owed[k - 1]);
    }
    logCapture(true);
    lobbyAfterMatch();
    ASSERT_EQ(sexActive(), 1);
    EXPECT_EQ(sbRd32(sessVersusEntry(u32(sessFindVersus(kIds[2]))) + kSvPoints), 0u);   // on their way
    EXPECT_EQ(take(2, packet(2, 0)), 1);
    EXPECT_EQ(take(5, packet(5, 0)), 1);
    u8 done[4] = {'X', 'R', 2, 0}, m2[6];
    mac(2, m2);
    EXPECT_EQ(sexTake(m2, done, 4), 1);
    EXPECT_EQ(lobbyLeaveStep(), 0);
    waitMs(kSexWaitLimitMs + 100);
    EXPECT_EQ(lobbyLeaveStep(), 0);   // the limit: the rows are drawn
    EXPECT_EQ(sexLastCode(), kSexTimeoutCode);
    bool told = false;
    for (const std::string& l : logCaptured()) told = told || l.find("records: 55 points owed kept for the next exchange") != std::string::npos;
    logCapture(false);
    EXPECT_TRUE(told);
    const PointsDisplay* d = lpdState();
    ASSERT_EQ(d->rowCount, 5);
    const s32 m = d->rows[0].gain;
    ASSERT_GT(m, 0);
    struct Want {
        u32 id;
        const char* name;
        const char* label;
        s32 points;
    } want[] = {{kIds[1], "M2", "G", 0}, {kIds[2], "M3", "G", 40}, {kIds[3], "GUEST4", "GUEST4", 0}, {kIds[4], "M5", "G", 15}};
    for (int i = 1; i < 5; ++i) {
        const Want& w = want[i - 1];
        EXPECT_STREQ(d->rows[i].name, w.name) << i;
        EXPECT_STREQ(d->rows[i].label, w.label) << i;
        EXPECT_EQ(d->rows[i].points, w.points) << i;
        EXPECT_EQ(d->rows[i].gain, m) << i;
        const s32 e = sessFindVersus(w.id);
        ASSERT_GE(e, 0) << i;
        EXPECT_EQ(sbRd32(sessVersusEntry(u32(e)) + kSvPoints), u32(w.points + m)) << i;
    }
    EXPECT_EQ(sessKeepUnsentPoints(1), 0u);   // given back once (member 2 holds its own)
}

// A member's points owed to the host come back when the host's record never
// came, unless the host handed the member's own record back: then the host
// holds them.
TEST_F(Exchange, AMembersPointsOwedComeBackUnlessTheHostHeldItsRecord) {
    for (const bool echoed : {false, true}) {
        SCOPED_TRACE(echoed ? "handed back" : "never handed back");
        sessInitProfile(nullptr);
        sessBeginVersus();
        sessClearParticipants();
        group(2, 2);
        ASSERT_EQ(sessUpdateVersus(packet(1, 0).data() + 4), 1);
        sessVersusAddPoints(0, 25);
        ASSERT_EQ(sexBegin(), 1);
        EXPECT_EQ(sbRd32(sessVersusEntry(0) + kSvPoints), 0u);
        if (echoed) {
            EXPECT_EQ(take(1, packet(2, 0)), 1);
        }
        EXPECT_EQ(sexStep(), 0);
        waitMs(kSexWaitLimitMs + 100);
        EXPECT_EQ(sexStep(), 1);
        EXPECT_EQ(sbRd32(sessVersusEntry(0) + kSvPoints), echoed ? 0u : 25u);
    }
}

// The host of a split party's final hands the member without a match the
// round's results and no records, and waits for its word that it has them.
TEST_F(Exchange, TheHostHandsAMemberWithoutAMatchTheResultsAndWaitsForIt) {
    sixAtTheFinal(1);
    EXPECT_EQ(partyWaitsOutRound(), 0);   // it plays the final against member 3
    ASSERT_EQ(sexBegin(), 1);
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(take(k, packet(k, 0)), 1) << k;
    EXPECT_EQ(take(6, packet(6, 0)), 1);   // no participant: passed over
    EXPECT_EQ(sessAllReceived(), 1);
    EXPECT_EQ(take(4, resultsPacket({{0, 0, 2, 1}})), 1);   // member 3 ran the final
    EXPECT_EQ(partyResultsComplete(), 1);
    u8 done[4] = {'X', 'R', 2, 0}, m[6];
    for (int k = 2; k <= 5; ++k) mac(k, m), sexTake(m, done, 4);
    EXPECT_EQ(steps(4), 0);   // member 5 has not said it has them
    bool results = false;
    for (const Sent& x : sent)
        if (x.to == 6) {
            ASSERT_EQ(x.bytes.size(), 4u + kPartyResultsSize);   // never a record
            results = results || x.bytes[4] == 1;
        }
    EXPECT_TRUE(results);
    mac(6, m), sexTake(m, done, 4);
    EXPECT_EQ(steps(2), 1);
    EXPECT_EQ(sexLastCode(), 0u);
}

// The member without a match waits out the final: it takes the results only
// from the host, sends nothing until it has them, then its done word; the
// wait runs the round's length before the exchange's 60 s from the first
// packet. The host and a member with a match never wait out a round.
TEST_F(Exchange, AMemberWithoutAMatchWaitsForTheRoundsResultsFromTheHost) {
    sixAtTheFinal(6);
    ASSERT_EQ(partyWaitsOutRound(), 1);
    ASSERT_EQ(sexBeginWait(), 1);
    waitMs(kSexWaitLimitMs + 1000);
    EXPECT_EQ(steps(3), 0);   // the final is still played
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(take(4, resultsPacket({{0, 0, 2, 1}})), 0);   // not from the host
    EXPECT_EQ(take(1, resultsPacket({{0, 0, 2, 1}})), 1);
    EXPECT_EQ(steps(2), 1);
    EXPECT_EQ(sexLastCode(), 0u);
    ASSERT_FALSE(sent.empty());
    for (const Sent& x : sent) {
        EXPECT_EQ(x.to, 1);
        EXPECT_EQ(x.bytes.size(), 4u);
    }
    // The knockout is over: the next one's first round, member 5 running [3].
    u8 macs[4][6];
    int role = 0;
    EXPECT_EQ(partyMatchPeers(macs, 4, &role), 2);
    EXPECT_EQ(role, 1);

    struct Case {
        bool heard;   // an empty results packet from the host first
        u32 limit;
    };
    for (const Case c : {Case{false, kSexRoundWaitMs}, Case{true, kSexWaitLimitMs}}) {
        sixAtTheFinal(6);
        ASSERT_EQ(sexBeginWait(), 1);
        if (c.heard) {
            take(1, resultsPacket({}));
            EXPECT_EQ(sexStep(), 0);
        }
        waitMs(c.limit - 500);
        EXPECT_EQ(sexStep(), 0) << c.limit;
        waitMs(1000);
        EXPECT_EQ(sexStep(), 1) << c.limit;
        EXPECT_EQ(sexLastCode(), kSexTimeoutCode);
    }
    sixAtTheFinal(1);
    EXPECT_EQ(sexBeginWait(), 0);
    sixAtTheFinal(4);
    EXPECT_EQ(sexBeginWait(), 0);
}

// The answers to "Play the next match?": the host goes on only when every
// member said Yes and hands each the decision until it says it has it; a
// No, the host's own among them, ends the party for all.
TEST_F(Exchange, TheHostGoesOnOnlyWhenEveryMemberSaysYes) {
    struct Case {
        const char* what;
        int host;                  // the host's own answer
        std::vector<int> members;  // members 1 and 2's answers, -1 none
        int decision;              // in the packets the members get: 1 go on, 0 end
        int leaver;
    };
    const Case cases[] = {
        {"all Yes", 1, {1, 1}, 1, -1},
        {"a member's No", 1, {1, 0}, 0, 2},
        {"the host's No", 0, {-1, -1}, 0, 0},
        {"a No before the host answers", -1, {0, -1}, 0, 1},
    };
    for (const Case& c : cases) {
        sent.clear();
        group(1, 3);
        ASSERT_EQ(sexAskOpen(), 1);
        if (c.host >= 0) sexAskAnswer(c.host);
        for (int m = 1; m <= 2; ++m)
            if (c.members[size_t(m - 1)] >= 0) askFrom(m + 1, 4, c.members[size_t(m - 1)]);
        // Going on waits for every member to have the decision; the end goes out at once.
        EXPECT_EQ(steps(3, sexAskStep), c.decision ? 0 : 2) << c.what;
        for (int k : {2, 3}) {
            const auto got = askedTo(k);
            ASSERT_FALSE(got.empty()) << c.what << " " << k;
            EXPECT_EQ(got[0][2], 5) << c.what;
            EXPECT_EQ(got[0][4], c.decision) << c.what;
            EXPECT_EQ(got[0][5], c.leaver < 0 ? 255 : c.leaver) << c.what;
        }
        if (c.decision) {
            askFrom(2, 6, 1);
            EXPECT_EQ(steps(2, sexAskStep), 0) << c.what;
            askFrom(3, 6, 1);
            EXPECT_EQ(steps(2, sexAskStep), 1) << c.what;
        }
        EXPECT_EQ(sexAskLeaver(), c.leaver) << c.what;
        sexAskClose();
    }
    // Answers from outside the group, or malformed, change nothing.
    group(1, 2);
    ASSERT_EQ(sexAskOpen(), 1);
    sexAskAnswer(1);
    EXPECT_EQ(askFrom(5, 4, 0), 0);
    EXPECT_EQ(askFrom(2, 4, 7), 0);
    EXPECT_EQ(askFrom(2, 5, 0), 0);   // a decision is the host's
    EXPECT_EQ(steps(2, sexAskStep), 0);
    waitMs(60000);
    EXPECT_EQ(sexAskStep(), 2);   // no word from member 1 within the limit
    EXPECT_EQ(sexAskCode(), kSexTimeoutCode);
    EXPECT_EQ(askedTo(2).back()[4], 0);
    sexAskClose();
}

// A member sends its answer to the host until the decision comes, and
// takes the decision only from the host; one that said No waits only
// briefly; a decision to end closes the question before it is answered.
TEST_F(Exchange, AMemberGoesByTheHostsDecision) {
    group(2, 3);
    ASSERT_EQ(sexAskOpen(), 1);
    sexAskAnswer(1);
    EXPECT_EQ(steps(6, sexAskStep), 0);
    ASSERT_GE(askedTo(1).size(), 2u);
    EXPECT_EQ(askedTo(1)[0][2], 4);
    EXPECT_EQ(askedTo(1)[0][4], 1);
    EXPECT_TRUE(askedTo(3).empty());
    EXPECT_EQ(askFrom(3, 5, 1), 0);   // not from the host
    EXPECT_EQ(askFrom(1, 5, 1), 1);
    EXPECT_EQ(askedTo(1).back()[2], 6);   // it has the decision
    EXPECT_EQ(sexAskStep(), 1);
    sexAskClose();

    sent.clear();
    ASSERT_EQ(sexAskOpen(), 1);
    EXPECT_EQ(askFrom(1, 5, 0), 1);   // another member left
    EXPECT_EQ(sexAskStep(), 2);
    sexAskClose();

    ASSERT_EQ(sexAskOpen(), 1);
    sexAskAnswer(0);
    waitMs(4000);
    EXPECT_EQ(sexAskStep(), 0);
    waitMs(1500);
    EXPECT_EQ(sexAskStep(), 2);
    EXPECT_EQ(sexAskCode(), kSexTimeoutCode);
    EXPECT_EQ(askedTo(1).back()[4], 0);
    sexAskClose();
}

// A slower console's points display does not run the answers out: the
// host waits for a member on its way as long as it hears from it, tells the
// members once every one is at the question, and only then gives the
// answers their 60 s. A member that falls silent on its way ends it in 60 s.
TEST_F(Exchange, TheAnswersLimitCountsFromWhenEveryMemberIsAtTheQuestion) {
    // The host says Yes, member 1 is at the question at once with its Yes,
    // member 2 is on its points display for a while.
    auto memberTwoOnItsWay = [this](u32 ms) {
        group(1, 3);
        EXPECT_EQ(sexAskOpen(), 1);
        sexAskAnswer(1);
        askFrom(2, 4, 1);
        EXPECT_EQ(askWhile(ms, 3, 7), 0) << ms;
    };
    memberTwoOnItsWay(90000);
    EXPECT_EQ(sexAskCode(), 0u);
    ASSERT_FALSE(askedTo(2).empty());
    EXPECT_EQ(askedTo(2).back()[2], 8);
    EXPECT_EQ(askedTo(2).back()[4], 0);   // not every member is there yet
    askFrom(3, 8, 0);   // member 2 reaches the question and never answers
    EXPECT_EQ(steps(2, sexAskStep), 0);
    EXPECT_EQ(askedTo(3).back()[4], 1);   // every member is there
    waitMs(kSexAskWaitMs - 1000);
    EXPECT_EQ(sexAskStep(), 0);
    waitMs(1000);
    EXPECT_EQ(sexAskStep(), 2);
    EXPECT_EQ(sexAskCode(), kSexTimeoutCode);
    sexAskClose();

    // Both Yes after the wait: the party goes on.
    memberTwoOnItsWay(90000);
    askFrom(3, 4, 1);
    askFrom(2, 6, 1), askFrom(3, 6, 1);
    EXPECT_EQ(steps(3, sexAskStep), 1);
    EXPECT_EQ(sexAskCode(), 0u);
    sexAskClose();

    // Heard from for 30 s, then silent: 60 s after the last word.
    memberTwoOnItsWay(30000);
    EXPECT_EQ(askWhile(kSexAskWaitMs - 2000, 0, 0), 0);
    EXPECT_EQ(askWhile(3000, 0, 0), 2);
    EXPECT_EQ(sexAskCode(), kSexTimeoutCode);
    EXPECT_EQ(askedTo(3).back()[2], 5);
    EXPECT_EQ(askedTo(3).back()[4], 0);
    sexAskClose();
}

// The console without a match in the round is at the question long before
// the others: it says it is here, waits while the host is heard from on its
// way, and counts its 60 s from the host's word that every member is there.
TEST_F(Exchange, AMemberAheadWaitsForTheOthersAndCountsFromTheHostsWord) {
    group(2, 3);
    ASSERT_EQ(sexAskOpen(), 1);
    EXPECT_EQ(steps(2, sexAskStep), 0);
    ASSERT_FALSE(askedTo(1).empty());
    EXPECT_EQ(askedTo(1)[0][2], 8);   // here, no answer yet
    sexAskAnswer(1);
    EXPECT_EQ(askWhile(90000, 1, 7), 0);   // the host on its points display
    EXPECT_EQ(askWhile(20000, 1, 8), 0);   // at the question, member 2 not yet
    EXPECT_EQ(askedTo(1).back()[2], 4);
    EXPECT_EQ(askedTo(1).back()[4], 1);
    u8 m[6];
    mac(1, m);
    const u8 all[6] = {'X', 'R', 8, 0, 1, 255};
    EXPECT_EQ(sexAskTake(m, all, 6), 1);
    waitMs(kSexAskWaitMs - 1000);
    EXPECT_EQ(sexAskStep(), 0);
    waitMs(1500);
    EXPECT_EQ(sexAskStep(), 2);
    EXPECT_EQ(sexAskCode(), kSexTimeoutCode);
    sexAskClose();

    // A host never heard from: 60 s from the question.
    ASSERT_EQ(sexAskOpen(), 1);
    sexAskAnswer(1);
    EXPECT_EQ(askWhile(kSexAskWaitMs - 1000, 0, 0), 0);
    EXPECT_EQ(askWhile(2000, 0, 0), 2);
    sexAskClose();
}

// On the points display a member tells only the host, once a second, and
// the host tells every member; the question takes the channel over.
TEST_F(Exchange, OnItsWayAConsoleSaysSoOnceASecond) {
    for (int own : {1, 2}) {
        sent.clear();
        group(own, 3);
        for (int f = 0; f < 30; ++f) sexComingStep(), waitMs(100);
        for (int k = 1; k <= 3; ++k) {
            const auto got = askedTo(k);
            const size_t want = k == own || (own == 2 && k == 3) ? 0 : 3;
            EXPECT_EQ(got.size(), want) << own << " to " << k;
            for (const auto& p : got) EXPECT_EQ(p[2], 7);
        }
        ASSERT_EQ(sexAskOpen(), 1);
        sent.clear();
        sexComingStep();
        EXPECT_TRUE(sent.empty());
        sexAskClose();
        sexComingEnd();
    }
}

TEST_F(Exchange, AHostThatNeverAnswersEndsTheWaitAtTheLimitWithCodeEight) {
    group(2, 2);
    ASSERT_EQ(sexBegin(), 1);
    EXPECT_EQ(sexStep(), 0);
    waitMs(kSexWaitLimitMs - 100);
    EXPECT_EQ(sexStep(), 0);
    waitMs(200);
    EXPECT_EQ(sexStep(), 1);
    EXPECT_EQ(sexLastCode(), kSexTimeoutCode);
    EXPECT_EQ(sessVersusCount(), 0u);
}

}  // namespace
