// The host's events travel to a follower as acknowledged blocks that the match
// engine's reader on list 0 logs once each. Both ends run in this process: the
// host's sends are caught and handed to the follower's side by hand.
#include "match/match_rig.h"

#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/side_swap.h"
#include "match/match_actors.h"
#include "net/block_transfer.h"
#include "net/match_sync.h"
#include "overlays/game/game_blocks.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_traffic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class EventBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::loadEngine());
        nbxOpen();
        nbxResetStep();
        nloMatchTrafficReset();
        nloSetSendHook([this](int peer, const u8* d, int size) {
            sent.push_back({peer, std::vector<u8>(d, d + size)});
            return 0;
        });
    }
    void TearDown() override {
        nloSetSendHook(nullptr);
        nbxClose();
        logCapture(false);
        logClearCaptured();
        matchrig::halt();
    }
    static void padFrom(int peer) {
        const u8 pad[kNloPadPacketSize] = {kNloPadPacket, 0, 0, 0, 0, 0, 128, 128};
        nloRouteTraffic(peer, pad, sizeof pad);
    }
    struct Sent {
        int peer;
        std::vector<u8> bytes;
    };
    std::vector<Sent> sent;
};

// A peer is silent once it has been heard and then nothing came for longer
// than the limit; a peer never heard is never silent.
TEST_F(EventBlocks, APeerHeardThenQuietPastTheLimitIsSilent) {
    EXPECT_EQ(nloSilentPeer(1000000, 5000), 0);
    padFrom(3);
    const u32 heard = u32(sceKernelGetSystemTimeWide() / 1000);
    EXPECT_EQ(nloSilentPeer(heard + 4999, 5000), 0);
    EXPECT_EQ(nloSilentPeer(heard + 5002, 5000), 3);
    nloMatchTrafficReset();
    EXPECT_EQ(nloSilentPeer(heard + 60000, 5000), 0);
}

// A peer of the traffic that has sent nothing since it began is unheard until
// its first packet or its notice; a peer without a MAC is none of the match's.
TEST_F(EventBlocks, APeerNeverHeardSinceTheTrafficBeganIsUnheard) {
    const u8 a[6] = {2, 0, 0, 0, 0, 2}, b[6] = {2, 0, 0, 0, 0, 3};
    EXPECT_EQ(nloUnheardPeer(), 0);
    nloSetPeerMac(1, a);
    nloSetPeerMac(2, b);
    EXPECT_EQ(nloUnheardPeer(), 1);
    padFrom(1);
    EXPECT_EQ(nloUnheardPeer(), 2);
    const u8 notice[kNloEndPacketSize] = {kNloEndPacket, 0, 0, 0};
    nloRouteTraffic(2, notice, sizeof notice);
    EXPECT_EQ(nloUnheardPeer(), 0);
    nloMatchTrafficReset();   // the next match's peers are unheard again
    EXPECT_EQ(nloUnheardPeer(), 1);
    nloSetPeerMac(1, nullptr);
    nloSetPeerMac(2, nullptr);
    EXPECT_EQ(nloUnheardPeer(), 0);
}

// A peer whose end-of-match notice came is done, not lost: its silence never
// counts. A notice of another size is no notice.
TEST_F(EventBlocks, APeerThatSaidItsMatchIsOverIsNeverSilent) {
    padFrom(2);
    padFrom(3);
    const u32 heard = u32(sceKernelGetSystemTimeWide() / 1000);
    const u8 notice[kNloEndPacketSize] = {kNloEndPacket, 0, 0, 0};
    const u8 longer[kNloEndPacketSize + 1] = {kNloEndPacket, 0, 0, 0, 0};
    nloRouteTraffic(3, notice, sizeof notice);
    nloRouteTraffic(2, longer, sizeof longer);
    EXPECT_EQ(nloPeerEnded(3), 1);
    EXPECT_EQ(nloPeerEnded(2), 0);
    EXPECT_EQ(nloSilentPeer(heard + 60000, 5000), 2);
    nloRouteTraffic(2, notice, sizeof notice);
    EXPECT_EQ(nloSilentPeer(heard + 60000, 5000), 0);
    nloMatchTrafficReset();   // a new match forgets who had ended
    EXPECT_EQ(nloPeerEnded(3), 0);
}

// A follower counts the host's goal from its block, at the minute of the
// host's last time event and with the scorer the block names; its own play
// decides nothing. The host's engine logs a block's event but scores nothing
// from it.
TEST_F(EventBlocks, AFollowerScoresTheHostsGoalAtTheHostsMinute) {
    gmoJoinBlockList();
    logCapture(true);
    auto block = [](u8 index, u8 kind, u8 key) {
        std::vector<u8> b(kGmoEventBlockSize, 0);
        b[0] = kGmoEventBlockKind, b[2] = index, b[3] = kGmoEventBlock, b[4] = kind, b[5] = key;
        b[9] = 255;   // no assist
        return b;
    };
    const u8 scorer = 1 << 5 | 9;   // team 1, squad slot 9
    const std::vector<u8> minute = block(0, GMO_EV_TIME, 23), goal = block(1, GMO_EV_GOAL, scorer),
                          own = block(2, GMO_EV_GOAL_AGAINST, scorer);
    nloRouteTraffic(1, minute.data(), int(minute.size()));
    nloRouteTraffic(1, goal.data(), int(goal.size()));
    EXPECT_EQ(gmoGoals(1), 0);   // no role: the block is only logged
    EXPECT_FALSE(logContains("game: goal for team"));

    nloSetMatchRole(2);
    nloRouteTraffic(1, minute.data(), int(minute.size()));   // a resend: read once
    const std::vector<u8> minute2 = block(3, GMO_EV_TIME, 23), goal2 = block(4, GMO_EV_GOAL, scorer);
    nloRouteTraffic(1, minute2.data(), int(minute2.size()));
    nloRouteTraffic(1, goal2.data(), int(goal2.size()));
    nloRouteTraffic(1, own.data(), int(own.size()));   // the other side's own goal
    nloSetMatchRole(0);
    EXPECT_EQ(gmoGoals(1), 1);
    EXPECT_EQ(gmoGoals(0), 1);
    EXPECT_TRUE(logContains("at 23' ("));
    EXPECT_EQ(gmoEvCountKind(GMO_EV_GOAL), 2u);
}

TEST_F(EventBlocks, EachEventReachesTheFollowerOnceAndItsAckFreesTheEntry) {
    const NloTrafficCounts before = *nloTrafficCounts();
    padFrom(2);  // only peer 2 has shown up
    u8 rest[14];
    for (int i = 0; i < 14; ++i) rest[i] = u8(0x40 + i);
    ASSERT_EQ(gmoLogEvent(GMO_EV_GOAL, 37, rest), 0u);
    ASSERT_EQ(gmoLogEvent(GMO_EV_SHOT, 5, nullptr), 1u);
    EXPECT_EQ(nloHostSendEvents(), 2);
    EXPECT_EQ(nloHostSendEvents(), 0);  // nothing new
    EXPECT_EQ(nbxHeld(), 2);

    // The first frame after the open sends nothing; then one block a frame, the
    // same one until it is acknowledged.
    for (int f = 0; f < 3; ++f) nbxSendNext();
    ASSERT_EQ(sent.size(), 2u);
    const std::vector<u8> first = sent[0].bytes;
    EXPECT_EQ(sent[0].peer, 2);
    ASSERT_EQ(first.size(), size_t(kGmoEventBlockSize));
    const u8 head[6] = {kGmoEventBlockKind, 0, 0, kGmoEventBlock, GMO_EV_GOAL, 37};
    EXPECT_EQ(std::memcmp(first.data(), head, 6), 0);
    EXPECT_EQ(std::memcmp(first.data() + 6, rest, 14), 0);
    EXPECT_EQ(sent[1].bytes, first);

    // The follower (the same engine here) reads list 0 only once its node is on it.
    sent.clear();
    nloRouteTraffic(1, first.data(), int(first.size()));
    EXPECT_EQ(gmoEvEnd(), 2u);
    sent.clear();
    gmoJoinBlockList();
    gmoJoinBlockList();  // once only
    EXPECT_EQ(nbxHandlerCount(0), 1);
    // Index 0 of peer 1 was taken above; a fresh index is read.
    std::vector<u8> again = first;
    again[2] = 7;
    nloRouteTraffic(1, again.data(), int(again.size()));
    nloRouteTraffic(1, again.data(), int(again.size()));  // a resend: acknowledged, not logged
    ASSERT_EQ(gmoEvEnd(), 3u);
    EXPECT_EQ(std::memcmp(gmoEvData(2), first.data() + 4, 16), 0);
    ASSERT_EQ(sent.size(), 2u);  // every copy is acknowledged
    const std::vector<u8> ack = {kNbxAckKind, 0, 7, 0};
    for (const Sent& s : sent) EXPECT_EQ(s.bytes, ack);
    // Counted as the traffic's end logs them: blocks placed, and blocks taken
    // once each (not the resend, nor an ack).
    EXPECT_EQ(nloTrafficCounts()->blocksSent - before.blocksSent, 2u);
    EXPECT_EQ(nloTrafficCounts()->blocksReceived - before.blocksReceived, 2u);

    // The follower's ack of block 0 frees it on the host; block 1 goes next.
    const u8 ack0[4] = {kNbxAckKind, 0, 0, 0};
    nloRouteTraffic(2, ack0, 4);
    EXPECT_EQ(nbxHeld(), 1);
    EXPECT_EQ(nloTrafficCounts()->blocksReceived - before.blocksReceived, 2u);
    sent.clear();
    nbxSendNext();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes[2], 1);
    EXPECT_EQ(sent[0].bytes[4], GMO_EV_SHOT);
}

TEST_F(EventBlocks, ShortAndUnknownBlocksAreDroppedAndLogged) {
    gmoJoinBlockList();
    logCapture(true);
    struct Case {
        std::vector<u8> bytes;
        const char* line;
    };
    std::vector<u8> shortBlock(kGmoEventBlockSize - 1, 0);
    shortBlock[0] = kGmoEventBlockKind, shortBlock[2] = 1, shortBlock[3] = kGmoEventBlock;
    std::vector<u8> unknown(kGmoEventBlockSize, 0);
    unknown[0] = kGmoEventBlockKind, unknown[2] = 2, unknown[3] = 11;
    const Case cases[] = {{shortBlock, "event block of 19 bytes"}, {unknown, "block of type 11"}};
    for (const Case& c : cases) {
        nloRouteTraffic(3, c.bytes.data(), int(c.bytes.size()));
        EXPECT_TRUE(logContains(c.line)) << c.line;
    }
    EXPECT_EQ(gmoEvEnd(), 0u);
}

// List 0 holds the match start's two handlers beside the engine's reader: a
// block reaches the reader and the other handlers are passed over without a
// word, while a node at an address nothing is registered at is still reported.
TEST_F(EventBlocks, TheBlockWalkerPassesOverHandlersThatReadNoBlocks) {
    nbxAddHandler(0, mtdNetFlagHandlerNode());
    nbxAddHandler(0, mtdNetSessionHandlerNode());
    gmoJoinBlockList();
    logCapture(true);
    std::vector<u8> b(kGmoEventBlockSize, 0);
    b[0] = kGmoEventBlockKind, b[2] = 0, b[3] = kGmoEventBlock, b[4] = GMO_EV_FOUL, b[5] = 3;
    nloRouteTraffic(1, b.data(), int(b.size()));
    EXPECT_EQ(gmoEvEnd(), 1u);
    EXPECT_FALSE(logContains("codemap:"));

    u32* stray = static_cast<u32*>(mem::staticAlloc(12));
    ASSERT_TRUE(stray);
    stray[0] = mem::addrOf(stray);   // data, not code
    nbxAddHandler(0, mem::addrOf(stray));
    b[2] = 1;
    nloRouteTraffic(1, b.data(), int(b.size()));
    EXPECT_EQ(gmoEvEnd(), 2u);
    EXPECT_TRUE(logContains("codemap: call to unregistered address"));
    EXPECT_FALSE(logContains("wrong signature"));
}

// A follower's half ends on the host's word, later in its own steps since it
// loaded later; its half-time line gives the host's count from that word. The
// host, or a follower the host has not told, gives its own count.
TEST_F(EventBlocks, AFollowersHalfTimeLineGivesTheHostsStepCount) {
    struct Case {
        const char* what;
        int role;
        u8 course;   // phase | period << 3 | over << 6
        const char* line;
    } cases[] = {
        {"follower told the half is over", 2, 4 | 0x40, "after 1490 steps"},
        {"follower, the host still playing", 2, 4, "after 1470 steps"},
        {"host", 1, 4 | 0x40, "after 1470 steps"},
    };
    u32 sequence = 0;
    for (const Case& c : cases) {
        nsyCourseClear();
        nsyDriftClear();
        nloSetMatchRole(c.role);
        std::vector<u8> p(kNsyState1Size, 0);
        p[0] = kNloStatePacket;
        ++sequence;
        std::memcpy(&p[4], &sequence, 4);
        for (int u = 0; u < 8; ++u) p[8 + u] = 255;
        p[71] = 255;
        const u32 hostSteps = 1490;
        std::memcpy(&p[72], &hostSteps, 4);
        p[72 + 25] = 255, p[72 + 30] = 255;
        p[66] = c.course, p[67] = 0x80;
        nsyReceiveState(1, p.data(), int(p.size()));
        GmoEngine* e = gmoEngine("test");
        ASSERT_TRUE(e);
        e->clockStarted = 1;
        e->periods = 2;
        mchRun()->period = 0;
        mchRun()->stepCount = 1470;
        logClearCaptured();
        logCapture(true);
        gmoPlayExit(0);
        EXPECT_TRUE(logContains(c.line)) << c.what;
        logCapture(false);
    }
    nloSetMatchRole(0);
    nsyCourseClear();
}

TEST_F(EventBlocks, NoBlocksForPeersThatNeverRelayedAPad) {
    gmoLogEvent(GMO_EV_FOUL, 3, nullptr);
    EXPECT_EQ(nloHostSendEvents(), 0);
    padFrom(1);
    padFrom(4);
    gmoLogEvent(GMO_EV_FOUL, 4, nullptr);
    EXPECT_EQ(nloHostSendEvents(), 2);  // the new event, to peers 1 and 4
    EXPECT_EQ(nbxHeld(), 2);
}

}  // namespace
