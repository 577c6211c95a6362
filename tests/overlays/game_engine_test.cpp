// The match engine stand-in's services: chance, geometry, the clock and the
// event log with its searches, kind lists and handlers.
#include "match/match_rig.h"

#include "commentary/break_lines.h"
#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/lines_entries.h"
#include "commentary/lines_followups.h"
#include "commentary/lifecycle.h"
#include "commentary/queries.h"
#include "commentary/scheduler.h"
#include "commentary/summary_record.h"
#include "console/codemap.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/match_team_data.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "overlays/game/break_answers.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_entries.h"
#include "overlays/game/game_fouls.h"
#include "overlays/game/game_stats.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"
#include "stadium/collision.h"
#include "stadium/scene_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

std::vector<u32> gSeen;
void onLogged(u32 index) { gSeen.push_back(index); }
u32 isShot(u32 index) { return gmoEvKind(index) == GMO_EV_SHOT ? 1 : 0; }

class GameEngine : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::loadEngine());
        gSeen.clear();
    }
    void TearDown() override {
        logCapture(false);
        logClearCaptured();
        matchrig::halt();
    }
    // A time stamp carries its minute in byte 1, other events their actor.
    static u32 log(u8 kind, u8 minute) { return gmoLogEvent(kind, kind == GMO_EV_TIME ? minute : 3, nullptr); }
};

TEST_F(GameEngine, ChanceIsScriptedThenSeeded) {
    const u32 script[] = {7, 12};
    gmoRandomScript(script, 2);
    EXPECT_EQ(gmoRandom(0), 0u);    // draws nothing
    EXPECT_EQ(gmoRandom(10), 7u);
    EXPECT_EQ(gmoRandom(10), 2u);   // answers are taken modulo n
    gmoRandomSeed(99);
    std::vector<u32> a, b;
    for (int i = 0; i < 50; ++i) a.push_back(gmoRandom(1000));
    gmoRandomSeed(99);
    for (int i = 0; i < 50; ++i) b.push_back(gmoRandom(1000));
    EXPECT_EQ(a, b);
    for (u32 v : a) EXPECT_LT(v, 1000u);
    for (int i = 0; i < 200; ++i) {
        const s32 o = gmoRandomOffset(8);
        EXPECT_GE(o, -4);
        EXPECT_LT(o, 4);
    }
    EXPECT_EQ(gmoRandomOffset(0), 0);
}

TEST_F(GameEngine, Geometry) {
    EXPECT_EQ(gmoPolarX(0, 1000), 1000);
    EXPECT_EQ(gmoPolarZ(0, 1000), 0);
    EXPECT_EQ(gmoPolarZ(16384, 1000), 1000);
    EXPECT_EQ(gmoPolarX(32768, 1000), -1000);
    EXPECT_EQ(gmoAngleDiff(100, 65436), 200u);
    EXPECT_EQ(gmoAngleDiffCoarse(0, 32768), 128u);
    EXPECT_EQ(gmoAngleApproach(65000, 1000, 600), 64);   // the short way round, past 0
    EXPECT_EQ(gmoAngleApproach(0, 300, 600), 300);
    EXPECT_EQ(gmoAngleOf(0.0f, 50.0f), 16384);
    EXPECT_EQ(gmoAngleOf(-50.0f, 0.0f), 32768);
}

TEST_F(GameEngine, TheClockAndTheTimeByte) {
    EXPECT_EQ(gmoPeriodOfTime(0x80 | 45), 0u);   // minute 45 in added time is still the first half
    EXPECT_EQ(gmoPeriodOfTime(45), 1u);
    EXPECT_EQ(gmoPeriodOfTime(0x80 | 90), 1u);
    EXPECT_EQ(gmoPeriodOfTime(100), 2u);
    EXPECT_EQ(gmoPeriodOfTime(110), 3u);
    EXPECT_EQ(gmoPeriodStart(2), 90u);
    EXPECT_EQ(gmoSegmentStart(3), 45u);
    const u32 spm = gmoStepsPerMinute(0);
    ASSERT_GT(spm, 0u);
    EXPECT_LT(gmoMatchClock(0, 45 * spm), gmoMatchClock(0, 1));
    EXPECT_LT(gmoMatchClock(0, 0), gmoMatchClock(1, 45 * spm - 1));
}

TEST_F(GameEngine, TheEventLogAndItsSearches) {
    gmoEvLoggedAdd(codemap::resident(&onLogged));
    const u8 kinds[] = {GMO_EV_TIME, GMO_EV_SHOT, GMO_EV_THROW_IN, GMO_EV_SHOT, GMO_EV_GOAL, GMO_EV_TIME, GMO_EV_SHOT};
    for (u8 k : kinds) log(k, u8(gmoEvEnd()));
    EXPECT_EQ(gSeen, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6}));   // the handler hears every event
    const u32 shot = codemap::resident(&isShot);
    EXPECT_EQ(gmoEvFindIf(2, 7, shot), 3u);
    EXPECT_EQ(gmoEvFindLastIf(0, 6, shot), 3u);
    EXPECT_EQ(gmoEvFindNth(0, 7, shot, 3), 6u);
    EXPECT_EQ(gmoEvFindNth(0, 6, shot, 3), 0xffffffffu);
    EXPECT_EQ(gmoEvCountIn(0, 100, shot), 3u);   // the range ends with the log
    EXPECT_EQ(gmoEvFindNext(0, 0), 4u);          // the scoring kinds
    EXPECT_EQ(gmoEvFindNext(0, 2), 2u);          // the restarts
    EXPECT_EQ(gmoEvFindPrevIn(4, 1), 3u);        // actions
    EXPECT_EQ(gmoEvFindNext(0, 6), 0xffffffffu); // no such list
    EXPECT_EQ(gmoEvIndexOfMark(5), 5u);
    EXPECT_EQ(gmoEvNext(6), 0xffffffffu);
    EXPECT_EQ(gmoEvPrev(0), 0xffffffffu);
    EXPECT_EQ(gmoEvKind(7), 0);                  // past the end
    EXPECT_EQ(gmoEvData(99), nullptr);
    const u8 d[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(gmoEvSetData(1, d), 1);            // bytes 0-7: the kind and actor too
    EXPECT_EQ(gmoEvData(1)[7], 8);
    EXPECT_EQ(gmoEvKind(1), 1);
    EXPECT_EQ(gmoEvActor(1), 255);               // a time stamp names no player
    EXPECT_EQ(gmoEvSetData(7, d), 0);
}

TEST_F(GameEngine, AFullLogStopsWithOneLine) {
    logCapture(true);
    for (u32 i = 0; i < kGmoEventCapacity; ++i) ASSERT_EQ(log(GMO_EV_TIME, 0), i);
    EXPECT_EQ(log(GMO_EV_GOAL, 1), 0xffffffffu);
    EXPECT_EQ(log(GMO_EV_GOAL, 1), 0xffffffffu);
    EXPECT_EQ(gmoEvKind(kGmoEventCapacity - 1), GMO_EV_TIME);   // nothing overwritten
    u32 lines = 0;
    for (const std::string& l : logCaptured()) lines += l.find("event log full") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);
}

TEST_F(GameEngine, OutsideItsAreaTheEngineAnswersNeutrally) {
    ovlClearArea(kGmoArea);
    logCapture(true);
    EXPECT_EQ(gmoLogEvent(GMO_EV_GOAL, 1, nullptr), 0xffffffffu);
    EXPECT_EQ(gmoEvEnd(), 0u);
    EXPECT_EQ(gmoRandom(10), 0u);
    EXPECT_EQ(gmoBallPlayRecord(), nullptr);
    EXPECT_TRUE(logContains("gmoLogEvent: overlay not resident"));
}

// A collision set whose four holders share one list of quads (x0 y0 z0 .. x3 y3 z3, normal), placed at `at`.
SceneBlock collisionSet(u32 at, const std::vector<std::array<s16, 15>>& quads) {
    u8* b = mem::ptr<u8>(at);
    const u32 size = u32(40 + 2 + 30 * quads.size() + 18), list = 36;
    std::memset(b, 0, size);
    for (u32 h = 0; h < 4; ++h) wrU32(b + 4 * h, 20 + 4 * h), wrU32(b + 20 + 4 * h, list);
    wrU16(b + list, u16(quads.size()));
    for (size_t q = 0; q < quads.size(); ++q)
        for (int k = 0; k < 15; ++k) wrU16(b + list + 2 + 30 * q + 2 * k, u16(quads[q][size_t(k)]));
    return {b, size};
}

class DeadBall : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(5));
    }
    void TearDown() override {
        stsSetCollisionSet(0, {});
        stsSetCollisionSet(1, {});
        matchrig::halt();
    }
    static void place(u32 actor, f32 x, f32 z) {
        mchActor(actor)->pos[0] = x;
        mchActor(actor)->pos[2] = z;
    }
    // Actors 1-11 team 0 attacking +x, 12-22 team 1, all on the pitch.
    static void sides() {
        for (u32 id = 1; id <= 22; ++id) {
            MatchActor* a = mchActor(id);
            a->team = id <= 11 ? 0 : 1;
            a->side = a->team;
            a->sideFactor = id <= 11 ? 1 : -1;
            a->slot = u8((id - 1) % 11);
            a->controller->active = 1;
        }
        gwbGet()->run.endsSwapped = 0;
    }
    static BallState* looseAt(f32 x, f32 y, f32 z) {
        BallState* b = balGet();
        gwbGet()->run.ballHolder = 0;
        b->state = BALL_ROLLING;
        b->x = x, b->y = y, b->z = z;
        return b;
    }
};

// A stand wall behind the right goal at x 14000, facing the pitch: a ball crossing it comes back at half speed.
TEST_F(DeadBall, TheBallComesBackOffTheStands) {
    const std::array<s16, 15> wall = {14000, -600, -1000, 14000, -600, 1000, 14000, 0, -1000, 14000, 0, 1000, -4096, 0, 0};
    stsSetCollisionSet(0, collisionSet(matchrig::kScratch + 0x100000, {wall}));
    stsSetCollisionSet(1, collisionSet(matchrig::kScratch + 0x101000, {}));
    BallState* b = looseAt(14200, -100, 50);
    b->prevPos[0] = 13800, b->prevPos[1] = -100, b->prevPos[2] = 50;
    b->speed = 4000;
    b->dir = 0;
    EXPECT_EQ(gmoBounceOffStands(), 1);
    EXPECT_NEAR(b->x, 14000 - 28, 1.0f);   // the face stands out by the ball's radius
    EXPECT_NEAR(b->z, 50, 1e-3f);
    EXPECT_EQ(b->dir, 32768);               // back towards the pitch
    EXPECT_EQ(b->speed, 2000);
    // Short of the wall, on the pitch, or moving away: nothing.
    b = looseAt(13900, -100, 0);
    b->prevPos[0] = 13850, b->prevPos[1] = -100, b->prevPos[2] = 0;
    EXPECT_EQ(gmoBounceOffStands(), 0);
    b = looseAt(100, -100, 0);
    b->prevPos[0] = 50;
    EXPECT_EQ(gmoBounceOffStands(), 0);
    b = looseAt(13600, -100, 0);
    b->prevPos[0] = 14300, b->prevPos[1] = -100, b->prevPos[2] = 0;
    EXPECT_EQ(gmoBounceOffStands(), 0);
}

// Over the touchline the ball runs on for a second, out of everybody's reach; then the throw-in is given.
TEST_F(DeadBall, TheRestartWaitsASecondWhileTheBallRunsOn) {
    gmoFlowSet(0, 4);
    looseAt(2000, -100, 9000);
    const u32 rate = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    for (u32 i = 0; i <= rate; ++i) {   // the step that finds it out, then a second
        ASSERT_EQ(gmoFlowGet(0), 4) << "step " << i;
        gmoPlayStepE();
        EXPECT_GE(balGet()->contactDelay, 1) << "step " << i;
    }
    EXPECT_EQ(gmoFlowGet(0), 3);
    EXPECT_EQ(gmoRestartValue(0), s32(GMO_RESTART_THROW_IN));
}


// A foul stops the clock and holds the restart while the decision is shown:
// K throughout, F while it is seen, E once judged, B while the restart is
// prepared, then N and stop condition B; the kick restarts the clock.
TEST_F(DeadBall, AFoulStoppageRunsItsTimetable) {
    gmoFlowSet(0, 4);
    gwbGet()->run.countdownActive = 1;
    place(5, 11000.0f, 0.0f);
    gmoFoulBegin(16, 5, 2, 1);
    EXPECT_EQ(gwbGet()->run.countdownActive, 0);
    EXPECT_EQ(gmoPlayEnded(), 0);
    EXPECT_EQ(gmoMatchState()->decision, 2);
    EXPECT_EQ(gwbGet()->run.runPoint[0], 11000.0f);
    EXPECT_EQ(gmoFoulAnswerA(), 1);
    EXPECT_EQ(gmoFoulAnswerB(), 1);
    std::vector<std::array<int, 5>> seen;   // K F E B N at each change
    std::array<int, 5> prev{-1};
    for (u32 s = 0; s < kFoulHold; ++s) {
        const std::array<int, 5> now = {gmoMatchCondK(), gmoMatchCondF(), gmoMatchCondE(), gmoMatchCondB(),
                                        gmoMatchCondN()};
        if (now != prev) seen.push_back(now);
        prev = now;
        ASSERT_EQ(gmoRestartBusy(), 1) << s;
        gmoFoulStep();
    }
    const std::vector<std::array<int, 5>> expected = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 0, 1, 1, 0}, {1, 0, 1, 0, 1}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(gmoStopCondB(), 1);
    EXPECT_EQ(gmoRestartBusy(), 0);
    gmoFoulEnd();
    EXPECT_EQ(gmoMatchCondK(), 0);
    EXPECT_EQ(gwbGet()->run.countdownActive, 1);
}

// While a goal's kick-off is set up the play-on flag is down but the match
// time runs on; the kick brings the flag back, and a period that runs out
// meanwhile is over.
TEST_F(DeadBall, AGoalsKickOffHoldsThePlayOnFlagWhileTheTimeRunsOn) {
    GmoEngine* e = gmoEngine("test");
    ASSERT_NE(e, nullptr);
    MatchRunState* r = &gwbGet()->run;
    e->clockStarted = 1;
    e->clockHeld = 1;
    r->countdownActive = 0;
    r->pauseState = 0;
    r->periodStepsLeft = 40;
    r->addedSteps = 2;
    for (int i = 0; i < 5; ++i) gmoHeldClockStep();
    EXPECT_EQ(r->periodStepsLeft, 35u);
    EXPECT_EQ(gmoPlayEnded(), 0);   // held, not over
    gmoFlowSet(0, 3);
    gmoRestartKick(0, 0);
    EXPECT_EQ(r->countdownActive, 1);
    EXPECT_EQ(e->clockHeld, 0);
    gmoHeldClockStep();
    EXPECT_EQ(r->periodStepsLeft, 35u);   // the host steps it again
    // The added time runs out during the hold.
    e->clockHeld = 1;
    r->countdownActive = 0;
    r->periodStepsLeft = 0;
    r->addedSteps = 1;
    gmoHeldClockStep();
    EXPECT_EQ(e->clockHeld, 0);
    EXPECT_EQ(gmoPlayEnded(), 1);
}

}  // namespace

namespace {
std::vector<u32> gPosted;
void onPosted(u32 code, const u8*) { gPosted.push_back(code); }
}  // namespace

TEST_F(GameEngine, AHandlerLinkedTwiceIsCalledOnce) {
    gPosted.clear();
    StatListenerNode a{}, b{};
    gmoEvHandlerSet(&a, codemap::resident(&onPosted));
    gmoEvHandlerSet(&b, codemap::resident(&onPosted));   // a restart links it again
    gmoNotifyPostC(46, nullptr);
    EXPECT_EQ(gPosted, std::vector<u32>{46});
    EXPECT_EQ(b.words[1], a.words[1]);
}

namespace {
std::vector<u32> gAsked;
void onAsked(u32 event, const ConditionBitset*, int) { gAsked.push_back(event); }
// The in-match screen: side 1 moves a forward up; it ends at once.
int screenMovesAForward() {
    mtdSideTactics(1)->curCoords[18]++;
    return 1;
}
int screenChangesNothing() { return 1; }
void press(u16 held) {
    PadState* p = const_cast<PadState*>(padGetState(0));
    p->status = 0;
    p->buttons = u16(~held);
    padDerive(0);
}
}  // namespace

// A formation changed on the in-match screen reaches the commentary's summary
// rotation, whose change row speaks of the changing side ten minutes later.
TEST_F(GameEngine, AFormationChangeOnTheScreenReachesTheSummaryRows) {
    CommentaryTask pool[kCmtPoolSize];
    cmtTaskInit(pool, kCmtPoolSize);
    cmtSummaryReset(1);
    cmtSummaryInit(nullptr);
    CommentaryTask* t = cmtTaskFind(kSummaryTask);
    ASSERT_NE(t, nullptr);
    padInit();
    GameWorkBlock* g = gwbGet();
    g->matchFlag = 0;
    g->run.matchOver = 0;
    gmoCondOverrides()->minute = 30;
    FormationChangeMemo* m = cmtFormationMemo();
    // Leaving the screen as it was reports nothing.
    for (auto screen : {&screenChangesNothing, &screenMovesAForward}) {
        g->screenHandler = codemap::resident(screen);
        press(PAD_SELECT);
        gmoPostFrame();
        press(0);
        gmoPostFrame();
        EXPECT_EQ(m->pending, screen == &screenMovesAForward ? 1 : 0);
    }
    EXPECT_EQ(m->side, 1);
    EXPECT_EQ(m->minute, 30);
    gAsked.clear();
    cmtSetSayTrace(onAsked);
    for (s32 minute : {39, 40}) {
        gmoCondOverrides()->minute = minute;
        cmtSummaryRows()[22].handler(t);
    }
    cmtSetSayTrace(nullptr);
    EXPECT_EQ(gAsked, std::vector<u32>{166});
    EXPECT_EQ(cmtGetContext()->subjectSide, 1);
    gmoCondOverrides()->minute = -1;
    g->screenHandler = 0;
    padShutdown();
    cmtTaskShutdown();
}

namespace {
std::vector<std::vector<s32>> gChangeSets;
void onChangeSaid(u32 event, const ConditionBitset* set, int) {
    if (event != 56) return;
    std::vector<s32> bits;
    for (s32 b = 0; b < set->size; ++b)
        if (cmtBitsetTest(set, b)) bits.push_back(b);
    gChangeSets.push_back(bits);
}
bool has(const std::vector<s32>& bits, s32 b) { return std::find(bits.begin(), bits.end(), b) != bits.end(); }
}  // namespace

// The change answers tell the changes the engine made at this stoppage, until
// the restart kick; the commentary's change line is built from them.
TEST_F(DeadBall, TheChangeAnswersTellTheEnginesChangesUntilTheRestartKick) {
    GmoEngine* e = gmoEngine("test");
    ASSERT_NE(e, nullptr);
    CommentaryTask pool[kCmtPoolSize];
    cmtTaskInit(pool, kCmtPoolSize);
    cmtBreakReset(1);
    mtdSideTactics(1)->curCodes[4] = 3;
    mchPlayer(1, 14)->baseAbilities.bytes[1] = 0x70;
    EXPECT_EQ(gmoChangeCondA(), 0);
    EXPECT_EQ(gmoEventByteA(), -1);
    gmoChangeMade(e, 1, 5, 14, 4, GMO_CHANGE_INJURY);
    struct Answer {
        const char* name;
        int got, want;
    };
    for (const Answer& a : std::vector<Answer>{{"condA", gmoChangeCondA(), 1},
                                               {"condB", gmoChangeCondB(), 1},
                                               {"testA 0", gmoSideTestA(0), 0},
                                               {"testA 1", gmoSideTestA(1), 1},
                                               {"codeA 0", gmoSideCodeA(0), 0},
                                               {"codeA 1", gmoSideCodeA(1), 1},
                                               {"codeB 1", gmoSideCodeB(1), 1},
                                               {"flagA", gmoChangeFlagA(), 1},
                                               {"flagB", gmoChangeFlagB(), 0},
                                               {"out", gmoEventByteA(), 5},
                                               {"in", gmoEventByteB(), 14},
                                               {"place code", gmoEventByteC(), 3},
                                               {"registered", gmoEventByteD(), 7}})
        EXPECT_EQ(a.got, a.want) << a.name;
    u8 side = 255;
    cmqGetEventSide(&side);
    EXPECT_EQ(side, 1);

    // Picked at the break and told as a change of the second kind for side 1.
    s32 flags = 0;
    u32 id = 0;
    CmtTaskFn fn = nullptr;
    ASSERT_EQ(cmtPickBreakTask(&flags, &id, &fn), 1);
    EXPECT_EQ(id, kCmtChangeLineTask);
    EXPECT_EQ(cmtBreakState()->changeSide, 1);
    CommentaryTask* t = cmtTaskCreate(id, fn, 4, nullptr);
    ASSERT_NE(t, nullptr);
    t->data[2] = cmtLeadTracker();
    t->data[3] = &flags;
    gChangeSets.clear();
    cmtSetSayTrace(onChangeSaid);
    cmtChangeLine(t);
    // Side 0 changes too, between the periods.
    gmoChangeMade(e, 0, 10, 11, 10, GMO_CHANGE_BREAK);
    cmtChangeLine(t);
    cmtSetSayTrace(nullptr);
    ASSERT_EQ(gChangeSets.size(), 2u);
    EXPECT_TRUE(has(gChangeSets[0], 1));   // the second kind
    EXPECT_TRUE(has(gChangeSets[0], 4));   // for a player who cannot go on
    EXPECT_FALSE(has(gChangeSets[0], 2));  // one side alone
    EXPECT_FALSE(has(gChangeSets[0], 68));
    EXPECT_TRUE(has(gChangeSets[1], 2));   // both sides change
    EXPECT_TRUE(has(gChangeSets[1], 68));  // between the periods
    EXPECT_FALSE(has(gChangeSets[1], 4));
    EXPECT_EQ(cmtGetContext()->subjectSide, 0);

    gmoRestartKick(0, 0);
    EXPECT_EQ(gmoChangeCondA(), 0);
    EXPECT_EQ(gmoSideTestA(0), 0);
    EXPECT_EQ(gmoSideCodeA(1), 0);
    EXPECT_EQ(gmoEventByteB(), -1);
    cmtTaskShutdown();
}

// Each ball out of play by its line and the last touch: over a touchline the
// other side throws in; over a goal line a corner when a defender touched it
// last, else a goal kick for the defenders. Side 0 attacks +x.
TEST_F(DeadBall, TheLineAndTheLastTouchGiveTheRestart) {
    struct Case {
        f32 x, z;
        u8 lastActor;
        GmoRestart kind;
        u8 team;
    } cases[] = {
        {2000, 9000, 5, GMO_RESTART_THROW_IN, 1},     // team 0 put it out
        {-6000, -9000, 16, GMO_RESTART_THROW_IN, 0},  // team 1 did
        {13700, 3000, 16, GMO_RESTART_CORNER, 0},     // a defender behind his own line
        {13700, -3000, 5, GMO_RESTART_GOAL_KICK, 1},  // the attackers put it behind
        {-13700, 4000, 5, GMO_RESTART_CORNER, 1},     // the other goal line
        {-13700, -4000, 16, GMO_RESTART_GOAL_KICK, 0},
        {13700, 8900, 16, GMO_RESTART_CORNER, 0},     // through the corner: the goal line's
    };
    const u32 rate = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    sides();
    for (const Case& c : cases) {
        GmoEngine* e = gmoEngine("test");
        ASSERT_NE(e, nullptr);
        e->runOn.steps = 0;
        gmoFlowSet(0, 4);
        gwbGet()->run.touchHistory[0] = c.lastActor;
        looseAt(c.x, -100, c.z);
        for (u32 i = 0; i <= rate && gmoFlowGet(0) == 4; ++i) gmoPlayStepE();
        EXPECT_EQ(gmoRestartValue(0), s32(c.kind)) << c.x << " " << c.z;
        EXPECT_EQ(e->restartTeam, c.team) << c.x << " " << c.z;
    }
}

// Offside at the pass: beyond the second-last opponent and the ball in the
// other half; level is onside, the keeper counts as an opponent, and a
// receiver in his own half or behind the ball is onside.
TEST_F(DeadBall, OffsideIsJudgedAtThePass) {
    sides();
    auto line = [](f32 keeperX) {
        for (u32 id = 1; id <= 22; ++id) place(id, id <= 11 ? -3000.0f : 2000.0f, 0.0f);
        place(12, keeperX, 0.0f);   // team 1's keeper
        place(13, 8000.0f, 0.0f);   // its last outfield defender
        place(2, 3000.0f, 0.0f);    // team 0's passer
    };
    struct Case {
        f32 keeperX, receiverX, ballX;
        bool offside;
    } cases[] = {
        {13000, 9000, 3000, true},    // beyond the last defender
        {13000, 8000, 3000, false},   // level
        {13000, 7000, 3000, false},
        {2000, 5000, 3000, true},     // the keeper up the pitch: the defender at 2000 is second-last
        {13000, -1000, -4000, false}, // in his own half
        {13000, 9000, 9500, false},   // behind the ball
    };
    for (const Case& c : cases) {
        line(c.keeperX);
        place(10, c.receiverX, 0.0f);
        EXPECT_EQ(gmoOffsideAt(mchActor(2), mchActor(10), c.ballX), c.offside) << c.keeperX << " " << c.receiverX;
    }
    EXPECT_FALSE(gmoOffsideAt(mchActor(2), mchActor(15), 3000.0f));   // an opponent is never offside
    // No offside from a throw-in, a goal kick or a corner; a free kick has it.
    EXPECT_TRUE(gmoRestartKeepsOnside(GMO_RESTART_THROW_IN));
    EXPECT_TRUE(gmoRestartKeepsOnside(GMO_RESTART_GOAL_KICK));
    EXPECT_TRUE(gmoRestartKeepsOnside(GMO_RESTART_CORNER));
    EXPECT_FALSE(gmoRestartKeepsOnside(GMO_RESTART_FREE_KICK));
}

// Seven players on the pitch still play; the sixth ends the match with no
// more periods to come.
TEST_F(DeadBall, ASideBelowSevenEndsTheMatch) {
    sides();
    logCapture(true);
    logClearCaptured();
    GmoEngine* e = gmoEngine("test");
    gwbGet()->run.periodStepsLeft = 500;
    for (u32 id = 18; id <= 21; ++id) mchActor(id)->controller->active = 0;   // seven left
    gmoCheckSevenFloor(1);
    EXPECT_EQ(gwbGet()->run.periodStepsLeft, 500u);
    EXPECT_EQ(e->play.abandoned, 0);
    mchActor(22)->controller->active = 0;   // six
    gmoCheckSevenFloor(1);
    EXPECT_TRUE(logContains("players left: the match ends"));
    EXPECT_EQ(gwbGet()->run.periodStepsLeft, 0u);
    EXPECT_EQ(e->periods, gwbGet()->run.period + 1);
    EXPECT_EQ(e->play.abandoned, 1);
    logCapture(false);
}

// A shot that runs behind untouched was off target; one the keeper turned
// behind was a save, on target, and gives the corner.
TEST_F(DeadBall, AShotTurnedBehindStaysOnTarget) {
    sides();
    const u32 rate = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    for (u8 lastActor : {u8(10), u8(12)}) {
        GmoEngine* e = gmoEngine("test");
        e->runOn.steps = 0;
        gmoFlowSet(0, 4);
        gmoShotTaken(mchActor(10), true, GMO_KICK_SHOT_ON, 13465.0f, 300.0f);
        const u32 shot = e->eventCount - 1;
        gwbGet()->run.touchHistory[0] = lastActor;
        looseAt(13700, -100, 3000);
        for (u32 i = 0; i <= rate && gmoFlowGet(0) == 4; ++i) gmoPlayStepE();
        const bool saved = lastActor == 12;
        EXPECT_EQ(gmoRestartValue(0), s32(saved ? GMO_RESTART_CORNER : GMO_RESTART_GOAL_KICK));
        EXPECT_EQ(e->events[shot].data[3] & 3, saved ? 1 : 2) << u32(lastActor);
    }
}
