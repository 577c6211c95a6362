// The engine's shoot-out: a match of the series alone played to its winner with
// the commentary's task following it, the kicking order and the tally in the
// log, the series' own random stream, when a tally decides, and the hand-over
// from a level full time through a presentation of event class 1.
#include "../match/match_rig.h"

#include "../commentary/cmt_rig.h"
#include "../commentary/said_trace.h"

#include "commentary/context.h"
#include "commentary/lifecycle.h"
#include "commentary/lines_entries.h"
#include "commentary/phrase_data.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/shootout.h"
#include "console/log.h"
#include "football/match_rules.h"
#include "match/match_actors.h"
#include "match/match_stats.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_presentation.h"
#include "overlays/game/game_shootout.h"
#include "sound/sound_director.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Kick {
    u8 key, scored;
};

class ShootOut : public ::testing::Test {
protected:
    CommentaryTask pool[kCmtPoolSize];
    void SetUp() override {
        matchrig::boot();
        said::gSaid.clear();
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        cmtSetSayTrace(nullptr);
        cmtUsePhraseImage(0, 0);
        cmtTaskShutdown();
        cmtClearSituations();
        gmoShootoutOnDraw(0);
        sndHookSetFlag(0);
        logCapture(false);
        logClearCaptured();
        matchrig::halt();
    }
    // The rig's match in a game mode, with the commentary's scheduler and its say trace.
    bool prepare(u32 seed, u8 mode) {
        matchrig::installClubs();
        if (!matchrig::loadEngine()) return false;
        prgInstallHooks();
        gwbReset();
        gwbSetGameMode(mode);
        gmoRandomSeed(seed);
        rndSeed(seed);
        MatchSetup* s = mstSetup();
        s->teamId[0] = matchrig::kHome;
        s->teamId[1] = matchrig::kAway;
        mstPrepareMatch();
        gmoFlowBegin();
        cmtTaskInit(pool, kCmtPoolSize);
        cmtClearSituations();
        std::memset(cmiGet(), 0, sizeof *cmiGet());
        cmtSetSayTrace(said::trace);
        return true;
    }
    // A phrase image at area 15's place with a one-line tree for each of the
    // series' events that has a tree in phrase set 1, and event 0.
    static void phraseTrees() {
        crig::Image img;
        dbSetSlot(static_cast<u8*>(mem::staticAlloc(dbSlotSize(0))), 0);
        dbUserDataSoundSettings()[1] = 2;   // commentary frequency
        cmtUsePhraseImage(crig::kImage, crig::kImageSize);
        CommentaryContext* c = cmtGetContext();
        std::memset(c, 0, sizeof *c);
        c->phraseSet = 1;
        for (u32 e : {0u, 63u, 64u, 65u, 66u, 67u})
            if (cmtEventTreeIndex(e, 1) != 254)
                crig::Image::root(cmtEventTreeIndex(e, 1), img.node(crig::control(1, 2), {img.say(4000 + e)}));
        cmtResetSpeech();
        cmtResetSayState();
    }
    static void frame() {
        mchFrame();
        fadeRequestTask();
        cmtFrame();
    }
    // A match held level whatever its football: the tally goes back to 0 - 0
    // after every frame, so the ties below come from the rules alone.
    static void levelFrame() {
        frame();
        if (GmoEngine* e = gmoEngine("levelFrame")) e->goals[0] = e->goals[1] = 0;
    }
    static u32 playOut(u32 maxFrames) {
        u32 n = 0;
        while (n++ < maxFrames && !mchRun()->matchOver) frame();
        return n;
    }
    static std::vector<Kick> kicks() {
        std::vector<Kick> out;
        for (u32 i = gmoEvBegin(); i < gmoEvEnd(); ++i)
            if (gmoEvKind(i) == 28) out.push_back({gmoEvActor(i), gmoEvData(i)[2]});
        return out;
    }
    static u32 count(u32 event) {
        u32 n = 0;
        for (const said::Said& s : said::gSaid) n += s.event == event;
        return n;
    }
};

// Decided after kick i (0 first) when a team could not draw level with its kicks left.
bool decidedAfter(const std::vector<Kick>& k, size_t i) {
    s32 goals[2] = {0, 0}, taken[2] = {0, 0};
    for (size_t j = 0; j <= i; ++j) {
        goals[j & 1] += k[j].scored;
        taken[j & 1]++;
    }
    const s32 rounds = std::max(5, taken[0]);
    return goals[0] + (rounds - taken[0]) < goals[1] || goals[1] + (rounds - taken[1]) < goals[0];
}

TEST_F(ShootOut, TheSeriesAloneIsPlayedToAWinnerWithItsLines) {
    ASSERT_TRUE(prepare(5, GAME_MODE_FULL_LOAD));
    phraseTrees();
    cmtShootoutStart(cmiGet());   // the commentary's start in this mode
    playOut(20000);
    // The lines with a tree in the phrase set are said and logged (events 63
    // and 67 have none in any set: they are asked for, as the trace shows below).
    for (u32 e : {64u, 65u}) EXPECT_TRUE(logContains("cmt: said event " + std::to_string(e) + ",")) << e;
    ASSERT_TRUE(mchRun()->matchOver);
    const std::vector<Kick> k = kicks();
    ASSERT_GE(k.size(), 6u);
    ASSERT_GE(gmoShootoutWinner(), 0);
    EXPECT_EQ(gmoShootoutKicks(), k.size());
    // Alternating from team 0, the forwards first: places 10, 9, 8 ... of each line-up.
    for (size_t i = 0; i < k.size(); ++i) {
        EXPECT_EQ(k[i].key >> 5, i & 1) << i;
        if (i < 10) {
            EXPECT_EQ(k[i].key & 31, mchActor(u32(1 + (i & 1) * 11 + 10 - i / 2))->slot) << i;
        }
    }
    // The deciding kick is the last and no kick before it decided.
    for (size_t i = 0; i + 1 < k.size(); ++i) EXPECT_FALSE(decidedAfter(k, i)) << i;
    EXPECT_TRUE(decidedAfter(k, k.size() - 1));
    // The tallies: the log's team statistic 5, the live summary and the second scores agree.
    for (u32 t = 0; t < 2; ++t) {
        u32 goals = 0;
        for (size_t i = t; i < k.size(); i += 2) goals += k[i].scored;
        EXPECT_EQ(mssCountTeamStat(0, 255, t, 5), goals);
        EXPECT_EQ(u32(cmqGetTeamStat5(t)), goals);
        EXPECT_EQ(u32(gmoResultGoalsB(t)), goals);
    }
    EXPECT_EQ(gmoShootoutTally(u32(gmoShootoutWinner())) > gmoShootoutTally(u32(gmoShootoutWinner()) ^ 1), true);
    EXPECT_EQ(gmoGoals(0) + gmoGoals(1), 0);   // play scored nothing meanwhile
    EXPECT_TRUE(logContains("game: shoot-out won by team "));
    // The commentary: the opening line, then per kick 64, 65 and 66, and 67 after
    // every kick but the deciding one; the task ends with the series.
    ASSERT_FALSE(said::gSaid.empty());
    EXPECT_EQ(said::gSaid[0].event, 63u);
    EXPECT_EQ(count(63), 1u);
    EXPECT_EQ(count(64), k.size());
    EXPECT_EQ(count(65), k.size());
    EXPECT_EQ(count(66), k.size());
    EXPECT_EQ(count(67), k.size() - 1);
    EXPECT_EQ(cmtTaskFind(43), nullptr);
    // Each result line tells the kick's result (bit 1 a goal, bit 26 not) and the last one the decision.
    size_t i = 0;
    for (const said::Said& s : said::gSaid) {
        if (s.event != 66) continue;
        EXPECT_EQ(said::has(s, 1), k[i].scored == 1) << i;
        EXPECT_EQ(said::has(s, 26), k[i].scored == 0) << i;
        EXPECT_EQ(said::has(s, 2), i + 1 == k.size()) << i;
        ++i;
    }
}

TEST_F(ShootOut, TheKicksComeFromTheSeriesOwnStream) {
    std::vector<std::vector<Kick>> runs;
    for (u32 seed : {5u, 901u}) {
        matchrig::halt();
        matchrig::boot();
        ASSERT_TRUE(prepare(seed, GAME_MODE_FULL_LOAD));
        playOut(20000);
        std::vector<Kick> k = kicks();
        ASSERT_FALSE(k.empty());
        runs.push_back(k);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_EQ(runs[0][i].key, runs[1][i].key);
        EXPECT_EQ(runs[0][i].scored, runs[1][i].scored);
    }
}

TEST_F(ShootOut, TheReadyTestTheFirstKickAndWhenTheTalliesDecide) {
    // Outside a series a different score decides.
    EXPECT_EQ(gmoCompareScores(1, 0), 1);
    EXPECT_EQ(gmoCompareScores(2, 2), 0);
    ASSERT_TRUE(prepare(5, GAME_MODE_FULL_LOAD));
    EXPECT_NE(gmoShootoutWaitCond(), 0);   // no series yet
    for (int n = 0; n < 20000 && gmoFlowGet(2) != GMO_SERIES_WALK; ++n) frame();
    ASSERT_EQ(gmoFlowGet(1), 5);
    EXPECT_NE(gmoShootoutWaitCond(), 0);   // the players are on their way
    for (int n = 0; n < 20000 && gmoFlowGet(2) != GMO_SERIES_PLACED; ++n) frame();
    ASSERT_EQ(gmoFlowGet(2), GMO_SERIES_PLACED);
    EXPECT_EQ(gmoShootoutWaitCond(), 0);
    // Team 0's last forward against team 1's keeper, before the kick is known.
    EXPECT_EQ(gmoShootoutBytes()->kicker, 11);
    EXPECT_EQ(gmoShootoutBytes()->kickFlag, 0);
    EXPECT_EQ(gmoCrowdMatchState()->turnSide, 0);
    EXPECT_EQ(gmoCrowdMatchState()->turnState, 255);
    EXPECT_EQ(gmoCrowdMatchState()->turnActor, 12);
    EXPECT_EQ(gmoCompareScores(1, 0), 0);   // a goal from the first kick decides nothing
    // In one, by the kicks of the match state record (the current one once its result is known).
    struct Case {
        u8 turnSide, turnState;
        s32 a, b;
        int decided;
    } cases[] = {
        {6, 255, 3, 0, 1},  {6, 255, 3, 1, 0},  {5, 255, 3, 0, 0},  {4, 1, 3, 0, 0},  {5, 0, 3, 0, 1},
        {7, 255, 3, 1, 0},  {9, 255, 4, 3, 0},  {9, 255, 4, 5, 1},  {10, 255, 4, 3, 1}, {10, 255, 4, 4, 0},
        {11, 255, 5, 4, 0}, {12, 255, 5, 4, 1}, {11, 1, 5, 4, 1},   {12, 255, 5, 5, 0}, {21, 255, 8, 7, 0},
        {22, 255, 8, 7, 1}, {0, 255, 0, 0, 0},
    };
    GmoCrowdMatchState* m = gmoCrowdMatchState();
    for (const Case& c : cases) {
        m->turnSide = c.turnSide;
        m->turnState = c.turnState;
        EXPECT_EQ(gmoCompareScores(c.a, c.b), c.decided) << int(c.turnSide) << " " << c.a << "-" << c.b;
    }
}

// The commentary's part in the engine's presentations: it takes each one up
// (hook flag 1) and closes it once the engine has ended it (2, then 3); a
// presentation of event class 1 hands over to the shoot-out lines.
int gClassAtClose = -1;
void presentationHandshake() {
    const int f = sndHookGetFlag();
    if (gmoStagedPresentation() && f != 1 && f != 2) sndHookSetFlag(1);
    if (f != 2) return;
    sndHookSetFlag(3);
    s32 v = 0;
    gClassAtClose = cmqGetEventClass(&v) ? v : 0;
    if (gClassAtClose == 1) cmtShootoutStart(cmiGet());
}

TEST_F(ShootOut, ALevelFullTimeHandsOverToTheSeriesThroughAPresentationOfClassOne) {
    ASSERT_TRUE(prepare(4, GAME_MODE_EXHIBITION));
    gmoShootoutOnDraw(1);
    gClassAtClose = -1;
    bool sawSeries = false;
    for (u32 n = 0; n < 40000 && !mchRun()->matchOver; ++n) {
        if (gmoFlowGet(1) == 5) frame();   // the series keeps its own tally
        else levelFrame();
        presentationHandshake();
        if (gmoFlowGet(1) == 5) {
            sawSeries = true;
            // the hand-over waited for the close
            ASSERT_TRUE(logContains("game: full time: "));
        }
    }
    ASSERT_TRUE(mchRun()->matchOver);
    EXPECT_TRUE(logContains("game: level at full time: a shoot-out follows"));
    EXPECT_TRUE(logContains("(a shoot-out follows)"));
    EXPECT_EQ(gClassAtClose, 1);
    EXPECT_TRUE(sawSeries);
    ASSERT_GE(gmoShootoutWinner(), 0);
    EXPECT_TRUE(logContains("game: shoot-out won by team "));
    EXPECT_EQ(gmoGoals(0), 0);
    EXPECT_EQ(gmoGoals(1), 0);
    const std::vector<Kick> k = kicks();
    EXPECT_EQ(count(63), 1u);
    EXPECT_EQ(count(66), k.size());
    EXPECT_EQ(count(67), k.size() - 1);
}

}  // namespace

namespace {

// A second leg needs a winner whatever the draw rule says: a 0-0 (the match
// held level) after a level first leg goes to extra time and then the series; after
// a won one, or level with more away goals for one side, the match ends after
// 90 minutes.
TEST_F(ShootOut, ASecondLegGoesToTheSeriesOnlyWhenLevelOnAggregate) {
    struct Case {
        const char* what;
        int away, first0, first1;
        bool series;
    };
    const Case cases[] = {
        {"first leg 1-1", 0, 1, 1, true},
        {"first leg 1-1, away goals counted: the home side scored away", 1, 1, 1, false},
        {"first leg won by today's home side", 0, 0, 1, false},   // side 0 scored away, side 1 at home
        {"first leg 0-0, away goals counted", 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logClearCaptured();
        ASSERT_TRUE(prepare(4, GAME_MODE_EXHIBITION));
        gmoShootoutOnDraw(0);
        mrlStartTwoLegTie(1, c.away, 1, c.first0, c.first1, 1);
        for (u32 n = 0; n < 40000 && !mchRun()->matchOver; ++n) {
            if (gmoFlowGet(1) == 5) frame();
            else levelFrame();
            presentationHandshake();
        }
        ASSERT_TRUE(mchRun()->matchOver);
        ASSERT_EQ(gmoGoals(0) + gmoGoals(1), 0);
        EXPECT_EQ(logContains("game: level after 90 minutes: extra time follows"), c.series);
        EXPECT_EQ(logContains("game: period 3 begins"), c.series);
        EXPECT_EQ(logContains("game: level at full time: a shoot-out follows"), c.series);
        EXPECT_EQ(gmoShootoutWinner() >= 0, c.series);
        matchrig::halt();
        matchrig::boot();
    }
}

}  // namespace
