// The summary rotation: its round of rows, the quiet-midfield and band
// conditions, the settled-play gate, the resets, the repeatable rows and the
// formation-change memo.
#include "watchers_rig.h"

#include "commentary/context.h"
#include "commentary/foul_watch.h"
#include "commentary/phrase_data.h"
#include "commentary/scheduler.h"
#include "commentary/summary_record.h"
#include "commentary/lines_entries.h"
#include "match/match_host.h"

#include <gtest/gtest.h>

namespace {

class Summary : public wrig::Watchers {
protected:
    crig::Image img;
    CommentaryTask* t = nullptr;
    void SetUp() override {
        Watchers::SetUp();
        // 1 is the full reset, which also turns on rows that an earlier test has switched off; the
        // task exists only after the init.
        cmtSummaryReset(1);
        cmtSummaryInit(nullptr);
        t = cmtTaskFind(kSummaryTask);
        ASSERT_NE(t, nullptr);
        cmtGetContext()->phraseSet = 1;
        gwbGet()->run.restartByte = 0;
        gwbGet()->run.period = 0;
    }
    void TearDown() override {
        // The forced minute and the ball's position are shared state and would carry over into the
        // next test.
        gmoCondOverrides()->minute = -1;
        balGet()->x = 0;
        Watchers::TearDown();
    }
    // A tree that says one sample whatever the set holds.
    void speaks(u32 event) { crig::Image::root(cmtEventTreeIndex(event, 1), img.node(crig::control(1, 2), {img.say(2000 + event)})); }
    static void minute(s32 m) { gmoCondOverrides()->minute = m; }
    // The newest logged event: a pass to a target standing at x.
    static void passTo(f32 x) {
        // Event type 1 by player 3, with player 15 as the target in byte 32.
        logEvent(1, 3);
        cmtEventLog()->events[0][32] = 15;
        place(15, x, 0);
    }
};

TEST_F(Summary, TheRotationVisitsEveryRowOnceIn780Passes) {
    std::vector<s32> seen;
    // 780 is 26 rows times 30 passes. params[0] is the row whose turn it is, so its value before a
    // change is the row just visited, and after the last row it wraps to 0.
    for (s32 i = 0; i < 780; ++i) {
        const s32 before = t->params[0];
        pass();
        if (t->params[0] != before) seen.push_back(before);
    }
    ASSERT_EQ(seen.size(), kSummaryRows);
    for (u32 i = 0; i < kSummaryRows; ++i) EXPECT_EQ(seen[i], s32(i));
    EXPECT_EQ(t->params[0], 0);
}

TEST_F(Summary, QuietMidfieldIsStrictAndTheBandIsNot) {
    passTo(100.0f);
    const CommentaryEventLog* log = cmtEventLog();
    EXPECT_TRUE(cmtSummaryQuietMidfield(log, 5385.9f));
    // The limit itself is already outside, on both sides of the centre, while the band below still
    // includes it.
    EXPECT_FALSE(cmtSummaryQuietMidfield(log, 5386.0f));
    EXPECT_FALSE(cmtSummaryQuietMidfield(log, -5386.0f));
    EXPECT_TRUE(cmtSummaryBallInBand(log, 5386.0f));
    EXPECT_FALSE(cmtSummaryBallInBand(log, 5386.5f));
    // The pass's target must be in midfield too; a shot's actor closer still.
    place(15, 6000.0f, 0);
    EXPECT_FALSE(cmtSummaryQuietMidfield(log, 0));
    logEvent(4, 3);
    // For a type 4 event player 3, the actor, decides: 2692 is inside and 2693, half of 5386, is
    // not.
    place(3, 2692.0f, 0);
    EXPECT_TRUE(cmtSummaryQuietMidfield(log, 0));
    place(3, 2693.0f, 0);
    EXPECT_FALSE(cmtSummaryQuietMidfield(log, 0));
    logEvent(2, 3);
    EXPECT_FALSE(cmtSummaryQuietMidfield(log, 0));
    // At restart 2 the run's stored point decides; other restarts refuse.
    gwbGet()->run.restartByte = 2;
    gwbGet()->run.runPoint[0] = 3071.0f;
    // The ball at 9000 would fail the open-play limit, so the stored point alone is used here.
    EXPECT_TRUE(cmtSummaryQuietMidfield(log, 9000.0f));
    gwbGet()->run.runPoint[0] = -3072.0f;
    EXPECT_FALSE(cmtSummaryQuietMidfield(log, 0));
    gwbGet()->run.restartByte = 1;
    EXPECT_FALSE(cmtSummaryQuietMidfield(log, 0));
}

TEST_F(Summary, TheGateWaitsForSettledPlay) {
    struct Case {
        // Period 0 opens at minute 10 and period 2 at 95; period 1 is still shut at 47 and open at
        // 55.
        u8 period;
        s32 minute;
        bool open;
    } cases[] = {{0, 44, true}, {0, 9, false}, {0, 10, true}, {1, 47, false}, {1, 55, true},
                 {2, 94, false}, {2, 95, true}, {3, 110, true}};
    for (const Case& c : cases) {
        gwbGet()->run.period = c.period;
        minute(c.minute);
        EXPECT_EQ(cmtSummaryGate() != 0, c.open) << c.minute;
    }
}

TEST_F(Summary, ASaidRowIsSwitchedOffAndOnlyTheFullResetTurnsItOn) {
    speaks(103);   // row 2 says whatever its bits
    passTo(0);
    // Choosing the row by hand saves waiting for its turn; row 2 belongs to event 103.
    t->params[0] = 2;
    minute(20);
    cmtSummaryStep(t);
    EXPECT_EQ(count(103), 1u);
    EXPECT_EQ(t->params[1], 20);
    EXPECT_EQ(cmtSummaryRows()[2].enabled, 0);
    cmtSummaryReset(2);
    EXPECT_EQ(cmtSummaryRows()[2].enabled, 0);
    // Without this, speech still in progress could explain the silence; now only the switched-off
    // row can.
    cmtResetSpeech();
    t->params[0] = 2;
    cmtSummaryStep(t);
    EXPECT_EQ(count(103), 1u);
    cmtSummaryReset(1);
    EXPECT_EQ(cmtSummaryRows()[2].enabled, 1);
    EXPECT_EQ(cmtSummaryRotation()->rowCount, 26);
}

TEST_F(Summary, ARefusedLineKeepsTheRowForTheNextRound) {
    passTo(0);
    t->params[0] = 2;   // no tree for event 103: nothing is said
    cmtSummaryStep(t);
    // The count is of calls to cmtSay, so a refused line is recorded too; only a line really said
    // switches its row off.
    ASSERT_EQ(count(103), 1u);
    EXPECT_EQ(cmtSummaryRows()[2].enabled, 1);
}

TEST_F(Summary, TheKeeperWatchHoldsTheRotation) {
    passTo(0);
    // The step is called directly, so task 61 never runs: its existence is enough to hold the row.
    cmtTaskCreate(61, [](CommentaryTask*) { return 0; }, 3, nullptr);
    t->params[0] = 2;
    cmtSummaryStep(t);
    EXPECT_EQ(t->params[0], 2);
    EXPECT_TRUE(said::gSaid.empty());
}

TEST_F(Summary, RepeatableRowsStayAndRow24ClearsItsFlagEvenWhenSilent) {
    speaks(164);
    passTo(0);
    minute(30);
    cmtFoulRecord()->deepLowLevel = 1;
    t->params[0] = 24;
    cmtSummaryStep(t);
    EXPECT_EQ(count(164), 1u);
    EXPECT_EQ(cmtFoulRecord()->deepLowLevel, 0);
    // Unlike row 2 above, row 24 stays on after being said; its flag is what prevents a repeat.
    EXPECT_EQ(cmtSummaryRows()[24].enabled, 1);
    // Without the flag the row has nothing to say.
    cmtResetSpeech();
    t->params[0] = 24;
    cmtSummaryStep(t);
    EXPECT_EQ(count(164), 1u);
}

TEST_F(Summary, TheDeepLineWaitsFor25001Counts) {
    speaks(159);
    FormationChangeMemo* m = cmtFormationMemo();
    gwbGet()->run.controlMode = 2;   // the user plays side 1
    const u32 f = 1;
    m->deepCount[f] = 25000;   // the keepers stand at the centre: no count
    t->params[0] = 23;
    cmtSummaryStep(t);
    EXPECT_FALSE(cmtTaskExists(kDeepLineTask));
    EXPECT_EQ(m->deepCount[f], 25000);
    m->deepCount[f] = 25001;
    // The step moves the rotation on, so the row is chosen again before each call.
    t->params[0] = 23;
    cmtSummaryStep(t);
    CommentaryTask* d = cmtTaskFind(kDeepLineTask);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->params[0], s32(f));
    // The row is switched off as soon as the delayed task exists, before the line itself has been
    // said.
    EXPECT_EQ(cmtSummaryRows()[23].enabled, 0);
    cmtSummaryDeepLine(d);
    EXPECT_EQ(count(159), 1u);
    EXPECT_EQ(cmtGetContext()->subjectSide, s32(f));
}

TEST_F(Summary, AFormationChangeIsToldTenMinutesLater) {
    speaks(166);
    passTo(0);
    minute(30);
    const u8 side = 1;
    cmtSummaryOnMatchEvent(2, &side);   // other kinds are not changes
    EXPECT_EQ(cmtFormationMemo()->pending, 0);
    cmtSummaryOnMatchEvent(1, &side);
    FormationChangeMemo* m = cmtFormationMemo();
    EXPECT_EQ(m->pending, 1);
    EXPECT_EQ(m->side, 1);
    EXPECT_EQ(m->minute, 30);
    // The change was noted at minute 30, so 39 is too early and 40 is the first minute that
    // speaks. The silent try must leave row 22 on, or the second could say nothing.
    for (s32 at : {39, 40}) {
        minute(at);
        t->params[0] = 22;
        cmtSummaryStep(t);
        EXPECT_EQ(count(166), at == 40 ? 1u : 0u) << at;
    }
    EXPECT_EQ(cmtGetContext()->subjectSide, 1);
    // The soft reset forgets the change and fills the third codes again.
    cmtSummaryReset(2);
    EXPECT_EQ(m->pending, 0);
    EXPECT_EQ(m->side, 255);
    // Code 8 in each of the four bytes. The reset leaves the minute of the change as it was.
    EXPECT_EQ(u32(m->thirds[0]), 0x08080808u);
    EXPECT_EQ(m->minute, 30);
}

TEST_F(Summary, TheChangeFlagsCompareWithTheMomentOfTheChange) {
    FormationChangeMemo* m = cmtFormationMemo();
    m->stat6AtChange = 0;
    m->atChange(0) = m->atChange(1) = 0;
    u32 flags = 0;
    cmtSummaryChangeFlags(&flags, 0);
    // Third codes are 5-7, all above the change's 0; statistic 6 unchanged.
    EXPECT_EQ(flags, 0x80000002u | 0x40000002u | 0x40000001u);
    m->atChange(0) = m->atChange(1) = 100;
    // The codes of 5 to 7 now lie below 100, and the unchanged statistic 6 above -1. flags still
    // holds the first result, and bit 1 has to be gone from the second, so the function must start
    // from an empty word.
    m->stat6AtChange = -1;
    cmtSummaryChangeFlags(&flags, 0);
    EXPECT_EQ(flags, 0x80000001u | 0x80000004u | 0x40000004u);
}

TEST_F(Summary, TheIntroLeadsARowLineThatThenFollowsWithoutWaiting) {
    speaks(104);
    speaks(184);
    passTo(0);
    minute(25);
    CommentaryEventLog* l = cmtEventLog();
    l->defenderShots[0] = l->defenderShots[1] = 2;
    l->counterB[0] = l->counterB[1] = 2;
    t->params[0] = 9;
    cmtSummaryStep(t);
    // One step says both lines: the row's own line does not wait for the intro to finish.
    ASSERT_EQ(events(), (std::vector<u32>{104, 184}));
    const said::Said& intro = said::gSaid[0];
    for (s32 b : {7, 21, 25, 29, 38, 39}) EXPECT_TRUE(said::has(intro, b)) << b;
    EXPECT_FALSE(said::has(intro, 11));
    // Without its facts row 9 says nothing at all.
    cmtSummaryReset(1);
    said::gSaid.clear();
    l->counterB[0] = l->counterB[1] = 1;
    t->params[0] = 9;
    cmtSummaryStep(t);
    EXPECT_TRUE(said::gSaid.empty());
}

}  // namespace
