// The commentary's league table: the projection with the current score and
// the round's other fixtures, its tie-breaks and gaps.
#include "watchers_rig.h"

#include "competition/mode_blocks.h"
#include "console/memory.h"
#include "runtime/overlay.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

struct Team {
    s16 id, points, goalsFor, goalsAgainst;
};

class CommentaryStandings : public wrig::Watchers {
protected:
    CommentaryMatchInfo* info = nullptr;
    void SetUp() override {
        Watchers::SetUp();
        // Some tests switch to the career or competition mode, so the mode is set back here and
        // again in TearDown.
        gwbSetGameMode(0);
        info = cmiGet();
        info->kind = kMatchLeague;
        info->night = 0;
    }
    void TearDown() override {
        gwbSetGameMode(0);
        Watchers::TearDown();
    }
    // The snapshot as the builder leaves it: rows in table order, the two
    // playing teams the first two given.
    void table(std::initializer_list<Team> teams) {
        // The list needs at least two teams, because the first two become the playing teams, and
        // no more than kCmiStandingRows.
        CmiStandingTable& t = info->table;
        std::memset(&t, 0, sizeof t);
        t.valid = 1;
        s16 j = 0;
        for (const Team& m : teams) {
            CmiStandingRow& r = t.rows[j];
            r.teamId = m.id;
            r.points = m.points;
            r.goalsFor = m.goalsFor;
            r.goalsAgainst = m.goalsAgainst;
            r.position = s16(j + 1);
            ++j;
        }
        // Unused rows carry team id -1, so a search for a real team does not stop at them.
        for (u32 k = u32(j); k < kCmiStandingRows; ++k) t.rows[k] = CmiStandingRow{-1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0};
        t.count = j;
        // The projection changes rows, while taken keeps the table as it was before the match.
        for (u32 k = 0; k < kCmiStandingRows; ++k) t.taken[k] = t.rows[k];
        info->teamId[0] = u16(teams.begin()[0].id);
        info->teamId[1] = u16(teams.begin()[1].id);
    }
    const CmiStandingRow& row(s16 id) {
        const CmiStandingRow* r = cmiFindStandingRow(info, id);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing row is
        // reported here and a zeroed one returned, which lets the test go on without a null
        // dereference.
        EXPECT_NE(r, nullptr) << id;
        static const CmiStandingRow kNone{};
        return r ? *r : kNone;
    }
    // Block B with the round's other fixtures: (home, away, home goals, away goals, evening).
    static void fixtures(std::initializer_list<std::array<s16, 5>> list) {
        const u32 at = ovlAreaFixedBase(6) + kModeBlockBOffset;
        std::memset(mem::ptr(at), 0, kModeBlockBSize);
        // The block's address goes into its pointer word before mdbBlock() is asked for the block.
        wrU32(mem::ptr(ovlAreaFixedBase(6) + kModeBlockBPointersOffset), at);
        u8* f = mdbBlock() + 69168;
        u32 i = 0;
        for (const auto& x : list) {
            // The layout has room for nine fixtures: four bytes of team ids each fill 0 to 35,
            // then come two runs of 18 goal bytes at 36 and 54, and the evening flags from 72.
            // Three home goals are stored as 2 and 1.
            wrU16(f + 4 * i, u16(x[0]));
            wrU16(f + 4 * i + 2, u16(x[1]));
            // each team's goals are split over its two goal bytes
            f[36 + 2 * i] = u8(x[2] - x[2] / 2), f[54 + 2 * i] = u8(x[2] / 2);
            f[37 + 2 * i] = u8(x[3]), f[55 + 2 * i] = 0;
            f[72 + i] = u8(x[4]);
            ++i;
        }
    }
};

TEST_F(CommentaryStandings, TieBreaksRankByGoalDifferenceThenGoalsScored) {
    // 10 and 11 play each other 0-0; 12-14 are level on points with goal
    // differences 0, +2, 0 and 1, 3, 2 goals scored
    table({{10, 9, 5, 5}, {11, 9, 5, 5}, {12, 7, 1, 1}, {13, 7, 3, 1}, {14, 7, 2, 2}, {15, 1, 0, 9}});
    ASSERT_EQ(cmiProjectTable(info), 1);
    struct Want {
        s16 id, position;
        u8 tied;
    };
    // The 0-0 gives 10 and 11 a point each and leaves them equal in everything, so they share rank
    // 1 and the next team is third. Of the teams on 7 points, 13 leads by its difference of +2,
    // and 14 passes 12 by two goals scored to one.
    const Want want[] = {{10, 1, 1}, {11, 1, 1}, {13, 3, 0}, {14, 4, 0}, {12, 5, 0}, {15, 6, 0}};
    for (const Want& w : want) {
        EXPECT_EQ(row(w.id).position, w.position) << w.id;
        EXPECT_EQ(row(w.id).tiedOthers, w.tied) << w.id;
    }
    EXPECT_EQ(row(10).points, 10);
    EXPECT_EQ(info->table.complete, 1);
}

TEST_F(CommentaryStandings, TheCareerAndTwoCompetitionsLeaveTeamsLevelOnPointsSharing) {
    for (s32 how : {0, 1, 2}) {
        gwbSetGameMode(how == 0 ? GAME_MODE_CAREER : 0);
        info->competition = how == 1 ? 15 : how == 2 ? 20 : 3;
        // The draw lifts 10 and 11 from 3 to 4 points, level with the others. All four then share
        // rank 1, although 12 has a goal difference of +2 and would lead under the usual
        // tie-breaks.
        table({{10, 3, 0, 0}, {11, 3, 0, 0}, {12, 4, 3, 1}, {13, 4, 1, 1}});
        cmiProjectTable(info);
        EXPECT_EQ(row(12).position, 1) << how;
        EXPECT_EQ(row(13).position, 1) << how;
        EXPECT_EQ(row(12).tiedOthers, 3) << how;
        // the last rows level on points share the row count less one
        EXPECT_EQ(row(10).tiedOthers, 3) << how;
    }
}

TEST_F(CommentaryStandings, GapsAreTheLeadAtTheTopAndThePointsMissingBelow) {
    homeWin();
    table({{10, 9, 9, 0}, {11, 4, 0, 0}, {12, 10, 0, 0}, {13, 6, 0, 0}, {14, 6, 1, 0}});
    cmiProjectTable(info);
    // 10: 12 points, top; 12: 10; 14 and 13: 6 (14 has more goals); 11: 4
    EXPECT_EQ(row(10).position, 1);
    // The leader's gap is its margin over the second team, 12 - 10 = 2, and its aboveRank is 0.
    EXPECT_EQ(row(10).gap, 2);
    EXPECT_EQ(row(10).aboveRank, 0);
    EXPECT_EQ(row(12).gap, 2);
    EXPECT_EQ(row(12).aboveRank, 1);
    // Below the top the gap is measured to the next team above: 10 - 6 = 4 here, and 6 - 4 = 2 for
    // team 11.
    EXPECT_EQ(row(14).gap, 4);
    EXPECT_EQ(row(13).position, 4);
    // Goals alone separate 13 from 14, so the ranks differ while the gap in points is 0.
    EXPECT_EQ(row(13).gap, 0);
    EXPECT_EQ(row(13).aboveRank, 3);
    EXPECT_EQ(row(11).gap, 2);
}

TEST_F(CommentaryStandings, ASecondProjectionStartsFromTheSnapshot) {
    homeWin();
    table({{10, 0, 0, 0}, {11, 0, 0, 0}, {12, 0, 0, 0}, {13, 0, 0, 0}});
    cmiProjectTable(info);
    cmiProjectTable(info);
    // Had the second call added to the first, this would be 6 points and 6 goals.
    EXPECT_EQ(row(10).points, 3);
    EXPECT_EQ(row(10).goalsFor, 3);
    EXPECT_EQ(row(11).goalsAgainst, 3);
}

TEST_F(CommentaryStandings, TheRoundsOtherFixturesApplyUntilAnUnknownTeam) {
    // a table of 8 applies three fixtures: 12-13, then a team without a row stops it
    table({{10, 0, 0, 0}, {11, 0, 0, 0}, {12, 0, 0, 0}, {13, 0, 0, 0},
           {14, 0, 0, 0}, {15, 0, 0, 0}, {16, 0, 0, 0}, {17, 0, 0, 0}});
    // Eight teams play four matches a round, and without the current one three are left. The
    // unknown 99 ends the loop, so 14 gets nothing and 17 goes without the three points of its
    // 2-0.
    fixtures({{12, 13, 3, 1, 0}, {14, 99, 1, 0, 0}, {16, 17, 0, 2, 0}});
    cmiProjectTable(info);
    EXPECT_EQ(row(12).points, 3);
    EXPECT_EQ(row(12).goalsFor, 3);
    EXPECT_EQ(row(13).goalsAgainst, 3);
    EXPECT_EQ(row(14).applied, 0);
    EXPECT_EQ(row(17).points, 0) << "a fixture after the stop was applied";
    EXPECT_EQ(info->table.complete, 1);
}

TEST_F(CommentaryStandings, AnEveningFixtureOfADayMatchStaysUnplayed) {
    for (u8 night : {0, 1}) {
        info->night = night;
        table({{10, 0, 0, 0}, {11, 0, 0, 0}, {12, 0, 0, 0}, {13, 0, 0, 0}, {14, 0, 0, 0}, {15, 0, 0, 0}});
        // The first fixture is flagged as an evening one and the second is not. In a day match the
        // first is passed over without ending the loop, so 14 and 15 still get their point, but
        // the table counts as incomplete.
        fixtures({{12, 13, 0, 1, 1}, {14, 15, 2, 2, 0}});
        cmiProjectTable(info);
        EXPECT_EQ(info->table.complete, night) << int(night);
        EXPECT_EQ(row(13).points, night ? 3 : 0) << int(night);
        EXPECT_EQ(row(12).applied, night) << int(night);
        EXPECT_EQ(row(14).points, 1) << int(night);
    }
}

TEST_F(CommentaryStandings, APlayingTeamWithoutARowLeavesTheTableAlone) {
    homeWin();
    table({{10, 0, 0, 0}, {11, 0, 0, 0}, {12, 0, 0, 0}});
    // Set by hand, so that the 0 expected below can only come from the projection clearing it.
    info->table.complete = 1;
    info->teamId[1] = 99;
    EXPECT_EQ(cmiProjectTable(info), 0);
    EXPECT_EQ(info->table.complete, 0);
    EXPECT_EQ(row(10).points, 0);
    // and nothing at all outside a league
    info->teamId[1] = 11;
    // Both teams have rows again, so only the kind of match can cause this refusal.
    info->kind = kMatchFriendly;
    EXPECT_EQ(cmiProjectTable(info), 0);
    EXPECT_EQ(row(10).points, 0);
}

TEST_F(CommentaryStandings, UserTeamIdsFindTheRowsOfTheirBaseTeams) {
    table({{10, 0, 0, 0}, {11, 0, 0, 0}});
    // The row holds the base team's id, and the search has to translate the user team's id to find
    // it.
    info->table.rows[1].teamId = s16(dbBaseTeamId(kUserTeamA));
    EXPECT_EQ(cmiFindStandingRow(info, kUserTeamA), &info->table.rows[1]);
    EXPECT_EQ(cmiFindStandingRow(info, 12), nullptr);
}

TEST_F(CommentaryStandings, TheSnapshotIsEmptyOutsideALeagueAndInTheCompetitionMode) {
    for (s32 how : {0, 1}) {
        // The table is filled and marked valid first, so the empty result must come from the
        // snapshot call itself.
        table({{10, 3, 0, 0}, {11, 3, 0, 0}});
        info->kind = how == 0 ? kMatchFriendly : kMatchLeague;
        gwbSetGameMode(how == 1 ? GAME_MODE_COMPETITION : 0);
        cmiSnapshotTable(info);
        EXPECT_EQ(info->table.count, 0);
        EXPECT_EQ(info->table.valid, 0);
        EXPECT_EQ(info->table.rows[0].teamId, -1);
        EXPECT_EQ(info->table.ownRow[0].position, -1);
    }
}

}  // namespace
