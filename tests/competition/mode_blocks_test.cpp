// The two mode data blocks: guards, pointer words, the reset of block B and
// the packed settings record of both.
#include "mode_rig.h"

#include "competition/mode_settings.h"
#include "football/ball_list.h"
#include "runtime/settings.h"
#include "screens/setup/match_ball.h"

namespace {

using namespace moderig;
using ModeBlocks = Fixture;

// Both blocks are given non-zero bytes first, so the zeros read while online can only come from
// the guard. The writes made online are checked after going offline again, when a stray one would
// show.
TEST_F(ModeBlocks, OnlineHidesBothBlocksAndSettersWriteNothing) {
    b(12 + 6)[0] = 7;
    a(12 + 3)[0] = 5;
    ASSERT_EQ(mdbHeaderByte6(), 7);
    ASSERT_EQ(mdaPresentationClass(), 5);
    onlSetOnline(1);
    EXPECT_EQ(mdbHeader(), nullptr);
    EXPECT_EQ(mdaBlock(), nullptr);
    EXPECT_EQ(mdbHeaderByte6(), 0);
    EXPECT_EQ(mdaPresentationClass(), 0);
    // The neutral answer here is 255, not 0 as for the other getters.
    EXPECT_EQ(mdbProgRecordBFlag(), 255);
    mdbSetHeaderByte6(9);
    mdaSetHeaderByte6(9);
    mdbSetLeagueKind(3);
    onlSetOnline(0);
    EXPECT_EQ(mdbHeaderByte6(), 7);
    EXPECT_EQ(a(12 + 6)[0], 0);
    EXPECT_EQ(mdbGetLeagueKind(), 0u);
}

TEST_F(ModeBlocks, ANullOrStrayPointerWordGivesNeutralAnswers) {
    // The choice sits in bits 2-6 of the byte: 0x7c >> 2 = 31. The 0 read below is therefore the
    // neutral answer, and the unchanged byte at the end shows that the setter wrote nothing.
    a(7736 + 2)[0] = 0x7c;   // ball choice 31
    setWord(areaBase(5) + kModeBlockAPointersOffset, 0);
    EXPECT_EQ(mdaBlock(), nullptr);
    EXPECT_EQ(mdaGetBallChoice(), 0);
    mdaSetBallChoice(3);
    setWord(areaBase(5) + kModeBlockAPointersOffset, 0x10);   // outside console memory
    EXPECT_EQ(mdaBlock(), nullptr);
    setWord(areaBase(5) + kModeBlockAPointersOffset, blockAAddr());
    EXPECT_EQ(a(7736 + 2)[0], 0x7c);
}

TEST_F(ModeBlocks, HeaderFieldsSitAtTheirOffsets) {
    b(12 + 12)[0] = 0x40;
    b(12 + 1416)[0] = 0x80;
    b(12 + 8670)[0] = 33;
    a(12 + 1420)[0] = 0x80;
    b(352320)[0] = 0x02;
    EXPECT_EQ(mdbHeaderFlag12(), 1);
    EXPECT_EQ(mdbHeaderFlag1416(), 1);
    EXPECT_EQ(mdbSecondCompetition(), 33);
    EXPECT_EQ(mdaHeaderFlag1420(), 1);
    EXPECT_EQ(mdbProgRecordBFlag(), 1);
    EXPECT_EQ(mdbProgRecordA(), b(352288));
    mdbSetSecondCompetition(4);
    EXPECT_EQ(b(12 + 8670)[0], 4);
}

TEST_F(ModeBlocks, ResetClearsBlockBAndMarksALeagueContext) {
    // Training alone gives kind 0. Companion flag 0x20000 raises it to 1, while flag 0x4 does not.
    struct Case {
        u8 gameMode;
        u32 companionFlags;
        u32 leagueKind;
    } cases[] = {{GAME_MODE_CAREER_LEAGUE, 0, 1}, {GAME_MODE_LEAGUE, 0, 0}, {GAME_MODE_TRAINING, 0x20000, 1},
                 {GAME_MODE_TRAINING, 0x4, 0}};
    for (const Case& c : cases) {
        layBlocks();
        // A non-zero fill makes each byte that the reset misses count below.
        std::memset(b(0), 0xa5, kModeBlockBSize);
        wrU32(mem::ptr(areaBase(6) + kCompanionBAt + 32), c.companionFlags);
        gwbSetGameMode(c.gameMode);
        mdbReset();
        EXPECT_EQ(mdbGetLeagueKind(), c.leagueKind) << int(c.gameMode);
        // The kind straddles two bytes, its low bit in bit 7 of byte 5 and its high bit in bit 0
        // of byte 6. It may rightly be 1 after a reset, so both bits are cleared before the count.
        b(18292 + 5)[0] &= 0x7f;   // leagueKind's bits
        b(18292 + 6)[0] &= 0xfe;
        u32 nonZero = 0;
        for (u32 i = 0; i < kModeBlockBSize; ++i) nonZero += b(i)[0] != 0;
        EXPECT_EQ(nonZero, 0u) << int(c.gameMode);
    }
    layBlocks();
    b(100)[0] = 1;
    onlSetOnline(1);
    mdbReset();
    EXPECT_EQ(b(100)[0], 1);
}

TEST_F(ModeBlocks, ExitRequestsAndTheActiveWord) {
    mdaExitRequest3();
    EXPECT_EQ(mdaExitByte(), 3);
    mdaExitRequest4();
    EXPECT_EQ(mdaExitByte(), 4);
    EXPECT_EQ(mdaIsActive(), 0);
    mdaSetActiveWord(1);
    EXPECT_EQ(mdaIsActive(), 1);
    // Only the exact value 1 counts as active, not just any non-zero word.
    mdaSetActiveWord(2);
    EXPECT_EQ(mdaIsActive(), 0);
}

TEST_F(ModeBlocks, SettersMaskToTheFieldAndKeepTheirNeighbours) {
    u8* sa = a(7736);
    u8* sb = b(18292);
    sb[5] = 0xc7;   // bits 0-2, 6 and 7 set
    // 9 is binary 1001; three bits keep 001, which lands in bit 3, and the set bits on both sides
    // survive.
    mdbSetB5Bits3to5(9);
    EXPECT_EQ(sb[5], 0xc7 | (1 << 3));
    EXPECT_EQ(mdbGetB5Bits3to5(), 1);

    sb[5] = 0x80;
    // Kind 2 is binary 10: the low bit clears bit 7 of byte 5 and the high bit sets bit 0 of byte
    // 6.
    mdbSetLeagueKind(2);
    EXPECT_EQ(sb[5] & 0x80, 0);
    EXPECT_EQ(sb[6] & 0x01, 1);
    EXPECT_EQ(mdbGetLeagueKind(), 2u);
    mdaSetB5Bit7(1);
    EXPECT_EQ(sa[5], 0x80);
    EXPECT_EQ(sa[6], 0);

    sb[2] = 0x7c & (5 << 2);   // ball 5
    sb[3] = 0x70;              // b3Bits4to6 = 7
    // The four bits cross a byte border: the lowest goes to bit 7 of byte 2, the other three to
    // bits 0-2 of byte 3. Ball 5 below them and the 7 above them must stay.
    mdbSetB23Bits7to10(0xf);
    EXPECT_EQ(sb[2] & 0x80, 0x80);
    EXPECT_EQ(sb[3] & 0x07, 7);
    EXPECT_EQ(mdbGetBallChoice(), 5);
    EXPECT_EQ(mdbGetB3Bits4to6(), 7);
    EXPECT_EQ(mdbGetB23Bits7to10(), 0xf);

    sa[4] = 3 << 3;
    EXPECT_EQ(mdaSetting2Bit(), 3);
    mdbSetCommentarySwitch(1);
    EXPECT_EQ(mdbSetting2Bit(), 1);
}

TEST_F(ModeBlocks, ARandomBallChoiceDrawsAnOfferedBall) {
    mdaSetBallChoice(5);
    EXPECT_EQ(mdaGetBallChoiceResolved(), 5);
    rndSeed(7);
    // Choice 24 stands for a random ball. It stays stored as 24, and each resolving call draws a
    // ball and also hands it to the match setup.
    mdbSetBallChoice(24);
    EXPECT_EQ(mdbGetBallChoice(), 24);
    for (int i = 0; i < 50; ++i) {
        const u8 ball = mdbGetBallChoiceResolved();
        EXPECT_LE(ball, 22);
        EXPECT_EQ(rtbBallAllowed(1, ball), 1);
        EXPECT_EQ(mstSetupBall(), ball);
    }
    onlSetOnline(1);
    // Preset so that a write to the setup ball while online would show.
    mstSetSetupBall(kBallNone);
    EXPECT_EQ(mdbGetBallChoiceResolved(), 0);
    EXPECT_EQ(mstSetupBall(), kBallNone);
}

TEST(BallList, PicksAndAllowsByMask) {
    EXPECT_EQ(rtbBallPick(1, 0), 0);
    EXPECT_EQ(rtbBallPick(0x200, 0), kBallNone);
    // An index past the end gives the same ball as index 23.
    EXPECT_EQ(rtbBallPick(1, 30), rtbBallPick(1, 23));
    EXPECT_EQ(rtbBallPick(0x100, 0), 22);
    EXPECT_EQ(rtbBallPick(8, 0), 23);
    EXPECT_EQ(rtbBallPick(0x80, 1), 20);
    // Mask 0x100 allows none of these balls, although a pick with it above gives ball 22.
    for (int ball = 0; ball < 25; ++ball) EXPECT_EQ(rtbBallAllowed(0x100, ball), 0);
    EXPECT_EQ(rtbBallAllowed(2, 12), 1);
    EXPECT_EQ(rtbBallAllowed(2, 11), 0);
    EXPECT_EQ(rtbBallRow(-5), rtbBallRow(0));
    EXPECT_STREQ(rtbBallName(-5), rtbBallName(0));
}

}  // namespace
