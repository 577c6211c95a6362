// Block transfer: one block a frame until acknowledged, each received once.
#include "net/block_transfer.h"
#include "runtime/game_work.h"
#include "match/match_runtime.h"
#include "overlays/netlib/netlib_traffic.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Blocks : ::testing::Test {
    std::vector<std::vector<u8>> sent;
    void SetUp() override {
        nloSetSendHook([this](int peer, const u8* d, int n) {
            std::vector<u8> v(d, d + n);
            v.insert(v.begin(), u8(peer));
            sent.push_back(v);
            return n;
        });
        nbxOpen();
    }
    void TearDown() override {
        nbxClose();
        nloSetSendHook(nullptr);
    }
    static std::vector<u8> block(u8 index, u8 type, u8 value) { return {7, 0, index, type, value, 0}; }
};

TEST_F(Blocks, TheOldestBlockGoesOutEveryFrameUntilAcknowledged) {
    for (int f = 0; f < 4; ++f) nbxSendNext();
    EXPECT_TRUE(sent.empty());  // nothing held, whatever the counter
    std::vector<u8> b = block(0, 4, 9);
    ASSERT_EQ(nbxPlace(2, b.data(), int(b.size())), 0);
    ASSERT_EQ(nbxPlace(2, b.data(), int(b.size())), 1);
    nbxSendNext();
    nbxSendNext();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1][0], 2);
    EXPECT_EQ(sent[1][3], 0);  // entry 0 first
    const u8 ack[4] = {kNbxAckKind, 0, 0, 0};
    nbxReceive(2, ack, 4);
    nbxReceive(2, ack, 4);  // again: the entry is empty, only the index moves
    EXPECT_EQ(nbxHeld(), 1);
    nbxSendNext();
    EXPECT_EQ(sent.back()[3], 1);
}

TEST_F(Blocks, ADuplicateIsAcknowledgedButNotAppliedAgain) {
    std::vector<u8> b = block(5, 4, 33);
    nbxReceive(1, b.data(), int(b.size()));
    EXPECT_EQ(nbxControls()->a, 33);
    b[4] = 44;
    nbxReceive(1, b.data(), int(b.size()));
    EXPECT_EQ(nbxControls()->a, 33);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], (std::vector<u8>{1, kNbxAckKind, 0, 5, 0}));
}

TEST_F(Blocks, IndexZeroIsAcceptedAgainAfterTheWrap) {
    for (int i = 0; i < 256; ++i) {
        std::vector<u8> b = block(u8(i), 3, u8(i % 4));
        nbxReceive(3, b.data(), int(b.size()));
    }
    // 236 cleared index 0's flag: a new block 0 is taken.
    std::vector<u8> b = block(0, 6, u8(-5));
    nbxReceive(3, b.data(), int(b.size()));
    EXPECT_EQ(nbxControls()->c, -5);
    EXPECT_EQ(nbxControls()->cPresent, 1);
}

TEST_F(Blocks, ControlBlocksByType) {
    struct Case {
        std::vector<u8> bytes;
        const char* what;
    } cases[] = {
        {{7, 0, 10, 1, 2}, "mark"}, {{7, 0, 11, 1, 4}, "mark out of range"}, {{7, 0, 12, 5, 0x34, 0x12}, "u16"},
        {{7, 0, 13, 5, 0x99}, "u16 short"}, {{7, 0, 14, 7, 0}, "flag D"}, {{7, 0, 15, 9, 1}, "type 9"},
        {{7, 0, 16}, "three bytes"},
    };
    for (auto& c : cases) nbxReceive(4, c.bytes.data(), int(c.bytes.size()));
    const NbxControls* k = nbxControls();
    EXPECT_EQ(k->marks[4][2], 1);
    EXPECT_EQ(k->marks[4][0] + k->marks[4][1] + k->marks[4][3], 0);
    EXPECT_EQ(k->b, 0x1234);
    EXPECT_EQ(k->d, 1);
    nbxReceive(5, cases[0].bytes.data(), 5);  // peer 5 does not exist
    EXPECT_EQ(sent.size(), 6u);              // every block but the three-byte one acknowledged
}

// The match logic stamps its elapsed time into the transfer and asks whether
// overlay code raised the flag word; neither word goes with the table.
TEST_F(Blocks, TheTimeAndFlagWordsOutliveTheTable) {
    gwbGet()->elapsedMs = 4321;
    EXPECT_EQ(mchNetStampElapsed(), 0);
    EXPECT_EQ(nbxTimeWord(), 4321u);
    nbxSetTransferFlagWord(0x100);
    nbxClose();
    EXPECT_EQ(mchNetStampElapsed(), 1);
    nbxOpen();
    EXPECT_EQ(nbxTransferFlagWord(), 0x100u);
    nbxSetTransferFlagWord(0);
    EXPECT_EQ(mchNetStampElapsed(), 0);
}

}  // namespace
