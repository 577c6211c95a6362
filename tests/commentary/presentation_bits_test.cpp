// The condition builders of the presentation lines, case by case: the match
// information, the tracker and the table in, the bits of the set out.
#include "watchers_rig.h"

#include "commentary/context.h"
#include "commentary/goal.h"
#include "commentary/line_set.h"
#include "commentary/play_start.h"
#include "commentary/presentation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Builder = int (*)(ConditionBitset*, CommentaryTask*);

// One run of one builder. A bit listed in neither `on` nor `off` goes unchecked unless `onlyOn` is
// set, so a case can name just the bits it is about.
struct Case {
    const char* name;
    Builder build;
    s32 team, cls, agg;   // the task's main team, presentation class and aggregate code
    std::function<void(CommentaryMatchInfo&, LeadTracker&)> setUp;
    int result;
    std::vector<s32> on, off;
    bool onlyOn = false;   // no bit but those of `on`
};

class PresentationBuilders : public wrig::Watchers {
protected:
    // Shared by all the cases of a test. run() rewrites params 0 to 2 for each case and leaves the
    // data slots alone, since they point at records that it resets in place.
    CommentaryTask task{};
    void SetUp() override {
        Watchers::SetUp();
        // Slot order matters: it is the same layout that presentation_test.cpp hands to
        // cmtStartPresentation, with slot 5 left null. The slots hold the global records
        // themselves, so what a case stages through cmiGet() or cmtLeadTracker() is what the task
        // points at.
        void* block[8] = {cmtEventLog(), cmtGoalRecord(), cmiGet(),        cmtLeadTracker(),
                          cmtZoneStats(), nullptr,       cmtFoulRecord(), cmtPlayStartState()};
        for (u32 i = 0; i < 8; ++i) task.data[i] = block[i];
    }
    void TearDown() override {
        // A case may leave career mode set, and the mode is global, so it is put back before the
        // rig's own teardown.
        gwbSetGameMode(0);
        Watchers::TearDown();
    }
    // Resets the shared state, lets the case stage its differences, then builds into a new set and
    // compares. The resets must come before setUp, or they would wipe what the case staged.
    void run(const Case& c) {
        SCOPED_TRACE(c.name);
        cmtClearSituations();
        gwbGet()->run = MatchRunState{};
        gwbSetGameMode(0);
        std::memset(cmiGet(), 0, sizeof *cmiGet());
        cmtGoalRecordReset(1);
        LeadTracker* z = cmtLeadTracker();
        cmtLeadTrackerReset(z, 1, 0);
        // 13 is the level code, and the cases stage a goal difference around it: 16 for a side
        // three up, 10 for a side three down. With 255, a value that is neither side's index,
        // nobody has taken a lead.
        for (u32 x = 0; x < 2; ++x) z->scoreCode[x] = z->aggCode[x] = 13;
        z->leadTaker = z->aggTaker = 255;
        c.setUp(*cmiGet(), *cmtLeadTracker());
        task.params[0] = c.team;
        task.params[1] = c.cls;
        task.params[2] = c.agg;
        // A new set for each case, so a bit left by an earlier one cannot satisfy `on`.
        CmtSet<518> s;
        EXPECT_EQ(c.build(&s.set, &task), c.result);
        for (s32 b : c.on) EXPECT_TRUE(s.has(b)) << "bit " << b;
        for (s32 b : c.off) EXPECT_FALSE(s.has(b)) << "bit " << b;
        if (!c.onlyOn) return;
        // The bound has to match the size of the set above. With `on` as {409}, any other bit
        // fails the case; with an empty `on`, any bit at all does.
        for (s32 b = 0; b < 518; ++b) {
            if (s.has(b)) {
                EXPECT_NE(std::find(c.on.begin(), c.on.end(), b), c.on.end()) << "bit " << b;
            }
        }
    }
};

// A league table in which team 10 (side 0) projects to second place, three
// points behind, from fourth.
void leagueTable(CommentaryMatchInfo& A, u8 complete, u8 tied) {
    A.kind = kMatchLeague;
    A.leagueClass = 6;
    A.teamId[0] = 10;
    A.teamId[1] = 11;
    CmiStandingTable& t = A.table;
    t.count = 2;
    t.valid = 1;
    t.complete = complete;
    // The leader has 9 points in first place and team 10 has 6 in second, which gives the gap of
    // three. `tied` goes into both rows, as a shared place concerns both teams.
    t.rows[0] = CmiStandingRow{12, 9, 1, 0, 0, 1, 0, 0, tied, 0, 0};
    t.rows[1] = CmiStandingRow{10, 6, 2, 0, 0, 1, 3, 1, tied, 0, 0};
    // The row before the projection: 3 points and fourth place, against 6 points and second place
    // above, so the team moves up two places.
    t.ownRow[0] = CmiStandingRow{10, 3, 4, 0, 0, 0, 1, 0, 0, 0, 0};
}

TEST_F(PresentationBuilders, StandingsSpeakOnlyOfAWholeUnsharedProjection) {
    // A result of 0 does not mean an empty set: the refused cases of class 4 still carry bit 409,
    // and only the class 1 case leaves it clear.
    const Case cases[] = {
        {"incomplete", cmtBitsStandings, 0, 4, 13, [](auto& A, auto&) { leagueTable(A, 0, 0); }, 0, {409}, {}, true},
        {"shared", cmtBitsStandings, 0, 4, 13, [](auto& A, auto&) { leagueTable(A, 1, 1); }, 0, {409}, {}, true},
        {"friendly class", cmtBitsStandings, 0, 1, 13, [](auto& A, auto&) { leagueTable(A, 0, 0); }, 0, {}, {409}},
        {"league class 2", cmtBitsStandings, 0, 4, 13,
         [](auto& A, auto&) {
             // The table goes in first because leagueTable writes leagueClass 6 and would
             // overwrite the 2.
             leagueTable(A, 1, 0);
             A.leagueClass = 2;
         },
         0, {409}, {}, true},
        {"second, up from fourth", cmtBitsStandings, 0, 4, 13, [](auto& A, auto&) { leagueTable(A, 1, 0); }, 1,
         {409, 154, 155, 159, 157, 187}, {156, 158, 171, 188}},
        {"kept place, new gap", cmtBitsStandings, 0, 4, 13,
         [](auto& A, auto&) {
             leagueTable(A, 1, 0);
             // Own place and projected place are now both 2, so nothing moved: 157 gives way to
             // 158 and 188, while 159 stays.
             A.table.ownRow[0].position = 2;
         },
         1, {159, 158, 188}, {157}},
    };
    for (const Case& c : cases) run(c);
    // The cases leave the own row at place 2, so the table is staged again with place 4. This call
    // is made for the numbers left in the context, which run() does not look at.
    leagueTable(*cmiGet(), 1, 0);
    CmtSet<518> s;
    task.params[0] = 0;
    cmtBitsStandings(&s.set, &task);
    EXPECT_EQ(cmtGetContext()->countC, 2);
    EXPECT_EQ(cmtGetContext()->countA, 3);
    EXPECT_EQ(cmtGetContext()->countB, 3);
}

TEST_F(PresentationBuilders, LeagueFormAndGroupBits) {
    // Unlike the standings, a wrong match kind must leave these two builders' sets wholly empty.
    // Bit 211 goes with the aggregate code: set at 14, clear at 13.
    const Case cases[] = {
        {"not a league", cmtBitsLeague, 0, 4, 14, [](auto& A, auto&) { A.kind = kMatchGroup; }, 0, {}, {211}, true},
        {"a long run", cmtBitsLeague, 0, 4, 14,
         [](auto& A, auto&) {
             A.kind = kMatchLeague;
             // The two run bits exclude each other: 200 wins set 221 without 220, and 7 wins set
             // 220 without 221.
             A.winsSinceDefeat[0] = 200;
         },
         1, {211, 221}, {220, 212}},
        {"seven wins", cmtBitsLeague, 1, 4, 13,
         [](auto& A, auto&) {
             A.kind = kMatchLeague;
             // Index 1 because this case speaks for team 1; the per-side arrays follow the task's
             // main team.
             A.winsSinceDefeat[1] = 7;
         },
         1, {220}, {211, 221, 219}},
        {"a draw stops the run", cmtBitsLeague, 0, 4, 13,
         [](auto& A, auto&) {
             A.kind = kMatchLeague;
             A.drawFlag[0] = 1;
             A.winsSinceDefeat[0] = 2;
             A.winsBeforeDraw[0] = 2;
         },
         1, {212, 214}, {217, 213}},
        {"group round one", cmtBitsGroup, 0, 4, 14,
         [](auto& A, auto&) {
             A.kind = kMatchGroup;
             A.round = 1;
         },
         1, {194, 195, 209}, {199, 210}},
        {"group outside a group", cmtBitsGroup, 0, 4, 14, [](auto& A, auto&) { A.kind = kMatchLeague; }, 0, {}, {194}, true},
    };
    for (const Case& c : cases) run(c);
}

TEST_F(PresentationBuilders, ScoreStateBits) {
    const Case cases[] = {
        {"shoot-out", cmtBitsScoreState, 0, 4, 13,
         [](auto& A, auto&) {
             A.kind = kMatchShootout;
             homeWin();
         },
         0, {}, {233}, true},
        {"a forced 3-0 for side 0", cmtBitsScoreState, 0, 4, 13,
         [](auto& A, auto& Z) {
             A.kind = kMatchLeague;
             // Three above level in the tracker, while the task's own aggregate code stays at 13,
             // so the two differ in this case.
             Z.aggCode[0] = 16;
             homeWin();
         },
         1, {233, 238, 239, 242, 246, 393, 349, 401}, {241, 257, 310, 289}},
        {"level and goalless, class 1", cmtBitsScoreState, 1, 1, 13,
         [](auto& A, auto&) {
             A.kind = kMatchFriendly;
             A.night = 1;
         },
         1, {289, 378, 418, 281, 285}, {401, 417, 239, 382}},
        {"second leg", cmtBitsScoreState, 0, 4, 13,
         [](auto& A, auto&) {
             A.kind = 5;
             A.firstLegState[0] = 2;
         },
         1, {245, 262}, {253, 258}},
    };
    for (const Case& c : cases) run(c);
}

TEST_F(PresentationBuilders, MatchContextBitsByGameMode) {
    const Case cases[] = {
        {"league, ahead on aggregate", cmtBitsMatchContext, 0, 4, 14,
         [](auto& A, auto&) {
             A.kind = kMatchLeague;
             A.competition = 46;
         },
         1, {2, 5, 36, 80, 6, 47, 32, 62, 42, 50, 86, 115, 92}, {15, 16, 4, 87, 89}},
        {"competition 5", cmtBitsMatchContext, 1, 1, 12, [](auto& A, auto&) { A.competition = 5; }, 1,
         {23, 24, 4, 15, 43, 51, 89, 93}, {25, 5, 6}},
        {"career competition 15", cmtBitsMatchContext, 0, 4, 13,
         [](auto& A, auto&) {
             // Must be set here and not before the loop, because run() puts the mode back to 0
             // ahead of each setUp.
             gwbSetGameMode(GAME_MODE_CAREER);
             A.competition = 15;
         },
         1, {137, 16, 35, 69}, {7, 138}},
        {"a forced result speaks no context", cmtBitsMatchContext, 0, 4, 13,
         [](auto& A, auto&) {
             A.kind = kMatchLeague;
             // With the result forced, the builder still returns 1 and sets bit 5, but bit 2,
             // which the first league case expects, has to stay clear.
             homeWin();
         },
         1, {5}, {2, 82}},
    };
    for (const Case& c : cases) run(c);
}

TEST_F(PresentationBuilders, StageAndStakesBits) {
    const Case cases[] = {
        {"stage: home side, first slot, class 2", cmtBitsStage, 0, 4, 13, [](auto& A, auto&) { A.leagueClass = 2; }, 1,
         {17, 11, 10, 5}, {15, 16, 18, 14, 7, 12, 13}},
        {"stage: away side, other slot, competition 41", cmtBitsStage, 1, 4, 14,
         [](auto& A, auto&) {
             A.competition = 41;
             // Side 1's slot, matching the task's team. The home case leaves its slot at the 0 of
             // the cleared record, which is the first slot.
             A.nextOpponentSlot[1] = 2;
             A.roundName = 4;
         },
         1, {18, 14, 10, 5, 27, 6, 30}, {17, 11, 26}},
        {"stakes: a one-goal lead of the side that took it", cmtBitsStakes, 0, 4, 16,
         [](auto& A, auto& Z) {
             A.roundName = 3;
             // The same side as the task's team, replacing the 255 that run() put there.
             Z.leadTaker = 0;
         },
         1, {24, 25, 36, 37, 49, 58, 65, 66, 44, 51, 55}, {67, 38, 53, 42, 23}},
        {"stakes: behind in a shoot-out", cmtBitsStakes, 1, 1, 12,
         [](auto& A, auto& Z) {
             A.kind = kMatchShootout;
             Z.scoreCode[1] = 11;
         },
         1, {23, 24, 33, 53, 75, 52}, {25, 37, 65}},
    };
    for (const Case& c : cases) run(c);
}

TEST_F(PresentationBuilders, BreakSummaryAndSidesBits) {
    const Case cases[] = {
        {"no goal: every minute test fails", cmtBitsBreakSummary, 0, 4, 13, [](auto&, auto&) {}, 1,
         {108, 148, 156, 173, 22, 49, 95}, {88, 139, 243, 252, 190, 89, 124, 147}},
        {"3-0 down, a late goal", cmtBitsBreakSummary, 1, 4, 13,
         [](auto&, auto& Z) {
             // Seen from the losing side: the tracker code for team 1 is 13 - 3 = 10, it is marked
             // goalless, and the scorer is the other side, 0.
             homeWin();
             Z.aggCode[1] = 10;
             Z.goalless[1] = 1;
             CmtGoalRecord* g = cmtGoalRecord();
             g->scorerTeam = 0;
             g->goalMinutes[0][0] = 44;
         },
         1, {183, 179, 252, 139, 108, 50}, {124, 190, 105, 189, 243}},
        {"second leg, behind on the day, level on aggregate", cmtBitsBreakSummary, 0, 4, 13,
         [](auto& A, auto& Z) {
             A.kind = 18;
             A.firstLegState[0] = 2;
             // One goal behind on the day is 13 - 1 = 12. The aggregate code keeps the 13 from
             // run(), which is what makes the tie level.
             Z.scoreCode[0] = 12;
         },
         1, {16, 23, 36, 57, 48, 22}, {26, 39, 62, 61}},
    };
    for (const Case& c : cases) run(c);
}

TEST_F(PresentationBuilders, AnOpeningLevelOnAggregateSetsNoLeadBits) {
    // The empty setUp is the point: the defaults of run() already mean level, with 13 in every
    // code and no lead taker.
    const Case c{"level", cmtBitsOpening, 0, 4, 13, [](auto&, auto&) {}, 1, {0}, {13, 14, 16, 17, 20, 21, 23, 24, 26, 27}};
    run(c);
}

}  // namespace
