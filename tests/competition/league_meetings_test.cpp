// Block B's match history: meeting records by opponent, the scorer rankings,
// the side event entries, and the match report built from the engine's
// summaries.
#include "mode_rig.h"

#include "../match/match_rig.h"
#include "../overlays/overlay_rig.h"
#include "competition/league_meetings.h"
#include "competition/league_summary.h"
#include "competition/mode_blocks.h"
#include "competition/competition_predicates.h"
#include "match/match_stats.h"
#include "overlays/game/game_stats.h"
#include "overlays/league_prog/league_prog.h"

#include <vector>

extern const StandIn kLpoStandIn;

namespace {

u8* companionB() { return mem::ptr(moderig::areaBase(6) + moderig::kCompanionBAt); }
void setCurrent(u8 id) { moderig::b(12 + 2)[0] = id; }

class LeagueMeetings : public ovlrig::Rig {
protected:
    void SetUp() override {
        ovlrig::Rig::SetUp();
        putStandIn(kLpoStandIn);
        ASSERT_EQ(loadNow(kLpoOverlay), 1);
        moderig::layBlocks(false);
        gwbSetGameMode(GAME_MODE_LEAGUE);
        setCurrent(11);
        lpoSetStage(0, 5, 19, 38);   // round 5
        companionB()[48] = 3;        // side 0's team slot, the user's
        companionB()[49] = 7;
        lpoSetUserTeamSlot(3);
        gwbGet()->forcedResult = 0;
        mdbResetMeetings();
    }
    void TearDown() override {
        onlSetOnline(0);
        ovlrig::Rig::TearDown();
    }

    // A source with every squad byte, id and figure block set from a seed.
    std::vector<u8> source(u8 seed) {
        std::vector<u8> s(7196, 0);
        for (u32 i = 0; i < 36; ++i) s[i] = u8(seed + i);
        for (u32 i = 0; i < 36; ++i) wrU16(&s[38 + 2 * i], u16(seed * 100 + i));
        for (u32 i = 0; i < 36 * 104; ++i) s[112 + i] = u8(seed ^ i);
        return s;
    }
};

TEST_F(LeagueMeetings, ResetLeavesEveryRecordFree) {
    EXPECT_EQ(mdbFindMeeting(255), 0);
    EXPECT_EQ(mdbFindMeeting(5), 255);
    EXPECT_EQ(mdbMeeting(18)[1], 152);
    EXPECT_EQ(mdbMeeting(19), nullptr);
}

TEST_F(LeagueMeetings, AnOpponentKeepsOneRecordAndTheTwentiethIsDropped) {
    auto src = source(9);
    mdbRecordMeeting(src.data(), 0);
    ASSERT_EQ(mdbFindMeeting(7), 0);
    u8* m = mdbMeetingByKey(7);
    EXPECT_EQ(m[1], 5 << 2 | 0);   // round 5, the user on side 0
    EXPECT_EQ(m[2], 9);
    EXPECT_EQ(rdU16(m + 38 + 2 * 35), 935);
    EXPECT_EQ(m[112 + 104 * 36 - 1], u8(9 ^ (104 * 36 - 1)));
    EXPECT_EQ(mdbLastSquadByte(1, 17), 9 + 35);
    EXPECT_EQ(mdbLastSquadId(0, 1), 901);

    // The same opponent again, the user now on side 1 and the result awarded.
    companionB()[48] = 7;
    companionB()[49] = 3;
    gwbGet()->forcedResult = 1;
    mdbRecordMeeting(source(4).data(), 0);
    EXPECT_EQ(mdbFindMeeting(255), 1);
    EXPECT_EQ(m[1], 5 << 2 | 1);
    EXPECT_EQ(m[2], 4);
    EXPECT_EQ(m[3873] >> 6, 1);

    for (u32 club = 20; club < 38; ++club) mdbWriteMeeting(src.data(), 0, club, 0);
    EXPECT_EQ(mdbFindMeeting(255), 255);
    mdbWriteMeeting(source(2).data(), 0, 50, 0);
    EXPECT_EQ(mdbFindMeeting(50), 255);
    EXPECT_EQ(mdbLastSquadByte(0, 0), 2);   // the squads of the last match are still kept
}

TEST_F(LeagueMeetings, OnlyLeaguesRecordAndNotEveryLeague) {
    auto src = source(1);
    for (u8 c : {30, 34, 46, 12}) {   // three excluded leagues and a cup
        setCurrent(c);
        mdbRecordMeeting(src.data(), 0);
        EXPECT_EQ(mdbFindMeeting(7), 255) << int(c);
    }
    setCurrent(11);
    lpoSetUserTeamSlot(9);   // plays neither side
    mdbRecordMeeting(src.data(), 0);
    EXPECT_EQ(mdbFindMeeting(7), 255);
    lpoSetUserTeamSlot(3);
    mdbRecordMeeting(nullptr, 0);   // no source without the tag
    EXPECT_EQ(mdbFindMeeting(7), 255);
    mdbRecordMeeting(nullptr, -2);
    EXPECT_EQ(mdbFindMeeting(7), 0);
    onlSetOnline(1);
    EXPECT_EQ(mdbMeeting(0), nullptr);
    EXPECT_EQ(mdbFindMeeting(7), 255);
}

// Four scorers of 9, 9, 7 and 5 goals: ranks 1, 1, 3, 4.
TEST_F(LeagueMeetings, ScorerRanksShareEqualValues) {
    struct S {
        u16 id;
        u8 slot;
        u16 goals;
    } s[] = {{101, 3, 9}, {202, 7, 9}, {303, 1, 7}, {404, 7, 5}};
    u8* h = mdbHeader();
    for (u32 i = 0; i < 4; ++i) {
        u8* e = h + kScorerEntriesAt + 8 * i;
        wrU16(e, s[i].id);
        e[2] = s[i].slot;
        wrU16(e + 6, s[i].goals);
        wrU16(e + 4, u16(10 - i));
        mdbRankOrder1()[i] = u16(i);
        mdbRankOrder2()[i] = u16(3 - i);
    }
    mdbSetRankCount1(4);
    mdbSetRankCount2(4);
    EXPECT_EQ(mdbScorerRank(3, 101), 1u);
    EXPECT_EQ(mdbScorerRank(7, 202), 1u);
    EXPECT_EQ(mdbScorerRank(1, 303), 3u);
    EXPECT_EQ(mdbScorerRank(7, 404), 4u);
    EXPECT_EQ(mdbScorerRank(3, 404), 0u);   // the id with another team
    EXPECT_EQ(mdbScorerRank(255, 101), 0u);
    EXPECT_EQ(mdbScorerRank2(7, 404), 1u);  // the second ranking walks its own order
    EXPECT_EQ(mdbRankValue(1), 9);
    EXPECT_EQ(mdbRankValue(2), 0);          // skipped by the tie
    EXPECT_EQ(mdbRankValue(3), 7);
    EXPECT_EQ(mdbRankValue(4), 0);          // the rank must be below the count
    // Among the two leaders the match's other team's player wins.
    EXPECT_EQ(mdbRankedPlayer(1, 1), 202);
    companionB()[49] = 9;                   // now only the user's scorer plays
    EXPECT_EQ(mdbRankedPlayer(1, 1), 101);
    EXPECT_EQ(mdbRankedPlayer(3, 1), 303);  // no match team: the first one
    EXPECT_EQ(mdbRankedPlayer(2, 1), 0);
    EXPECT_EQ(mdbRankedPlayer(1, 2), 0);
}

TEST_F(LeagueMeetings, SideEventEntriesByClass) {
    u8* h = mdbHeader();
    u8* side1 = h + kSideEventsAt + 352;
    side1[0] = 4 | 2 << 6;   // player 4, class 2
    side1[4] = 4 | 1 << 6;   // player 4, class 1
    EXPECT_EQ(mdbSideEventEntry(7, 4, 0), side1 + 4);
    EXPECT_EQ(mdbSideEventEntry(7, 4, 2), side1);
    EXPECT_EQ(mdbSideEventEntry(3, 4, 2), nullptr);
    EXPECT_EQ(mdbSideEventEntry(9, 4, 0), nullptr);   // plays neither side
    EXPECT_EQ(mdbSideEventEntry(7, 88, 0), nullptr);
    EXPECT_EQ(mdbSideEventEntry(7, 4, 3), nullptr);
    h[5456] = 42;
    EXPECT_EQ(mdbSideByte(1), 42);
    EXPECT_EQ(mdbSideByte(2), 0);
}

// The report over a hand-made summary pair, with the engine resident.
class LeagueReport : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(3));
        std::memset(mem::ptr(moderig::blockBAddr()), 0, kModeBlockBSize);
        std::memset(companionB(), 0, 64);
        moderig::setWord(moderig::areaBase(6) + kModeBlockBPointersOffset, moderig::blockBAddr());
        moderig::setWord(moderig::areaBase(6) + kModeBlockBPointersOffset + 8,
                         moderig::areaBase(6) + moderig::kCompanionBAt);
        gwbSetGameMode(GAME_MODE_LEAGUE);
        MatchSummary pair[2] = {};
        pair[0].goals = 2;
        pair[0].periodGoals[0] = 1;
        pair[0].periodGoals[1] = 1;
        pair[0].stat17 = 0x55;
        pair[1].goals = 1;
        pair[1].periodGoals[1] = 1;
        pair[1].stat17 = 0x7f;
        pair[0].players[0].periodGoals[1] = 1;
        pair[0].players[0].stat16 = 6;
        gmoSummariesTake(reinterpret_cast<const u8*>(pair));
    }
    void TearDown() override { matchrig::halt(); }
};

TEST_F(LeagueReport, ScoreAndPlayerFiguresAndTheAwardedResult) {
    mdbClearMatchSummary();
    mdbBuildMatchSummary();
    const u8* r = mdbMatchSummary();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(rdU16(r), 2);
    EXPECT_EQ(rdU16(r + 2), 1);
    EXPECT_EQ(r[4], 1);
    EXPECT_EQ(r[9], 1);
    EXPECT_EQ(rdU16(r + 16), 0x55 | 0x7f << 7);
    // Match player 0 of side 0 has no squad position of its own: it keeps 0.
    EXPECT_EQ(r[76 + 1], 1);
    EXPECT_EQ(r[76 + 16], 6);
    EXPECT_EQ(r[76 + 19], gmoPlayerRating(0, 0) / 2);   // tenths: five steps a point
    EXPECT_LE(mdbPlayerStatusOf(0, 0), 4);

    gwbGet()->forcedResult = 1;
    gwbGet()->forcedLoser = 1;
    mdbBuildMatchSummary();
    EXPECT_EQ(rdU16(r), 3);
    EXPECT_EQ(rdU16(r + 2), 0);
    EXPECT_EQ(r[4], 3);
    for (u32 i = 5; i < 12; ++i) EXPECT_EQ(r[i], 0) << i;
    for (u32 p = 0; p < 64; ++p)
        for (u32 i = 0; i < 16; ++i) ASSERT_EQ(r[76 + 20 * p + i], 0) << p << " " << i;
    EXPECT_EQ(r[17] >> 6, 1);
    gwbGet()->forcedResult = 0;
    onlSetOnline(1);
    EXPECT_EQ(mdbMatchSummary(), nullptr);
    EXPECT_EQ(mdbPlayerStatusOf(0, 0), 4);
    onlSetOnline(0);
}

}  // namespace
