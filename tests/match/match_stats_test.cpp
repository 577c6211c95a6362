// Match statistics over small hand-made logs: counts between marks and
// positions, the player and team statistics that credit, mirror or keep state,
// results and goal effects, appearances and line values, zone maps, recording
// and the saved state; and over whole matches, the summaries against the
// engine's own counters.
#include "match_rig.h"

#include "football/match_rules.h"
#include "match/match_actors.h"
#include "match/match_stats.h"
#include "match/stat_query.h"
#include "overlays/game/game_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr u32 kNone = kMssNone;
constexpr u8 kA = 0 << 5 | 3, kB = 0 << 5 | 7, kQ = 1 << 5 | 4;   // two side-0 players, one of side 1

// Record bytes 2-15 of an event.
u32 ev(u8 kind, u8 actor, u16 cell = 0, u8 detail = 0, u8 outcome = 0) {
    u8 r[14] = {};
    wrU16(r, cell);
    r[2] = detail;
    r[3] = outcome;
    return gmoLogEvent(kind, actor, r);
}
u32 stamp(u8 tb) { return gmoLogEvent(GMO_EV_TIME, tb, nullptr); }
u32 lineup(u8 side, const u8 lines[11]) {
    u8 r[14] = {};
    for (u32 k = 0; k < 11; ++k) r[2 + k] = u8(k | lines[k] << 5);
    return gmoLogEvent(GMO_EV_LINEUP, side, r);
}
u16 cell(u32 c, u32 r) { return u16(c + 312 * r); }

class MatchStats : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(7));
        mrlReset();
    }
    void TearDown() override {
        mssStopEventLog();
        mrlReset();
        matchrig::halt();
    }
};

// A carry runs from each of the player's carrying events to his next one;
// other players' events and other kinds lie between without counting.
TEST_F(MatchStats, TheCarryDistanceJoinsThePlayersCarryingEvents) {
    const u32 first = ev(27, kA, cell(0, 104));
    ev(10, kA, cell(200, 0));
    ev(15, kA, cell(10, 104));
    const u32 other = ev(27, kB, cell(300, 0));
    ev(15, kA, cell(10, 114));
    const u32 end = gmoEvEnd();
    const f32 run = 10 * 86.591637f, across = 10 * 83.531097f;
    EXPECT_NEAR(mssPlayerCarryDistance(first, end, kA), (run + across) / 256.0f, 1e-3f);
    EXPECT_NEAR(mssPlayerCarryDistance(first, other, kA), run / 256.0f, 1e-3f);
    EXPECT_EQ(mssPlayerCarryDistance(first, end, kB), 0.0f);   // one event: no path
    EXPECT_EQ(mssPlayerCarryDistance(first, end, 255), 0.0f);
    EXPECT_EQ(mssPlayerCarryDistance(other, first, kA), 0.0f);
    EXPECT_EQ(mssPlayerCarryDistance(first, end + 1, kA), 0.0f);
    EXPECT_EQ(mssPlayerCarryDistance(kNone, end, kA), 0.0f);
}

// The commentary's questions: a side's changes after the n-th change window,
// its events of two kinds that a filter accepts, the current player.
TEST_F(MatchStats, TheCommentarysQuestionsReadTheLog) {
    stamp(0);
    gmoLogEvent(GMO_EV_CHANGE_WINDOW, 255, nullptr);
    ev(GMO_EV_CHANGE, kA, 10), ev(GMO_EV_CHANGE, kQ, 12), ev(GMO_EV_CHANGE, kB, 255);
    stamp(60);
    ev(GMO_EV_CHANGE, kB, 9);   // after the stamp: no longer the first window's
    gmoLogEvent(GMO_EV_CHANGE_WINDOW, 255, nullptr);
    ev(GMO_EV_CHANGE, kB, 11);
    const struct { u32 count, side; int any; u8 off, on; } pairs[] = {
        {1, 0, 1, 3, 10}, {1, 1, 1, 4, 12}, {2, 0, 1, 7, 11}, {2, 1, 0, 0, 0}, {3, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    for (const auto& c : pairs) {
        StatSidePairs out{};
        out.count = 9;
        EXPECT_EQ(mssCollectSidePairs(&out, c.count, c.side), c.any) << c.count << "/" << c.side;
        EXPECT_EQ(out.count, c.any) << c.count << "/" << c.side;
        if (c.any) {
            EXPECT_EQ(out.pairs[0][0], c.off);
            EXPECT_EQ(out.pairs[0][1], c.on);
        }
    }
    EXPECT_EQ(mssCollectSidePairs(nullptr, 1, 0), 0);

    ev(15, kA), ev(15, kQ), ev(15, kB), ev(14, kA);
    ev(11, kA, 0, 0, 0x10), ev(11, kA, 0, 0, 0x20), ev(11, kA, 0, 0, 0x30), ev(11, kQ, 0, 0, 0x2f);
    const StatEventFilter all = [](u32) { return 1; };
    const StatEventFilter notB = [](u32 i) { return gmoEvActor(i) != kB ? 1 : 0; };
    EXPECT_EQ(mssCountFilteredA(0, 255, 0, all), 2);
    EXPECT_EQ(mssCountFilteredA(0, 255, 0, notB), 1);
    EXPECT_EQ(mssCountFilteredA(0, 255, 1, all), 1);
    EXPECT_EQ(mssCountFilteredA(0, 60, 0, all), 0);   // before the stamp of 60 there is none
    EXPECT_EQ(mssCountFilteredA(0, 255, 0, nullptr), 0);
    EXPECT_EQ(mssCountFilteredB(0, 255, 0, all), 2);
    EXPECT_EQ(mssCountFilteredB(0, 255, 1, all), 1);

    mssCountPlayerStat(0, 255, kQ, 4);
    EXPECT_EQ(mssGetCurrentPlayerKey(), kQ);
}

// A goal's assist is its named player's nearest earlier event, back to the
// last stoppage; other kinds and goals naming no one have none.
TEST_F(MatchStats, TheAssistIsTheNamedPlayersLastEventBeforeTheGoal) {
    stamp(0);
    const u32 pass = ev(11, kB);
    ev(10, kQ);
    const u32 goal = ev(GMO_EV_GOAL, kA, 0, 0, kB);
    ev(GMO_EV_FOUL, kQ);   // a stoppage between
    const u32 late = ev(GMO_EV_GOAL, kA, 0, 0, kB);
    const u32 alone = ev(GMO_EV_GOAL, kA, 0, 0, 255);
    EXPECT_EQ(mssFindAssist(goal), pass);
    EXPECT_EQ(mssFindAssist(late), kNone);
    EXPECT_EQ(mssFindAssist(alone), kNone);
    EXPECT_EQ(mssFindAssist(pass), kNone);
    EXPECT_EQ(mssFindAssist(kNone), kNone);
    EXPECT_EQ(mssFindAssist(gmoEvEnd()), kNone);
}

// The runtime services' query counts a statistic by the period ranges of
// the per-player form: the halves and the whole match.
TEST_F(MatchStats, TheQueryCountsByHalfAndWholeMatch) {
    stamp(0), ev(10, kA), stamp(45), ev(10, kA), ev(10, kA), ev(10, kB), stamp(90), ev(10, kA);
    const struct { u32 side, slot, stat, range, want; } cases[] = {
        {0, 3, 4, 8, 1}, {0, 3, 4, 9, 2}, {0, 3, 4, 10, 4}, {0, 7, 4, 10, 1}, {1, 4, 4, 10, 0},
        {0, 3, 41, 10, 0}, {2, 3, 4, 10, 0}, {0, 32, 4, 10, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(statPlayerQuery(c.side, c.slot, c.stat, c.range, 0), c.want)
            << c.side << "/" << c.slot << " stat " << c.stat << " range " << c.range;
}

TEST_F(MatchStats, MarksCoverTheWholeLogOrTheirMinutes) {
    stamp(0), ev(10, kA), stamp(45), ev(10, kA), ev(10, kA), stamp(90), ev(10, kA);
    EXPECT_EQ(mssCountPlayerStat(0, 255, kA, 4), 4u);
    EXPECT_EQ(mssCountPlayerStat(45, 90, kA, 4), 2u);    // from the stamp of 45 to before that of 90
    EXPECT_EQ(mssCountTeamStat(0, 45, 0, 6), 1u);
    EXPECT_EQ(mssCountTeamStat(105, 120, 0, 6), 0u);     // no extra time: from no stamp, nothing
    EXPECT_EQ(mssFindPlayerStat(0, 255, kA, 4, 3), 4u);
    EXPECT_EQ(mssCountPlayerStat(0, 255, kA, 41), 0u);   // past the table
    EXPECT_EQ(mssFindTeamStat(0, 255, 0, 34, 1), kNone);
    EXPECT_EQ(mssCountPlayerStat(0, 255, 255, 4), 0u);   // key 255 is nobody
    EXPECT_EQ(mssPlayerPeriodStat(0, 3, 9, 10), 0);      // selector 9
    EXPECT_EQ(mssPlayerPeriodStat(0, 3, 4, 10), 0);      // statistic 2 has none
    EXPECT_EQ(mssTimeEventOf(4), 2u);
}

// Goals by kind: 3 and 5 for the actor's side, 4 for the other; the assist of
// a kind-3 goal in byte 5; team statistic 5 adds its count.
TEST_F(MatchStats, ScoringEventsAndTheirCredit) {
    stamp(0);
    ev(4, kA);                          // own goal by side 0
    ev(3, kB, 0, 0, kA);                // kB scores, kA assists
    ev(3, kQ, 0, 0, 255);               // no assist
    ev(5, kB, 0, 0, kA);                // a kind-5 goal is no assist for byte 5
    u8 r[14] = {};
    r[0] = 4;
    gmoLogEvent(28, kQ, r);
    struct { u32 stat; u32 side; u32 want; } team[] = {
        {0, 0, 2}, {0, 1, 2}, {4, 0, 1}, {1, 0, 2}, {2, 0, 1}, {18, 0, 1}, {18, 1, 0}, {5, 1, 4}, {5, 0, 0},
    };
    for (auto c : team) EXPECT_EQ(mssCountTeamStat(0, 255, c.side, c.stat), c.want) << "team stat " << c.stat << " side " << c.side;
    struct { u32 stat; u8 key; u32 want; } player[] = {
        {3, kA, 1}, {0, kA, 0}, {0, kB, 2}, {1, kB, 1}, {18, kA, 1}, {18, kB, 0}, {18, kQ, 0},
    };
    for (auto c : player) EXPECT_EQ(mssCountPlayerStat(0, 255, c.key, c.stat), c.want) << "player stat " << c.stat;
}

// Touch and side changes keep state across a scan that starts with a reset.
TEST_F(MatchStats, StatefulStatisticsFromTheMiddleOfARun) {
    stamp(0);
    const u32 first = ev(12, kA);
    ev(12, kA), ev(12, kA), ev(13, kQ), ev(12, kA), ev(12, kB), ev(13, kQ), ev(13, kA);
    // 31: a change of toucher to kA; from the middle of his run the first counts
    EXPECT_EQ(mssCountPlayerStatIn(first, gmoEvEnd(), kA, 31), 3u);
    EXPECT_EQ(mssCountPlayerStatIn(first + 1, gmoEvEnd(), kA, 31), 3u);
    EXPECT_EQ(mssCountPlayerStatIn(first + 3, gmoEvEnd(), kA, 31), 2u);
    EXPECT_EQ(mssCountTeamStatIn(first, gmoEvEnd(), 0, 28), 4u);
    // 32: the first actor only sets the last actor; a change of side counts on a
    // kind-13 win (kQ twice, kA at the end)
    EXPECT_EQ(mssCountPlayerStatIn(first + 3, gmoEvEnd(), kQ, 32), 1u);
    EXPECT_EQ(mssCountPlayerStatIn(first, gmoEvEnd(), kQ, 32), 2u);
    EXPECT_EQ(mssCountPlayerStatIn(first, gmoEvEnd(), kA, 32), 1u);
    EXPECT_EQ(mssCountTeamStatIn(first, gmoEvEnd(), 1, 29), 2u);
}

// Position side: the attack sign of the period in force, so the same place
// counts on the other side of the pitch after half-time.
TEST_F(MatchStats, PositionSideFlipsAtHalfTime) {
    const u16 left = cell(100, 50), right = cell(100, 160);   // z below and above 0
    stamp(0);
    ev(11, kA, right, 0, 2);
    ev(11, kA, left, 0, 2);
    stamp(45);
    const u32 second = ev(11, kA, right, 0, 2);
    ev(11, kA, right, 0, 2);
    EXPECT_EQ(mssCountPlayerStat(0, 255, kA, 24), 1u);
    EXPECT_EQ(mssCountPlayerStat(0, 255, kA, 23), 3u);
    EXPECT_EQ(mssCountTeamStat(0, 255, 0, 22), 1u);
    // by indices from the middle of the second half: its period from the start
    EXPECT_EQ(mssCountPlayerStatIn(second, gmoEvEnd(), kA, 23), 2u);
    EXPECT_EQ(mssCountPlayerStatIn(second, gmoEvEnd(), kA, 24), 0u);
    EXPECT_EQ(mssCountTeamStatIn(second, gmoEvEnd(), 0, 21), 2u);
}

TEST_F(MatchStats, PenaltyAreaEdges) {
    struct { u32 c, r; bool in; } cases[] = {
        {263, 100, true}, {262, 100, false}, {48, 100, true}, {49, 100, false},
        {300, 43, true}, {300, 42, false}, {300, 166, true}, {300, 167, false},
    };
    stamp(0);
    for (auto c : cases) {
        const u32 e = ev(10, kA, cell(c.c, c.r));
        EXPECT_EQ(mssInPenaltyArea(e), c.in) << c.c << ", " << c.r;
        EXPECT_EQ(mssCountPlayerStatIn(e, e + 1, kA, 9), c.in ? 1u : 0u);
    }
}

TEST_F(MatchStats, ResultsWithTheTwoLeggedRules) {
    EXPECT_EQ(mssCompareScores(1, 0, 0, 0), 0u);
    EXPECT_EQ(mssCompareScores(1, 1, 0, 1), 1u);
    EXPECT_EQ(mssCompareScores(2, 1, 0, 1), 2u);
    mrlStartTwoLegTie(1, 1, 1, 2, 2, 0);
    EXPECT_EQ(mssCompareTwoLegged(1, 1, 0, 0), 0u);   // 3-3, then 5-4 with away goals
    EXPECT_EQ(mssCompareResult(1, 1, 0, 0), 0u);
    mrlStartTwoLegTie(1, 0, 1, 2, 2, 0);
    EXPECT_EQ(mssCompareTwoLegged(1, 1, 0, 0), 2u);
    EXPECT_EQ(mssCompareResult(0, 0, 0, 1), 1u);
    mrlReset();
    EXPECT_EQ(mssCompareResult(1, 1, 0, 0), 2u);
}

// Goal effects walk the goals up to the one asked; the deciding goal walks back
// from the end over the summary pair.
TEST_F(MatchStats, GoalEffectsAndTheDecidingGoal) {
    struct { std::vector<u8> scorers; std::vector<u32> effects; } cases[] = {
        {{kA, kQ, kA}, {3, 2, 1}},
        {{kA, kQ, kQ}, {3, 2, 0}},
        {{kA, kA}, {3, 4}},
    };
    for (auto& c : cases) {
        ASSERT_NE(gmoEngine("test"), nullptr);
        gmoEngine("test")->eventCount = 0;
        stamp(0);
        std::vector<u32> goals;
        for (u8 s : c.scorers) {
            ev(10, s);
            goals.push_back(ev(3, s, 0, 0, 255));
        }
        std::vector<u32> got;
        for (u32 g : goals) got.push_back(mssGoalEffect(g));
        EXPECT_EQ(got, c.effects);
    }
    EXPECT_EQ(mssGoalEffect(kNone), 5u);
    EXPECT_EQ(mssGoalEffectPlain(0), 5u);   // a time stamp
    // 1-0, 1-1, 2-1 then 2-2 by an own goal of side 0: nothing decides
    gmoEngine("test")->eventCount = 0;
    stamp(0);
    const u32 g1 = ev(3, kA, 0, 0, 255);
    ev(3, kQ, 0, 0, 255);
    const u32 g3 = ev(3, kB, 0, 0, 255);
    mssPostMatchSummary();
    EXPECT_EQ(mssSideGoals(0, 0), 2);
    EXPECT_EQ(mssDecidingGoal(), g3);
    EXPECT_EQ(mssDecisiveScore(1), 1);
    GoalInfo gi{};
    mssGetGoalInfo(&gi, 0, 1);
    EXPECT_EQ(gi.event, g1);
    EXPECT_EQ(gi.player, 3);
    EXPECT_EQ(gi.secondPlayer, 255);
    EXPECT_EQ(gi.kindCode, 0u);
    ev(4, kA);
    mssPostMatchSummary();
    EXPECT_EQ(mssDecidingGoal(), kNone);
    EXPECT_EQ(mssGoalEffect(gmoEvLast()), 2u);
}

TEST_F(MatchStats, SecondPlayerEventStopsAtAStop) {
    stamp(0);
    const u32 pass = ev(11, kB);
    ev(12, kA);
    const u32 goal = ev(3, kA, 0, 0, kB);
    EXPECT_EQ(mssSecondPlayerEvent(goal), pass);
    ev(21, kQ);   // a throw-in ends the walk
    const u32 goal2 = ev(3, kA, 0, 0, kB);
    EXPECT_EQ(mssSecondPlayerEvent(goal2), kNone);
    EXPECT_EQ(mssSecondPlayerEvent(pass), kNone);
}

TEST_F(MatchStats, AppearancesAndChangeWindows) {
    const u8 lines[11] = {0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3};
    stamp(0);
    lineup(0, lines);
    stamp(45);
    gmoLogEvent(GMO_EV_CHANGE_WINDOW, 255, nullptr);
    u8 r[14] = {};
    r[0] = u8(11 | 2 << 5);
    gmoLogEvent(GMO_EV_CHANGE, 0 << 5 | 10, r);   // 11 on for 10 in midfield
    stamp(46);
    ev(7, kA, 0, 0, 1 | 4);                        // kA sent off
    stamp(47);
    const u8 starter = 0 << 5 | 5, sub = 0 << 5 | 11, out = 0 << 5 | 10;
    EXPECT_EQ(mssPlayerOnEvent(starter), 0u);
    EXPECT_EQ(mssPlayerOffEvent(starter), gmoEvEnd());
    EXPECT_EQ(mssGetPlayerOffMinute(starter), 47);
    EXPECT_EQ(mssGetPlayerOnMinute(sub), 45);
    EXPECT_EQ(mssGetPlayerOffMinute(out), 45);
    EXPECT_EQ(mssGetPlayerOffMinute(kA), 46);
    EXPECT_EQ(mssPlayerOnEvent(0 << 5 | 20), kNone);   // no line-up slot
    EXPECT_EQ(mssGetPlayerOnMinute(0 << 5 | 20), 255);
    SubstitutionList list{};
    ASSERT_EQ(mssGetSubstitutions(&list, 1, 0), 1);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.incoming[0], 11);
    EXPECT_EQ(list.outgoing[0], 10);
    EXPECT_EQ(mssGetSubstitutions(&list, 1, 1), 0);
    list.count = 77;
    EXPECT_EQ(mssGetSubstitutions(&list, 2, 0), 0);   // past the last window
    EXPECT_EQ(list.count, 77);
    EXPECT_EQ(mssLineupFirstPlayer(gmoEvEnd(), 0), 0 << 5 | 0);
    EXPECT_EQ(mssLineupFirstPlayer(0, 1), 1 << 5);
    EXPECT_EQ(mssLineValueAt(gmoEvEnd(), starter, 5), 2u);
    EXPECT_EQ(mssLineValueAt(gmoEvEnd(), starter, 11), 4u);   // no place past 10
    EXPECT_EQ(mssLineValueAt(1, starter, 5), 4u);             // the limit itself is left out
    EXPECT_EQ(mssLineupPlaceAt(gmoEvEnd(), starter), 5u);
    EXPECT_EQ(mssPlayerLineAt(gmoEvEnd(), kA), 4u);           // gone by then
    EXPECT_EQ(mssPlayerMainLine(sub), 2u);                     // from his change
}

// Two stints of ten minutes each: the lower value wins. The value at a line-up
// event is the one in force before it (the last-match search leaves the limit out).
TEST_F(MatchStats, MainLineTieGoesToTheLowerValue) {
    auto withPlace5 = [](u8 line) {
        u8 lines[11] = {0, 1, 1, 1, 1, 0, 2, 2, 2, 3, 3};
        lines[5] = line;
        return lineup(0, lines);
    };
    const u8 key = 0 << 5 | 5;
    stamp(0);
    withPlace5(1);
    for (u8 m = 1; m <= 5; ++m) stamp(m);
    const u32 second = withPlace5(2);
    for (u8 m = 6; m <= 15; ++m) stamp(m);
    withPlace5(3);
    for (u8 m = 16; m <= 25; ++m) stamp(m);
    u8 r[14] = {};
    r[0] = 12;
    gmoLogEvent(GMO_EV_CHANGE, key, r);   // off at 25
    EXPECT_EQ(mssLineStintCount(gmoEvBegin(), gmoEvEnd(), key, 1), 1u);
    EXPECT_EQ(mssLineStintCount(gmoEvBegin(), gmoEvEnd(), key, 2), 1u);
    EXPECT_EQ(mssLineStintCount(gmoEvBegin(), gmoEvEnd(), key, 3), 0u);
    EXPECT_EQ(mssLineStintStart(gmoEvBegin(), gmoEvEnd(), key, 1, 1), second);
    EXPECT_EQ(mssLineStintEnd(second, key), second + 11);
    EXPECT_EQ(mssLineStintEnd(second + 1, key), kNone);   // not a line event
    EXPECT_EQ(mssPlayerMainLine(key), 1u);
    EXPECT_EQ(mssPlayerMainLine(255), 0u);
}

TEST_F(MatchStats, ZoneWeightBandAndGeometry) {
    EXPECT_NEAR(mssZoneWeight(504.9375f), 1.0f, 1e-6f);
    EXPECT_EQ(mssZoneWeight(504.9f), 1.0f);
    EXPECT_EQ(mssZoneWeight(2524.6875f), 0.0f);
    EXPECT_EQ(mssZoneWeight(3000.0f), 0.0f);
    EXPECT_NEAR(mssZoneWeight(1262.34375f), 0.25f, 1e-6f);
    const f32 p[2] = {0, 500}, a[2] = {-1000, 0}, b[2] = {1000, 0}, c[2] = {5, 5};
    EXPECT_FLOAT_EQ(mssPointLineDistance(p, a, b), 500.0f);
    EXPECT_FLOAT_EQ(mssPointLineDistance(p, c, c), std::sqrt(25.0f + 495.0f * 495.0f));
    EXPECT_EQ(mssPointLineDistance(nullptr, a, b), 100000.0f);
    const f32 rect[4] = {0, 0, 100, 100}, l1[2] = {-10, 50}, r1[2] = {-20, 60}, far[2] = {200, -50}, up[2] = {-50, 200};
    EXPECT_EQ(mssSegmentMayTouchRect(rect, l1, r1), 0u);
    EXPECT_EQ(mssSegmentMayTouchRect(rect, far, up), 1u);   // beyond two edges, yet missing
    EXPECT_EQ(mssSegmentMayTouchRect(nullptr, far, up), 0u);
}

// The maps grow every third minute with the events since the last update; the
// full-time rebuild counts the match once.
TEST_F(MatchStats, ZoneMapsGrowEveryThirdMinute) {
    mssStartEventLog(-1);
    const u8 zero[8] = {};
    mssZoneMapsUpdate(0, zero);
    auto wins = [] {
        s32 w[48];
        u32 n = 0;
        for (u32 side = 0; side < 2; ++side) {
            mssGetZoneCounts(w, side);
            for (s32 v : w) n += u32(v);
        }
        return n;
    };
    auto post = [](u8 m) {
        u8 rec[8] = {m, 0, u8(m + 1)};
        mssZoneMapsUpdate(0, rec);
    };
    stamp(0);
    ev(12, kA, cell(150, 100)), ev(13, kQ, cell(160, 100)), ev(13, kA, cell(170, 100));
    post(1);
    post(2);
    EXPECT_EQ(wins(), 0u);
    post(3);
    EXPECT_EQ(wins(), 2u);
    post(3);   // nothing new since
    EXPECT_EQ(wins(), 2u);
    ev(12, kA, cell(200, 100)), ev(13, kQ, cell(210, 100));   // a scan starts with no last actor
    post(6);
    EXPECT_EQ(wins(), 3u);
    mssRefreshZoneMaps();
    EXPECT_EQ(wins(), 3u);   // once, even at a final minute that is a multiple of 3
}

u32 ahead(f32 x) { return x > 0.0f ? 1 : 0; }
u32 longRun(f32 xStart, f32 xEnd, f32) { return xEnd - xStart > 1000.0f ? 1 : 0; }

// Paths, runs and marked passes are measured in the side's attacking direction.
TEST_F(MatchStats, PathsRunsAndMarkedPasses) {
    stamp(0);
    const u32 lone = ev(15, kA, cell(150, 100));
    ev(22, kQ);   // a stop
    EXPECT_EQ(mssPlayerPathLength(lone, lone + 2, kA), 0.0f);   // a run of one event
    const u32 run = ev(15, kA, cell(150, 100));
    ev(11, kA, cell(160, 100), 0, 0x10);   // 10 columns on
    ev(13, kA, cell(170, 100));
    ev(10, kQ, cell(170, 100));
    EXPECT_NEAR(mssPlayerPathLength(run, gmoEvEnd(), kA), 20.0f * 86.591637f / 256.0f, 1e-3f);
    EXPECT_EQ(mssPlayerPathLength(kNone, gmoEvEnd(), kA), 0.0f);
    EXPECT_EQ(mssKind15SpanStart(run), lone);           // back over his actions, not the stop
    EXPECT_EQ(mssKind15SpanEnd(run), run + 1);           // the pass ends his run
    EXPECT_EQ(mssKind15SpanStart(run + 1), kNone);
    EXPECT_EQ(mssCountKind11Marked(0, 255, 0, ahead), 1u);   // x of column 160 is past the middle
    EXPECT_EQ(mssCountKind11Marked(0, 255, 1, ahead), 0u);
    EXPECT_EQ(mssCountKind15Spans(0, 255, 0, longRun), 0u);  // 10 columns are under 1000
    EXPECT_EQ(mssPossessionEnd(run), gmoEvLast());            // nobody after kQ: the last event
    ev(12, kQ);
    EXPECT_EQ(mssPossessionEnd(run), run + 2);                // kQ takes it and plays on
    EXPECT_EQ(mssPossessionEnd(gmoEvLast()), kNone);
}

TEST_F(MatchStats, QuarterHourOfTheClock) {
    MatchRunState* r = mchRun();
    r->period = 0;
    r->periodStepsLeft = 0;
    r->regularTimeOver = 1;   // added time of the first half: minute 45 with the flag
    EXPECT_EQ(gmoMatchTimeCode(), 0x80 | 45);
    EXPECT_EQ(mssQuarterHourIndex(), 2);
    r->period = 1;
    r->regularTimeOver = 0;
    r->periodStepsLeft = 45 * gmoStepsPerMinute(1);
    EXPECT_EQ(gmoMatchTimeCode(), 45);
    EXPECT_EQ(mssQuarterHourIndex(), 3);
}

TEST_F(MatchStats, RecordingGroupsAndSteps) {
    mssStartEventLog(-1);
    EXPECT_EQ(mssGroupFlags(), 0x3fu);
    mssStartEventLog(-17);   // already recording: nothing changes
    EXPECT_EQ(mssGroupFlags(), 0x3fu);
    u8 trace[kGmoStepTrace];
    u32 n = gmoStatStepTrace(trace, sizeof trace);
    ASSERT_EQ(n, 17u);
    for (u32 k = 0; k < 16; ++k) EXPECT_EQ(trace[k], 0x10 | ((k + 1) & 15));
    EXPECT_EQ(trace[16], 0x1f);
    const u32 before = gmoEngine("t")->stats.frameSteps[11];
    mssFrame();
    EXPECT_EQ(gmoEngine("t")->stats.frameSteps[11], before + 1);
    mssStopEventLog();
    EXPECT_EQ(mssRecording(), 0);
    EXPECT_EQ(gmoStatRecording(), 0);
    n = gmoStatStepTrace(trace, sizeof trace);
    ASSERT_EQ(n, 17u + 16u);   // the end steps but the flag clear
    mssStartEventLog(-17);
    EXPECT_EQ(mssGroupFlags(), 0x2fu);
    mssFrame();
    EXPECT_EQ(gmoEngine("t")->stats.frameSteps[11], before + 1);
    // a logged line-up reaches the listener of group 8; a time stamp the zone maps
    const u8 lines[11] = {};
    const u32 l = lineup(1, lines);
    EXPECT_EQ(gmoEngine("t")->stats.lastLineupEvent, l);
}

TEST_F(MatchStats, RewriteOfTheLastAction) {
    stamp(0);
    const u32 pass = ev(11, kA, 0, 0, 0x10);
    const u8 who[1] = {kA};
    mssRewriteLastEvent(5, who);   // other codes do nothing
    EXPECT_EQ(gmoEvKind(pass), 11);
    mssRewriteLastEvent(6, who);
    EXPECT_EQ(gmoEvKind(pass), 10);
    EXPECT_EQ(gmoEvData(pass)[5], 4);   // field cleared, flag set
    EXPECT_EQ(gmoEngine("t")->stats.slotOps[0][3], 0x11);
    mssRewriteLastEvent(7, who);   // already a shot with the flag: written back unchanged
    EXPECT_EQ(gmoEvData(pass)[5], 4);
    EXPECT_EQ(gmoEngine("t")->stats.slotOps[0][3], 0x11);
    const u8 other[1] = {kB};
    ev(11, kA);
    mssRewriteLastEvent(6, other);   // not his action
    EXPECT_EQ(gmoEvKind(gmoEvLast()), 11);
    mssRewriteLastEvent(6, nullptr);
}

// The state block: 36 bytes and the chunks, one size for writer and reader; a
// real chunk loads into a fresh engine with the group flags; counts and sizes
// are held against the bytes there are.
TEST_F(MatchStats, SavedStateRoundTripAndBadBlocks) {
    mssStartEventLog(-17);
    GmoStats& s = gmoEngine("t")->stats;
    s.own[1][3] = 321;
    s.possession[0] = 4567;
    s.touches[1][9] = 12;
    std::vector<u8> buf(mssStateSize() + 64, 0xee);
    u8* end = mssSaveState(buf.data());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(u32(end - buf.data()), mssStateSize());
    EXPECT_EQ(rdU32(buf.data()), 16u);
    EXPECT_EQ(buf[mssStateSize()], 0xee);   // nothing past the block
    const u32 size = mssStateSize();
    mssStopEventLog();
    matchrig::halt();   // a fresh engine
    matchrig::boot();
    ASSERT_TRUE(matchrig::prepare(3));
    EXPECT_EQ(gmoSideValue(0), 0u);
    EXPECT_EQ(mssLoadState(buf.data(), size), buf.data() + size);
    EXPECT_EQ(gmoSideValue(0), 4567u);
    EXPECT_EQ(gmoPlayerValue(1, 9), 12u);
    EXPECT_EQ(gmoOwnCount(1, 3), 321u);
    EXPECT_EQ(mssGroupFlags(), 0x2fu);
    EXPECT_EQ(mssRecording(), 0);
    EXPECT_EQ(mssLoadState(buf.data(), size - 1), nullptr);
    EXPECT_EQ(mssLoadState(nullptr, size), nullptr);
    std::vector<u8> bad(buf.begin(), buf.begin() + size);
    wrU32(bad.data(), 0xffffffffu);
    EXPECT_EQ(mssLoadState(bad.data(), size), nullptr);
    // a count of 12: modules 0-11 with their stored sizes, 12-14 with none
    std::vector<u8> twelve(4 + 24);
    wrU32(twelve.data(), 12);
    const u16* sizes = mssStateChunkSizes();
    for (u32 k = 0; k < 12; ++k) wrU16(twelve.data() + 4 + 2 * k, sizes[k]);
    u32 chunks = 0;
    for (u32 k = 0; k < 12; ++k) chunks += sizes[k];
    twelve.insert(twelve.end(), buf.begin() + 36, buf.begin() + 36 + chunks);
    gmoStatsReset(0);
    EXPECT_EQ(mssLoadState(twelve.data(), u32(twelve.size())), twelve.data() + twelve.size());
    EXPECT_EQ(gmoSideValue(0), 4567u);
    // the log block that follows
    stamp(0), ev(10, kA);
    std::vector<u8> log(mssLogBlockSize());
    gmoLogBlockSave(log.data());
    gmoEngine("t")->eventCount = 0;
    EXPECT_EQ(mssLoadLogBlock(log.data(), u32(log.size()) - 1), nullptr);
    EXPECT_EQ(gmoEvEnd(), 0u);
    EXPECT_EQ(mssLoadLogBlock(log.data(), u32(log.size())), log.data() + log.size());
    EXPECT_EQ(gmoEvKind(1), 10);
}

TEST(MatchStatsNoEngine, AnswersBeforeAnySummary) {
    matchrig::boot();
    EXPECT_EQ(mssSideGoals(0, 1), 0);
    EXPECT_EQ(mssDecisiveScore(1), 0);
    EXPECT_EQ(mssDecidingGoal(), kNone);
    EXPECT_EQ(mssCountTeamStat(0, 255, 0, 0), 0u);
    matchrig::halt();
}

// Whole matches: the summary pair against the engine's own counters, and the
// possession steps against the steps played.
TEST(MatchStatsWhole, SummariesEqualTheEnginesOwnCounts) {
    for (u32 seed : {1u, 5u, 9u}) {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(seed));
        mssStartEventLog(-1);
        matchrig::play(200000);
        ASSERT_TRUE(gwbGet()->run.matchOver);
        const MatchSummary* pair = gmoMatchResultPtr();
        ASSERT_NE(pair, nullptr);
        u32 goals = 0;
        for (u32 t = 0; t < 2; ++t) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " side " << t);
            EXPECT_EQ(u32(pair[t].goals), gmoOwnCount(t, 0));
            EXPECT_EQ(u32(pair[t].goals), u32(gmoGoals(t)));
            EXPECT_EQ(u32(pair[t].stat6), gmoOwnCount(t, 1));
            EXPECT_EQ(u32(pair[t].stat12), gmoOwnCount(t, 2));
            EXPECT_EQ(mssCountTeamStat(0, 255, t, 24), gmoOwnCount(t, 3));
            EXPECT_EQ(u32(pair[t].stat14), gmoOwnCount(t, 4));
            EXPECT_EQ(u32(pair[t].stat16), gmoOwnCount(t, 5));
            EXPECT_EQ(pair[t].periodGoals[0] + pair[t].periodGoals[1], pair[t].goals);
            u32 players = 0;
            for (const MatchSummaryPlayer& p : pair[t].players) players += u32(p.goals);
            EXPECT_LE(players, u32(pair[t].goals));   // own goals are the other side's players'
            goals += u32(pair[t].goals);
        }
        EXPECT_EQ(pair[0].sideValue + pair[1].sideValue, gmoPlayedSteps());
        EXPECT_EQ(goals, gmoEvCountKind(3) + gmoEvCountKind(4) + gmoEvCountKind(5));
        mssStopEventLog();
        matchrig::halt();
    }
}

}  // namespace
