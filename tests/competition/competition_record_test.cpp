// The career season's competition record: fixtures over the cycles, results
// into the tables, tie-breaks, mini tables and whole seasons.
#include "mode_rig.h"

#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/competition_record.h"
#include "overlays/career/season_build.h"

#include <numeric>
#include <set>
#include <vector>

namespace {

using namespace moderig;

class CompRecord : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // The record is also reached through block A's third pointer word.
        setWord(areaBase(5) + kModeBlockAPointersOffset + 16, blockAAddr() + kCompRecordOffset);
        for (u32 s = 0; s < kModeTeamSlots; ++s) {
            u8* t = mdaTeamSlot(s);
            wrU16(t, u16(100 + s));
            t[2] = 0;
        }
    }
    u8* rec() { return a(kCompRecordOffset); }
    s32 league(u32 n, u32 cycles, u32 firstSlot = 0) {
        std::vector<u8> slots(n);
        std::iota(slots.begin(), slots.end(), u8(firstSlot));
        return faoBuildLeagueStage(slots.data(), n, cycles);
    }
    // A stage written by hand: geometry and pairs of one cycle.
    void stageByHand(u32 s, u8 T, u8 C, u8 R, u8 M, u8 L, u8 K, std::initializer_list<u8> pairs) {
        StageRecord* st = compStageRecord(s);
        *st = StageRecord{0, 0, T, C, R, M, L, K, u8(R / (C ? C : 1)), 0, 0, T};
        u32 p = 0;
        for (u32 prev = 0; prev < s; ++prev) p += compStageRecord(prev)->matchesPerRound * compStageRecord(prev)->roundsPerCycle;
        u32 k = 0;
        for (u8 v : pairs) rec()[kCompFixtures + 2 * p + k++] = v;
        const u32 base = compStageBase(s);
        for (u32 i = 0; i < T; ++i) rec()[base + i] = u8(base + i);
        rec()[kCompStageCount] = u8(std::max<u32>(rec()[kCompStageCount], s + 1));
        compSetTeamCount(u8(base + T));
    }
};

TEST_F(CompRecord, TheSecondCycleReplaysTheFirstWithSidesExchanged) {
    ASSERT_EQ(league(20, 2), 0);
    const StageRecord* s = compStageRecord(0);
    EXPECT_EQ(s->roundsPerCycle, 19);
    EXPECT_EQ(s->rounds, 38);
    for (u32 m = 0; m < 10; ++m) {
        EXPECT_EQ(compFixtureTeam(19, m, 0, 0), compFixtureTeam(0, m, 1, 0));
        EXPECT_EQ(compFixtureTeam(19, m, 1, 0), compFixtureTeam(0, m, 0, 0));
    }
    EXPECT_EQ(compFixtureTeam(38, 0, 0, 0), kCompNoMatch);
    EXPECT_EQ(compFixtureTeam(0, 0, 2, 0), 0);
    mdaSetCurrentEvent(3);   // events that keep the first cycle's home sides
    for (u32 m = 0; m < 10; ++m) EXPECT_EQ(compFixtureTeam(19, m, 0, 0), compFixtureTeam(0, m, 0, 0));
}

TEST_F(CompRecord, GroupStagesReplayRoundsTwoZeroOneWithSidesExchanged) {
    for (u32 s = 0; s < 5; ++s) stageByHand(s, 2, 1, 1, 1, 1, 1, {0, 1});
    stageByHand(5, 4, 3, 6, 2, 1, 2, {0, 1, 2, 3, 0, 2, 1, 3, 0, 3, 1, 2});
    const u8 base = compStageBase(5);
    const u32 replay[3][2] = {{3, 2}, {4, 0}, {5, 1}};
    for (auto [r, g] : replay)
        for (u32 m = 0; m < 2; ++m) {
            EXPECT_EQ(compFixtureTeam(r, m, 0, 5), compFixtureTeam(g, m, 1, 5)) << r;
            EXPECT_EQ(compFixtureTeam(r, m, 1, 5), compFixtureTeam(g, m, 0, 5)) << r;
        }
    EXPECT_EQ(compFixtureTeam(0, 1, 0, 5), base + 2);
    EXPECT_EQ(compFixtureTeam(6, 0, 0, 5), kCompNoMatch);   // the round after the last
    EXPECT_EQ(compFixtureTeam(7, 0, 0, 5), 0);
    EXPECT_EQ(compOpponentInRound(1, base + 0), base + 2);
}

TEST_F(CompRecord, AFreeRoundIsDecidedOnTheSpot) {
    ASSERT_EQ(league(5, 1), 0);   // six places, one of them free
    const StageRecord* s = compStageRecord(0);
    EXPECT_EQ(s->teams, 6);
    u32 free = 0;
    for (u32 r = 0; r < s->rounds; ++r) {
        const u8 o = compOpponentInRound(r, 0);
        ASSERT_NE(o, kCompNoMatch);
        if (compTeamSlotOfIndex(o) == kCompFreePlace) free++;
    }
    EXPECT_EQ(free, 1u);   // club 0 sits out once
}

TEST_F(CompRecord, ATeamWithoutAPairIsDecidedOnTheSpot) {
    stageByHand(0, 3, 1, 1, 1, 1, 1, {0, 1});
    EXPECT_EQ(compOpponentInRound(0, 2), kCompNoMatch);
    const u8* word = rec() + kCompDecidedBits;
    EXPECT_EQ(compRoundDecided(0, 0), 0);
    EXPECT_EQ(compRoundDecided(2, 0), 1);
    EXPECT_NE(rdU32(word + 4 * 2) & 1, 0u);   // team 2's word, bit 0
    EXPECT_EQ(compRoundPlayed(0, 0), 0);
    compSetRoundDecided(0, 0, 1);
    compSetRoundDecided(1, 0, 1);
    EXPECT_EQ(compRoundPlayed(0, 0), 1);
}

TEST_F(CompRecord, GoalsAreCappedWhereverTheyAreRead) {
    ASSERT_EQ(league(4, 1), 0);
    compSetGoals(0, 0, 0, 150);
    EXPECT_EQ(*compMatchGoals(0, 0, 0), 150);
    EXPECT_EQ(compLegGoals(0, 0, 0), 99);
    compSetGoals(1, 0, 0, 255);
    EXPECT_EQ(*compMatchGoals(1, 0, 0), 254);
    StandingsEntry* e = reinterpret_cast<StandingsEntry*>(rec() + kCompStandings);
    const u8 home = compFixtureTeam(0, 0, 0, 0), away = compFixtureTeam(0, 0, 1, 0);
    e[home].scored = 990;
    compSetGoals(home, 0, 0, 12);
    compSetGoals(away, 0, 0, 0);
    compApplyMatch(0, 0, 0, rec() + kCompStandings);
    EXPECT_EQ(e[home].scored, 999);
    EXPECT_EQ(e[home].points, 3);
    EXPECT_EQ(compRoundCode(rec() + kCompRoundCodes, away, 0), 2);
    EXPECT_EQ(compMeetingCode(home, away, 0), 1);
    EXPECT_EQ(compMeetingCode(away, home, 0), 2);
    EXPECT_EQ(compStageOfTeam(200), kCompNoStage);
}

TEST_F(CompRecord, HeadToHeadThenThePlayersClubBreaksAStageZeroTie) {
    ASSERT_EQ(league(4, 1), 0);
    StandingsEntry* e = reinterpret_cast<StandingsEntry*>(rec() + kCompStandings);
    for (u32 i = 0; i < 4; ++i) e[i] = StandingsEntry{5, 5, 1, 1, 1, 4, 0, 0, {}};
    e[2].points = e[3].points = 1;
    EXPECT_EQ(compStandingsCompare(0, 1, rec() + kCompStandings), 0);
    *compMatchResult(1, 0, 0) = 1;
    *compMatchResult(0, 1, 0) = 2;
    EXPECT_EQ(compStandingsCompare(1, 0, rec() + kCompStandings), 1);
    u8 list[4] = {0, 1, 2, 3};
    compSortStageList(list, 0, 3, rec() + kCompStandings);
    EXPECT_EQ(list[0], 1);
    *compMatchResult(1, 0, 0) = 0;
    *compMatchResult(0, 1, 0) = 0;
    mdaTeamSlot(1)[2] = 1;   // club 1 is the player's
    u8 list2[4] = {0, 1, 2, 3};
    compSortStageList(list2, 0, 3, rec() + kCompStandings);
    EXPECT_EQ(list2[0], 1);
    mdaSetSeasonStateByte(1);   // points, difference, goals only
    *compMatchResult(0, 1, 0) = 1;
    EXPECT_EQ(compStandingsCompare(0, 1, rec() + kCompStandings), 0);
}

TEST_F(CompRecord, StageTwoPutsHeadToHeadBeforeGoalDifference) {
    for (u32 s = 0; s < 2; ++s) ASSERT_EQ(league(2, 1, s * 2), s32(s));
    ASSERT_EQ(league(4, 1, 4), 2);
    const u8 b = compStageBase(2);
    StandingsEntry* e = reinterpret_cast<StandingsEntry*>(rec() + kCompStandings);
    e[b] = StandingsEntry{10, 2, 2, 0, 0, 6, 0, 0, {}};
    e[b + 1] = StandingsEntry{4, 4, 2, 0, 0, 6, 0, 0, {}};
    *compMatchResult(b + 1, b, 0) = 1;
    EXPECT_EQ(compStandingsCompare(b + 1, b, rec() + kCompStandings), 1);
}

TEST_F(CompRecord, ThreeGroupTeamsLevelOnPointsGoToAMiniTable) {
    for (u32 s = 0; s < 7; ++s) ASSERT_EQ(league(2, 1, 40 + 2 * s), s32(s));
    ASSERT_EQ(league(4, 2), 7);   // a four-club group: stage 7
    const u8 b = compStageBase(7);
    const StageRecord* st = compStageRecord(7);
    // Clubs 0-2 each beat club 3 twice and beat one another in a circle
    // 1-0 at home, lose 0-1 away (all on 9 points); club 3 loses everything.
    for (u32 r = 0; r < st->rounds; ++r)
        for (u32 m = 0; m < st->matchesPerRound; ++m) {
            const u32 h = compFixtureTeam(r, m, 0, 7) - b, w = compFixtureTeam(r, m, 1, 7) - b;
            u8 hg = 1, ag = 0;
            if (w == 3) hg = 3;
            else if (h == 3) { hg = 0; ag = 2; }
            faoEnterResult(7, r, m, hg, ag);
        }
    compRecompute();
    const u32 last = st->rounds - 1;
    std::set<u8> top;
    for (u32 p = 0; p < 3; ++p) top.insert(compStageTeamAt(p, 7));
    EXPECT_EQ(top, (std::set<u8>{u8(b), u8(b + 1), u8(b + 2)}));
    EXPECT_EQ(compStageTeamAt(3, 7), b + 3);
    for (u32 p = 0; p < 4; ++p)
        EXPECT_EQ(compRoundCode(rec() + kCompPositions, compStageTeamAt(p, 7), last), p + 1) << p;
    EXPECT_EQ(compMiniTableMode(), 0u);
}

// A stage's results by club (indices from the stage's base): `score`(home,
// away) gives the goals of each fixture; then the tables are rebuilt.
template <typename Score>
void playStage(u32 stage, Score score) {
    const StageRecord* st = compStageRecord(stage);
    const u8 b = compStageBase(stage);
    for (u32 r = 0; r < st->rounds; ++r)
        for (u32 m = 0; m < st->matchesPerRound; ++m) {
            const u32 h = compFixtureTeam(r, m, 0, stage) - b, w = compFixtureTeam(r, m, 1, stage) - b;
            const auto [hg, ag] = score(h, w);
            faoEnterResult(stage, r, m, u8(hg), u8(ag));
        }
    compRecompute();
}

// The clubs of a stage from first to last.
std::vector<u32> tableOf(u32 stage) {
    const StageRecord* st = compStageRecord(stage);
    std::vector<u32> t;
    for (u32 p = 0; p < st->teams; ++p) t.push_back(compStageTeamAt(p, stage) - compStageBase(stage));
    return t;
}

// Three clubs of a four-club group end level on points; their mini table
// decides, or, level there too on points and difference, the overall
// difference and then goals. Each case is played with the roles over the
// clubs in several orders.
TEST_F(CompRecord, GroupMiniTablesInAnyListOrder) {
    for (u32 s = 0; s < 7; ++s) ASSERT_EQ(league(2, 1, 40 + 2 * s), s32(s));
    ASSERT_EQ(league(4, 2), 7);
    using Goals = std::pair<int, int>;
    struct Case {
        const char* what;
        Goals score[4][4];   // [home role][away role]
    };
    const Case cases[] = {
        // 10 points each; mini points 7, 6, 4.
        {"mini points",
         {{{}, {1, 0}, {1, 0}, {1, 0}}, {{1, 0}, {}, {1, 0}, {1, 0}}, {{0, 0}, {1, 0}, {}, {1, 0}}, {{1, 0}, {0, 0}, {0, 1}, {}}}},
        // a circle of 1-0 wins twice over: mini points and difference level;
        // A has the better overall difference, B the same as C but more goals.
        {"overall difference, then goals",
         {{{}, {1, 0}, {0, 1}, {3, 0}}, {{0, 1}, {}, {1, 0}, {3, 2}}, {{1, 0}, {0, 1}, {}, {1, 0}}, {{0, 0}, {0, 0}, {0, 0}, {}}}},
    };
    const u32 orders[][4] = {{0, 1, 2, 3}, {2, 1, 0, 3}, {3, 0, 2, 1}, {1, 3, 0, 2}, {2, 0, 3, 1}};
    for (const Case& c : cases)
        for (const auto& club : orders) {
            u32 role[4];
            for (u32 r = 0; r < 4; ++r) role[club[r]] = r;
            playStage(7, [&](u32 h, u32 w) { return c.score[role[h]][role[w]]; });
            const std::vector<u32> t = tableOf(7);
            for (u32 p = 0; p < 4; ++p) {
                EXPECT_EQ(role[t[p]], p) << c.what << ", position " << p + 1 << ", order " << club[0] << club[1] << club[2] << club[3];
                EXPECT_EQ(compRoundCode(rec() + kCompPositions, compStageBase(7) + t[p], 5), p + 1) << c.what;
            }
        }
}

// Two group clubs level on points and on head-to-head wins: head-to-head
// goals decide, then away goals, before an overall difference that favours
// the other club.
TEST_F(CompRecord, GroupPairsLevelOnHeadToHeadGoToMutualThenAwayGoals) {
    for (u32 s = 0; s < 7; ++s) ASSERT_EQ(league(2, 1, 40 + 2 * s), s32(s));
    ASSERT_EQ(league(4, 2), 7);
    using Goals = std::pair<int, int>;
    // Clubs 0 and 1 beat 2 and 3 every time, club 1 by more; 2 and 3 draw.
    auto others = [](u32 h, u32 w) -> Goals {
        if (h >= 2 && w >= 2) return {0, 0};
        if (h < 2) return {h == 1 ? 5 : 1, 0};
        return {0, w == 1 ? 5 : 1};
    };
    const struct {
        const char* what;
        Goals zeroAtHome, oneAtHome;   // the two meetings of clubs 0 and 1
    } cases[] = {
        {"head-to-head goals", {3, 0}, {1, 0}},
        {"away goals", {2, 1}, {3, 2}},
    };
    for (auto c : cases) {
        playStage(7, [&](u32 h, u32 w) {
            if (h == 0 && w == 1) return c.zeroAtHome;
            if (h == 1 && w == 0) return c.oneAtHome;
            return others(h, w);
        });
        const u8 b = compStageBase(7);
        EXPECT_EQ(compHeadToHead(b, b + 1), 0) << c.what;
        EXPECT_EQ(compCompareMutualGoals(b, b + 1), c.zeroAtHome.first + c.oneAtHome.second > c.zeroAtHome.second + c.oneAtHome.first ? 1 : 0)
            << c.what;
        EXPECT_EQ(compCompareAwayGoals(b, b + 1), c.oneAtHome.second > c.zeroAtHome.second ? 1 : 0) << c.what;
        EXPECT_EQ(tableOf(7)[0], 0u) << c.what;
        EXPECT_EQ(tableOf(7)[1], 1u) << c.what;
        EXPECT_EQ(compRoundCode(rec() + kCompPositions, b + 1, 5), 2) << c.what;
    }
}

// Stages 3 and 4 rank by points, difference and goals alone: a better
// head-to-head with a worse difference stays below, and a full tie keeps the
// list order with the player's club first.
TEST_F(CompRecord, StagesThreeAndFourIgnoreHeadToHead) {
    for (u32 s = 0; s < 3; ++s) ASSERT_EQ(league(2, 1, 40 + 2 * s), s32(s));
    ASSERT_EQ(league(4, 1), 3);
    ASSERT_EQ(league(4, 1, 20), 4);
    using Goals = std::pair<int, int>;
    for (u32 stage : {3u, 4u}) {
        const u8 b = compStageBase(stage);
        // Both on 6: club 0 beats 1 and 2 by 1-0 and loses 0-3 to 3; club 1 beats 2 and 3 by 4-0.
        playStage(stage, [&](u32 h, u32 w) -> Goals {
            const int g[4][4] = {{0, 1, 1, 0}, {0, 0, 4, 4}, {0, 0, 0, 0}, {3, 0, 0, 0}};
            return {g[h][w], g[w][h]};
        });
        EXPECT_EQ(compHeadToHead(b, b + 1), 1) << stage;
        std::vector<u32> t = tableOf(stage);
        EXPECT_EQ(t[0], 1u) << stage;
        EXPECT_EQ(t[1], 0u) << stage;
        // Every match 1-1: all level on everything; list order, the player's club first.
        mdaTeamSlot(compTeamSlotOfIndex(b + 2))[2] = 1;
        playStage(stage, [](u32, u32) { return Goals{1, 1}; });
        t = tableOf(stage);
        EXPECT_EQ(t, (std::vector<u32>{2, 0, 1, 3})) << stage;
        mdaTeamSlot(compTeamSlotOfIndex(b + 2))[2] = 0;
    }
}

// Whole seasons: after every round the tables hold together.
TEST_F(CompRecord, WholeSeasonsKeepTheirInvariants) {
    for (u32 n : {20u, 7u, 2u}) {
        Fixture::SetUp();
        setWord(areaBase(5) + kModeBlockAPointersOffset + 16, blockAAddr() + kCompRecordOffset);
        for (u32 s = 0; s < kModeTeamSlots; ++s) wrU16(mdaTeamSlot(s), u16(100 + s));
        compClear();
        ASSERT_EQ(league(n, 2), 0);
        const StageRecord* st = compStageRecord(0);
        const u32 t = st->teams;
        for (u32 r = 0; r < st->rounds; ++r) {
            faoPlayRoundQuick(0, r, 42);
            EXPECT_EQ(compRoundPlayed(0, r), 1);
            s32 diffSum = 0;
            u32 wins = 0, losses = 0;
            std::set<u8> positions;
            for (u32 i = 0; i < t; ++i) {
                if (compTeamSlotOfIndex(i) == kCompFreePlace) continue;
                EXPECT_EQ(compIndexPoints(i), 3 * compIndexWins(i) + compIndexDraws(i));
                diffSum += s32(compIndexScored(i)) - s32(compIndexConceded(i));
                wins += compIndexWins(i);
                losses += compIndexLosses(i);
            }
            for (u32 p = 0; p < t; ++p) positions.insert(compStageTeamAt(p, 0));
            EXPECT_EQ(diffSum, 0) << n << " round " << r;
            EXPECT_EQ(wins, losses);
            EXPECT_EQ(positions.size(), t);
            u8 prevPos = 0;
            for (u32 p = 0; p < t; ++p) {
                const u8 pos = compRoundCode(rec() + kCompPositions, compStageTeamAt(p, 0), r);
                EXPECT_GE(pos, prevPos);
                EXPECT_GE(pos, 1);
                prevPos = pos;
            }
        }
        EXPECT_EQ(compStagePlayed(0), 1);
        // Each pair met twice, once at each end.
        for (u32 x = 0; x < n; ++x)
            for (u32 y = x + 1; y < n; ++y) {
                u32 met = 0;
                for (u32 r = 0; r < st->rounds; ++r) met += compOpponentInRound(r, x) == y;
                EXPECT_EQ(met, 2u) << x << "-" << y;
            }
        // The tables rebuilt from the stored results equal the ones counted match by match.
        std::vector<u8> before(rec() + kCompStandings, rec() + kCompStandings + 16 * t);
        std::vector<u8> order(rec() + kCompRankLists, rec() + kCompRankLists + t);
        compRecompute();
        EXPECT_EQ(std::vector<u8>(rec() + kCompStandings, rec() + kCompStandings + 16 * t), before);
        EXPECT_EQ(std::vector<u8>(rec() + kCompRankLists, rec() + kCompRankLists + t), order);
    }
}

TEST_F(CompRecord, ASeedGivesOneSeason) {
    std::vector<u8> first;
    for (int run = 0; run < 2; ++run) {
        Fixture::SetUp();
        setWord(areaBase(5) + kModeBlockAPointersOffset + 16, blockAAddr() + kCompRecordOffset);
        for (u32 s = 0; s < kModeTeamSlots; ++s) wrU16(mdaTeamSlot(s), u16(100 + s));
        ASSERT_EQ(league(6, 2), 0);
        for (u32 r = 0; r < compStageRecord(0)->rounds; ++r) faoPlayRoundQuick(0, r, 9);
        std::vector<u8> now(rec(), rec() + kCompRecordSize);
        if (run == 0) first = now;
        else EXPECT_EQ(now, first);
    }
}

TEST_F(CompRecord, AbsentBlockAnswersAbsentValues) {
    ASSERT_EQ(league(4, 1), 0);
    onlSetOnline(1);
    EXPECT_EQ(compRecord(), nullptr);
    EXPECT_EQ(compStageOfTeam(0), kCompNoStage);
    EXPECT_EQ(compTeamSlotOfIndex(0), 255);
    EXPECT_EQ(compTeamIdOfIndex(0), 0xffff);
    EXPECT_EQ(compIndexByte8(0), 255);
    EXPECT_EQ(compRoundPlayed(0, 0), 1);
    EXPECT_EQ(compFixtureTeam(0, 0, 0, 0), 0);
    compClear();
    onlSetOnline(0);
    EXPECT_EQ(compStageRecord(0)->teams, 4);
}

}  // namespace
