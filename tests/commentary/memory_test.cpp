// The carried memory in the mode data: the saved record's layout, byte by
// byte, and the copy back into either side.
#include "cmt_rig.h"

#include "../competition/mode_rig.h"
#include "commentary/match_info.h"
#include "commentary/memory.h"
#include "commentary/records.h"
#include "match/match_players.h"

namespace {

class Memory : public ::testing::Test {
protected:
    crig::Rig rig;
    void SetUp() override { moderig::layBlocks(); }
    void TearDown() override {
        gwbSetGameMode(0);
        mchPlayer(1, 3)->playerId = 0;
    }
};

TEST_F(Memory, TheSavedRecordAndItsRestore) {
    gwbSetGameMode(GAME_MODE_CAREER);
    mchPlayer(1, 3)->playerId = 0x1234;   // a squad player of the side it comes back to
    static CommentaryMatchInfo info{};
    info.players[0][3].playerId = 0x1234;
    info.players[0][3].flags = 0x80000001u;
    info.side[0].lastResult = 2;
    info.objective[0] = 9;
    info.firstLegBits[0] = 0x55;
    info.group[1].rankCode = 4;
    LeadTracker lead{};
    ASSERT_EQ(cmtMemorySave(&info, &lead, 0), 1);
    const u8* m = moderig::a(76);
    EXPECT_EQ(rdU16(m + 3 * 32), 0x1234);             // entry 3's player id
    EXPECT_EQ(rdU32(m + 3 * 32 + 28), 0x80000001u);   // its flags, the entry's last word
    EXPECT_EQ(rdU32(m + 1024), 2u);                   // the side block: lastResult
    EXPECT_EQ(rdU32(m + 1024 + 8), 9u);               // savedObjective takes the objective
    EXPECT_EQ(rdU32(m + 1088 + 12 + 4), 4u);          // group row 1's rankCode
    EXPECT_EQ(rdU32(m + 1136), 0x55u);
    EXPECT_EQ(cmtSavedMemoryUsable(), 1);
    static CommentaryMatchInfo back{};
    ASSERT_EQ(cmtMemoryRestore(&back, 1), 1);   // into the other side
    EXPECT_EQ(back.players[1][3].playerId, 0x1234);
    EXPECT_EQ(back.players[1][3].flags & 0x80000001u, 0x80000001u);
    EXPECT_EQ(back.side[1].savedObjective, 9);
    EXPECT_EQ(back.firstLegBits[1], 0x55);
    EXPECT_EQ(back.group[1].rankCode, 4);
    EXPECT_EQ(back.players[0][3].playerId, 0);
    EXPECT_EQ(cmtMemoryRestore(&back, 2), 0);
}

TEST_F(Memory, BlockBKeepsItAt72AndOnlyForOneEntry) {
    gwbSetGameMode(GAME_MODE_LEAGUE);
    EXPECT_EQ(cmtSavedMemory(), moderig::b(72));
    EXPECT_EQ(cmtSavedMemoryUsable(), 0);   // no competition answers a single entry
    gwbSetGameMode(GAME_MODE_CAREER);
    moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset, 0);
    EXPECT_EQ(cmtSavedMemory(), nullptr);   // no block A: nothing to read or write
    static CommentaryMatchInfo info{};
    LeadTracker lead{};
    EXPECT_EQ(cmtMemorySave(&info, &lead, 0), 0);
}

}  // namespace
