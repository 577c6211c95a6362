// A follower's record of the match is the host's: the host's events and the
// notes behind them (rewrites, added time, figures) arrive as blocks; the
// follower's own events are not logged. Both ends run in this process.
#include "match/match_rig.h"

#include "console/log.h"
#include "net/block_transfer.h"
#include "net/match_sync_events.h"
#include "overlays/game/game.h"
#include "overlays/game/game_blocks.h"
#include "overlays/game/game_stats.h"
#include "match/match_actors.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_traffic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<u8>;

class HostRecord : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::loadEngine());
        nbxOpen();
        nbxResetStep();
        nloMatchTrafficReset();
        nsyEventsReset();
        nloSetSendHook([this](int peer, const u8* d, int size) {
            sent.push_back({peer, Bytes(d, d + size)});
            return 0;
        });
        logCapture(true);
    }
    void TearDown() override {
        nloSetMatchRole(0);
        nloSetSendHook(nullptr);
        nbxClose();
        logCapture(false);
        logClearCaptured();
        matchrig::halt();
    }
    // A block as the transfer carries it: kind 0xE3, 0, the transfer's index, the type.
    static Bytes block(u8 index, u8 type, Bytes body) {
        Bytes b = {kGmoEventBlockKind, 0, index, type};
        b.insert(b.end(), body.begin(), body.end());
        return b;
    }
    // An event: record bytes 0 kind, 1 player key, 2-3 cell, 4 detail, 5 outcome.
    Bytes event(u8 kind, u8 key, u8 outcome = 0) {
        Bytes rec(16, 0);
        rec[0] = kind, rec[1] = key, rec[5] = outcome;
        return block(next++, kGmoEventBlock, rec);
    }
    void fromHost(const Bytes& b) { nloRouteTraffic(1, b.data(), int(b.size())); }
    static size_t linesWith(const char* text) {
        size_t n = 0;
        for (const std::string& l : logCaptured()) n += l.find(text) != std::string::npos;
        return n;
    }
    struct Sent {
        int peer;
        Bytes bytes;
    };
    std::vector<Sent> sent;
    u8 next = 1;
};

// The host's passes, shots, fouls and cards count on the follower as they do
// on the host, its own line-ups do not, and a rewrite of a shot moves the
// on-target count with it.
TEST_F(HostRecord, AFollowerCountsTheHostsSequenceOnce) {
    gmoJoinBlockList();
    nloSetMatchRole(2);
    GmoEngine* e = gmoEngine("test");
    ASSERT_NE(e, nullptr);
    const u8 home3 = 3, away9 = 1 << 5 | 9;
    fromHost(event(GMO_EV_LINEUP, 0));
    fromHost(event(GMO_EV_LINEUP, 1));
    EXPECT_EQ(gmoLogEvent(GMO_EV_LINEUP, 0, nullptr), 0xffffffffu);   // the follower's own
    fromHost(event(GMO_EV_TIME, 12));
    fromHost(event(GMO_EV_PASS, home3));
    fromHost(event(GMO_EV_PASS, away9));
    fromHost(event(GMO_EV_PASS, away9));
    fromHost(event(GMO_EV_SHOT, away9, 2));   // wide: index 6
    fromHost(event(GMO_EV_CARD, home3, 1));
    fromHost(event(GMO_EV_FOUL, home3));
    fromHost(event(GMO_EV_CARD, home3, 5));   // the second booking
    ASSERT_EQ(gmoEvEnd(), 10u);
    EXPECT_EQ(gmoEvCountKind(GMO_EV_LINEUP), 2u);
    EXPECT_EQ(e->passes[0], 1);
    EXPECT_EQ(e->passes[1], 2);
    EXPECT_EQ(e->stats.own[1][1], 1);   // shots
    EXPECT_EQ(e->stats.own[1][2], 0);   // on target
    EXPECT_EQ(e->stats.own[0][4], 3);   // fouls
    EXPECT_EQ(e->stats.own[0][5], 2);   // cards
    EXPECT_EQ(e->stats.booked[0][3], 2);
    EXPECT_EQ(linesWith("game: foul by"), 3u);
    EXPECT_EQ(linesWith(", booked"), 1u);
    EXPECT_EQ(linesWith(", sent off"), 1u);

    // The host found the shot on target after all; the rewrite comes once.
    // Index 6, the kind and actor it had, then the record now.
    Bytes fix = {kNsyNoteFixes, 1, 6, 0, GMO_EV_SHOT, away9, GMO_EV_SHOT, away9, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes fixBlock = block(next++, kNsyNoteBlock, fix);
    fromHost(fixBlock);
    fromHost(fixBlock);
    EXPECT_EQ(gmoEvData(6)[5], 1);
    EXPECT_EQ(e->stats.own[1][2], 1);
    // Our writer lays the note out the same way.
    u8 rec[1][16] = {{GMO_EV_SHOT, away9, 0, 0, 0, 1}};
    const u8 was[1][2] = {{GMO_EV_SHOT, away9}};
    const u16 idx = 6;
    u8 built[64];
    ASSERT_EQ(nsyBuildFixes(built, sizeof built, &idx, was, rec, 1), int(fixBlock.size()));
    EXPECT_EQ(std::memcmp(built + 3, fixBlock.data() + 3, fixBlock.size() - 3), 0);

    fromHost(block(next++, kNsyNoteBlock, {kNsyNoteAddedTime, 1, 3, 0}));
    EXPECT_EQ(linesWith("game: 3 minutes of added time in period 1"), 1u);
}

// The final figures wait for every event they count; then they are the
// follower's, possession and played steps too.
TEST_F(HostRecord, TheHostsFinalFiguresAreReadyOnceItsEventsAreIn) {
    gmoJoinBlockList();
    nloSetMatchRole(2);
    fromHost(event(GMO_EV_TIME, 0));
    NsyFigures f{};
    f.final = 1;
    f.events = 2;
    f.possession[0] = 1030, f.possession[1] = 1009;
    f.playedSteps = 2039;
    f.passes[0] = 52, f.passes[1] = 72;
    f.own[1][4] = 7;
    f.touches[1][31] = 99;
    u8 b[kNsyFiguresSize];
    ASSERT_EQ(nsyBuildFigures(b, sizeof b, f), kNsyFiguresSize);
    // Byte by byte at the places the layout names.
    EXPECT_EQ(b[3], kNsyNoteBlock);
    EXPECT_EQ(b[4], kNsyNoteFigures);
    EXPECT_EQ(b[5], 1);
    EXPECT_EQ(rdU16(b + 6), 2);
    EXPECT_EQ(rdU16(b + 8 + (6 + 4) * 2), 7);
    EXPECT_EQ(rdU32(b + 32), 1030u);
    EXPECT_EQ(rdU32(b + 36), 1009u);
    EXPECT_EQ(rdU32(b + 40), 2039u);
    EXPECT_EQ(rdU16(b + 44), 52);
    EXPECT_EQ(rdU32(b + 52 + (32 + 31) * 4), 99u);
    b[2] = next++;
    nloRouteTraffic(1, b, sizeof b);
    ASSERT_NE(nsyHostFinal(), nullptr);
    EXPECT_EQ(nsyHostFinalReady(), 0);
    fromHost(event(GMO_EV_TIME, 1));
    EXPECT_EQ(nsyHostFinalReady(), 1);
    ASSERT_EQ(nsyApplyHostFinal(), 1);
    EXPECT_EQ(gmoSideValue(0), 1030u);
    EXPECT_EQ(gmoPlayedSteps(), 2039u);
    EXPECT_EQ(gmoEngine("test")->passes[1], 72);
}

// A follower at full time before the host's figures came logs its summary
// once they and the events they count are in, with the host's passes.
TEST_F(HostRecord, AFollowersFullTimeWaitsForTheHostsFigures) {
    gmoJoinBlockList();
    nloSetMatchRole(2);
    GmoEngine* e = gmoEngine("test");
    ASSERT_NE(e, nullptr);
    fromHost(event(GMO_EV_PASS, 3));
    e->clockStarted = 1;
    mchRun()->period = 1;
    gmoPlayExit(0);
    EXPECT_EQ(linesWith("game: events "), 0u);
    NsyFigures f{};
    f.final = 1;
    f.events = 2;
    f.passes[0] = 52, f.passes[1] = 72;
    u8 b[kNsyFiguresSize];
    nsyBuildFigures(b, sizeof b, f);
    b[2] = next++;
    nloRouteTraffic(1, b, sizeof b);
    gmoPlayStepA();
    EXPECT_EQ(linesWith("game: events "), 0u);   // one event still to come
    fromHost(event(GMO_EV_TIME, 90));
    gmoPlayStepA();
    EXPECT_EQ(linesWith("game: events 2: time 1, "), 1u);
    EXPECT_EQ(linesWith("passes 52 and 72"), 1u);
    gmoPlayStepA();
    EXPECT_EQ(linesWith("game: events "), 1u);
}

TEST_F(HostRecord, BadNotesAreDroppedAndLogged) {
    gmoJoinBlockList();
    nloSetMatchRole(2);
    fromHost(event(GMO_EV_SHOT, 3, 2));
    Bytes fix49 = {kNsyNoteFixes, 49};
    fix49.resize(2 + 49 * kNsyFixSize, 0);
    Bytes shortFix = {kNsyNoteFixes, 1};
    shortFix.resize(2 + kNsyFixSize - 1, 0);
    Bytes beyond = {kNsyNoteFixes, 1, 1, 0, GMO_EV_SHOT, 3, GMO_EV_SHOT, 3};   // index 1 of a log of one
    beyond.resize(2 + kNsyFixSize, 0);
    Bytes other = {kNsyNoteFixes, 1, 0, 0, GMO_EV_PASS, 3, GMO_EV_PASS, 3};   // event 0 is a shot
    other.resize(2 + kNsyFixSize, 0);
    Bytes figures(kNsyFiguresSize - 4, 0);
    figures[0] = kNsyNoteFigures;
    Bytes shortFigures(figures.begin(), figures.end() - 1), manyEvents = figures, badFinal = figures;
    wrU16(manyEvents.data() + 2, u16(kGmoEventCapacity + 1));
    badFinal[1] = 2;
    struct Case {
        Bytes body;
        const char* line;
    } cases[] = {
        {{kNsyNoteFixes, 0}, "event fixes of 6 bytes (count 0)"},
        {fix49, "(count 49)"},
        {shortFix, "event fixes of 25 bytes (count 1)"},
        {beyond, "fix of event 1 beyond the log's 1"},
        {other, "fix of event 0 (kind 11) from peer 1 does not match"},
        {{kNsyNoteAddedTime, 4, 3, 0}, "added time of 8 bytes (period 4, 3 minutes)"},
        {{kNsyNoteAddedTime, 1, 10, 0}, "(period 1, 10 minutes)"},
        {{kNsyNoteAddedTime, 1, 3}, "added time of 7 bytes"},
        {shortFigures, "figures of 307 bytes"},
        {manyEvents, "figures of 308 bytes"},
        {badFinal, "figures of 308 bytes"},
        {{9, 0}, "note of kind 9"},
        {{kNsyNoteFixes}, "note of 5 bytes"},
    };
    for (const Case& c : cases) {
        logClearCaptured();
        fromHost(block(next++, kNsyNoteBlock, c.body));
        EXPECT_EQ(linesWith(c.line), 1u) << c.line;
        EXPECT_EQ(linesWith("minutes of added time"), 0u) << c.line;
    }
    EXPECT_EQ(gmoEvEnd(), 1u);
    EXPECT_EQ(gmoEvData(0)[5], 2);
    EXPECT_EQ(nsyHostFinal(), nullptr);
}

// On the host a rewrite goes behind the event it rewrites, once, and the final
// figures behind every event they count.
TEST_F(HostRecord, TheHostSendsEventsThenTheirRewritesThenItsFigures) {
    nloSetMatchRole(1);
    const u8 pad[kNloPadPacketSize] = {kNloPadPacket, 0, 0, 0, 0, 0, 128, 128};
    nloRouteTraffic(2, pad, sizeof pad);
    gmoLogEvent(GMO_EV_PASS, 3, nullptr);
    gmoLogEvent(GMO_EV_SHOT, 4, nullptr);
    EXPECT_EQ(nsyHostEventsStep(), 0);   // the events go; nothing rewritten
    EXPECT_EQ(nbxHeld(), 2);
    const u8 now[8] = {GMO_EV_SHOT, 4, 0, 0, 0, 1, 0, 0};
    ASSERT_EQ(gmoEvSetData(1, now), 1);
    EXPECT_EQ(nsyHostEventsStep(), 1);
    EXPECT_EQ(nsyHostEventsStep(), 0);   // once
    gmoLogEvent(GMO_EV_TIME, 90, nullptr);
    EXPECT_EQ(nsyHostFigures(1), 1);
    std::vector<Bytes> order;
    for (int f = 0; f < 20 && nbxHeld(); ++f) {
        sent.clear();
        nbxSendNext();
        if (sent.empty()) continue;
        order.push_back(sent[0].bytes);
        const u8 ack[4] = {kNbxAckKind, 0, sent[0].bytes[2], 0};
        nloRouteTraffic(2, ack, 4);
    }
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0][3], kGmoEventBlock);
    EXPECT_EQ(order[1][3], kGmoEventBlock);
    ASSERT_EQ(order[2].size(), size_t(6 + kNsyFixSize));
    EXPECT_EQ(order[2][3], kNsyNoteBlock);
    EXPECT_EQ(order[2][4], kNsyNoteFixes);
    EXPECT_EQ(rdU16(order[2].data() + 6), 1);
    EXPECT_EQ(order[2][8], GMO_EV_SHOT);   // as it went
    EXPECT_EQ(order[2][9], 4);
    EXPECT_EQ(std::memcmp(order[2].data() + 10, now, 8), 0);
    EXPECT_EQ(order[3][4], GMO_EV_TIME);
    ASSERT_EQ(order[4].size(), size_t(kNsyFiguresSize));
    EXPECT_EQ(order[4][4], kNsyNoteFigures);
    EXPECT_EQ(rdU16(order[4].data() + 6), 3);
}

}  // namespace
