// The kick and pass triggers, the play-start state and the kick-off watcher,
// driven by entries of the engine's presentation history: the lines said, in
// order, with the condition bits each set carried.
#include "cmt_rig.h"
#include "said_trace.h"

#include "commentary/goal.h"
#include "commentary/kick_triggers.h"
#include "commentary/kickoff_watch.h"
#include "commentary/lifecycle.h"
#include "commentary/match_info.h"
#include "commentary/play_start.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/watchers_entries.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_entries.h"
#include "runtime/game_work.h"

#include <algorithm>
#include <cstring>

namespace {

using said::gSaid;
using Bits = std::vector<s32>;

class Kicks : public ::testing::Test {
protected:
    crig::Rig rig;
    crig::Image img;
    CommentaryTask pool[kCmtPoolSize];
    CommentaryEventLog* log = cmtEventLog();
    ZoneStats* zone = cmtZoneStats();
    LeadTracker* lead = cmtLeadTracker();
    CommentaryMatchInfo* info = cmiGet();
    void SetUp() override {
        cmtTaskShutdown();
        cmtTaskInit(pool, kCmtPoolSize);
        std::memset(static_cast<void*>(log), 0, sizeof *log);
        cmtEventLogReset(log, 1);
        cmtZoneStatsReset(zone, 1);
        cmtLeadTrackerReset(lead, 1, 0);
        std::memset(static_cast<void*>(info), 0, sizeof *info);
        cmtClearSituations();
        cmtClearLateSet();
        cmtGoalRecordReset(1);
        cmtAttemptReset(1);
        cmtPlayStartInit(1);
        for (u32 ev : {2u, 3u, 8u, 9u, 10u, 14u, 15u, 49u, 50u, 127u, 172u, 174u})
            crig::Image::root(cmtEventTreeIndex(ev, 0), img.node(crig::control(1, 2), {img.say(1000 + ev)}));
        for (u32 a = 0; a < 23; ++a) {
            MatchActor* m = mchActor(a);
            *m = MatchActor{};
            m->id = u8(a);
            m->team = a >= 1 && a <= 11 ? 0 : 1;
            m->side = m->team;
            m->sideFactor = m->team == 0 ? 1 : -1;
            m->slot = u8(a >= 12 ? a - 12 : a - 1);
            m->posCode = u8(a == 1 || a == 12 ? 0 : 20);   // keepers and midfielders
        }
        std::memset(gmoPresentationState(), 0, sizeof(GmoPresentationState));
        gwbGet()->run.periodStepsLeft = 1000;
        gwbGet()->run.controlMode = 1;   // the user plays side 0
        gSaid.clear();
        cmtSetSayTrace(said::trace);
        CommentaryTask* fill = cmtTaskCreate(4, cmtEventLogFill, 3, nullptr);
        void* slots[8] = {log, info, lead, zone};
        cmtTaskLoadData(fill, slots);
    }
    void TearDown() override {
        cmtSetSayTrace(nullptr);
        gwbGet()->run = MatchRunState{};
        cmtClearSituations();
        cmtClearLateSet();
        cmtTaskShutdown();
    }
    static void place(u32 a, f32 x, f32 z) {
        mchActor(a)->pos[0] = x * f32(mchActor(a)->sideFactor);
        mchActor(a)->pos[2] = z * f32(mchActor(a)->sideFactor);
    }
    // An entry of the engine's history, from its code word on, in a frame of its own.
    static u8* post(u32 type, u8 actor) {
        gmoEntriesFrame();
        return gmoHistoryPush(type, actor);
    }
    static u8* kick(u8 actor, u8 target, u8 kickType, u16 angle = 0, u8 mode = 1) {
        u8* e = post(1, actor);
        const u32 one = 1;
        std::memcpy(e + 28, &one, 4);
        e[32] = target;
        e[33] = kickType;
        std::memcpy(e + 38, &angle, 2);
        e[44] = mode;
        return e;
    }
    // Task passes: the ring drained after each unless the commentator is to stay busy.
    void pass(u32 n = 1, bool drain = true) {
        for (u32 i = 0; i < n; ++i) {
            zone->activeFrames++;
            cmtTaskRun();
            if (drain) cmtDrainSpeech();
        }
    }
    static std::vector<u32> saidEvents() {
        std::vector<u32> out;
        for (const said::Said& s : gSaid)
            if (s.said) out.push_back(s.event);
        return out;
    }
    static const said::Said* line(u32 event) {
        for (const said::Said& s : gSaid)
            if (s.event == event) return &s;
        return nullptr;
    }
};

TEST_F(Kicks, LanesAndDirectionsAtTheirBounds) {
    struct {
        f32 z;
        s32 lane;
    } lanes[] = {{-8218, 1}, {-8217, 2}, {-5160, 3}, {-2344, 4}, {2343, 4}, {2344, 5}, {5160, 6}, {8217, 6}, {8218, 7}};
    for (auto c : lanes) {
        s32 lane = 0;
        cmtLaneOf(&lane, c.z);
        EXPECT_EQ(lane, c.lane) << c.z;
    }
    struct {
        u16 a;
        u32 d;
    } dirs[] = {{0, 0}, {6143, 0}, {6144, 1}, {12288, 2}, {24575, 2}, {24576, 3}, {40960, 4}, {53248, 5}, {59392, 5},
                {59393, 0}};
    for (auto c : dirs) EXPECT_EQ(cmtDirectionOf(c.a), c.d) << c.a;
}

TEST_F(Kicks, ACompletedPassSaysThePassThenItsReception) {
    place(5, 0, 0);
    place(7, 2000, 0);
    kick(5, 7, 4);
    pass();
    EXPECT_EQ(saidEvents(), (std::vector<u32>{8}));
    // Mode nibble 1, straight ahead, nothing beyond the line: bits 0 and 4.
    EXPECT_EQ(line(8)->bits, (Bits{0, 4}));
    EXPECT_EQ(log->kickCount[0], 1);
    pass(2);
    post(4, 7);
    pass(2);
    EXPECT_EQ(saidEvents(), (std::vector<u32>{8, 9}));
    // Not a shot, ahead of a line at 0, the middle lane, from a plain pass.
    EXPECT_EQ(line(9)->bits, (Bits{0, 6, 7, 26, 30, 31}));
    EXPECT_EQ(log->keptCount[0], 1);
}

TEST_F(Kicks, ALostPassSaysItsLossAfterTwoSecondsUnlessThePasserMoved) {
    for (bool moves : {false, true}) {
        SetUp();
        place(5, 0, 0);
        kick(5, 7, 4);
        pass(3);
        post(10, 15);   // an opponent wins it
        pass(2);
        EXPECT_TRUE(cmtTaskHasCallback(12, cmtPassLostWait)) << moves;
        if (moves) place(5, 1600, 0);
        pass(u32(cmtFrames(2)) - 2);
        EXPECT_EQ(saidEvents(), (std::vector<u32>{8})) << "not before two seconds";
        pass(4);
        if (moves) {
            EXPECT_EQ(saidEvents(), (std::vector<u32>{8}));
            EXPECT_FALSE(cmtTaskExists(12));
        } else {
            EXPECT_EQ(saidEvents(), (std::vector<u32>{8, 10}));
            // Timed out (code 1) after a plain pass: bits 3, 4 and 6.
            EXPECT_EQ(line(10)->bits, (Bits{3, 4, 6}));
        }
        TearDown();
    }
}

TEST_F(Kicks, KickTypesChooseTheirTasks) {
    kick(5, 7, 4, 0, 3);   // a set kick: no pass line, still followed
    pass();
    EXPECT_TRUE(saidEvents().empty());
    EXPECT_TRUE(cmtTaskExists(12));
    EXPECT_TRUE(cmtTaskExists(17));
    SetUp();
    kick(5, 255, 7);   // at goal: the figures count, no task starts
    pass();
    EXPECT_EQ(log->kickCount[0], 1);
    EXPECT_EQ(log->marks[0], 5);
    EXPECT_FALSE(cmtTaskExists(17));
    EXPECT_FALSE(cmtTaskExists(14));
    // Same kicker twice: both count, the marks stay.
    kick(5, 255, 7);
    pass();
    EXPECT_EQ(log->kickCount[0], 2);
    EXPECT_EQ(log->marks[1], 255);
    // A long ball is said as a kick and followed by the kick outcome.
    kick(6, 7, 5);
    pass();
    EXPECT_EQ(saidEvents(), (std::vector<u32>{2}));
    EXPECT_TRUE(cmtTaskExists(14));
}

TEST_F(Kicks, AKickReceivedByATeamMateIsSaidInTheOtherLanguagesAsEvent172) {
    place(6, -3000, 0);
    place(7, 1000, 0);
    kick(6, 7, 5);
    pass(5);   // past the three frames the kick line blocks the reception line for
    post(4, 7);
    pass(2);
    EXPECT_EQ(saidEvents(), (std::vector<u32>{2, 172}));
    // Clear of both boxes and the attacking third (0), always (3); no forward run, not a
    // defender, no flank switch (the goal and stat bits follow the match summary).
    const said::Said* l = line(172);
    for (s32 b : {0, 3}) EXPECT_TRUE(said::has(*l, b)) << b;
    for (s32 b : {1, 2, 17, 18}) EXPECT_FALSE(said::has(*l, b)) << b;
    EXPECT_EQ(log->keptCount[0], 1);
}

TEST_F(Kicks, ATeamWithoutActorUpdatesNoTeamFigures) {
    kick(0, 255, 7);   // actor 0 has no team in the set-up
    mchActor(0)->team = 255;
    pass();
    EXPECT_EQ(log->kickTeam, 255);
    EXPECT_EQ(log->kickCount[0] + log->kickCount[1], 0);
}

TEST_F(Kicks, PlayStartParksALongBallUntilPlayHasStarted) {
    PlayStartState* s = cmtPlayStartState();
    cmtStartPlayStartWatch(nullptr);
    cmtRandSeed(1);
    kick(6, 7, 5);
    pass(3);
    EXPECT_TRUE(cmtTaskHasCallback(11, cmtPlayStartWait));
    EXPECT_FALSE(cmtTaskExists(0x8000000b));
    pass(3);   // parked: the slots are not called
    EXPECT_TRUE(cmtTaskHasCallback(11, cmtPlayStartWait));
    s->started = 1;
    cmtPlayStartWait(cmtTaskFind(11));
    EXPECT_TRUE(cmtTaskExists(0x8000000b)) << "the marker of the parked kick, at once";
    pass();
    EXPECT_TRUE(cmtTaskHasCallback(11, cmtPlayStartTask));
}

TEST_F(Kicks, AnEarlyLongBallFromDeepLastsOnePass) {
    PlayStartState* s = cmtPlayStartState();
    void* d[8] = {s, log, zone};
    place(2, -7000, 0);
    gwbGet()->run.landingX = 4100;
    kick(2, 9, 5);
    pass();   // the log takes the kick in
    log->isNew = 1;
    cmtOpeningSlot(d);
    EXPECT_EQ(s->earlyLongBall, 1);
    cmtOpeningSlot(d);
    EXPECT_EQ(s->earlyLongBall, 0);
    EXPECT_EQ(s->longBallWatch, nullptr);
}

TEST_F(Kicks, PlayStartInitByKind) {
    PlayStartState* s = cmtPlayStartState();
    s->started = 1;
    cmtPlayStartInit(3);
    EXPECT_EQ(s->slots[3], cmtRestartSlot);
    EXPECT_EQ(s->restartActive, 1);
    EXPECT_EQ(s->started, 1);
    PlayStartState before = *s;
    cmtPlayStartInit(4);
    EXPECT_EQ(std::memcmp(&before, s, sizeof before), 0);
    cmtPlayStartInit(2);
    EXPECT_EQ(s->slots[3], nullptr);
    EXPECT_EQ(s->restartActive, 0);
    cmtPlayStartInit(1);
    EXPECT_EQ(s->started, 0);
    EXPECT_EQ(s->earlyHold, 1);
    EXPECT_EQ(s->slots[0], cmtOpeningSlot);
}

// The outcome watch after a kick: a kick lost once its three seconds pass, a
// long ball lost on the next event, a kick ended by the stoppage of flags 6
// and 4, and the long ball that runs out on a tired forward as the ball turns.
TEST_F(Kicks, TheKickOutcomesAndTheirLine) {
    struct Entry {
        s32 type;
        u8 actor, target, kick;
    };
    struct Case {
        const char* what;
        Entry r, p;
        u8 isNew, situation;
        bool tiredForward;
        s32 outcome;
        Bits bits;
    } cases[] = {
        {"lost after 3 s", {4, 7, 255, 0}, {1, 6, 7, 7}, 0, 0, false, 1, {0}},
        {"long ball lost", {4, 14, 255, 0}, {1, 6, 7, 5}, 1, 0, false, 1, {0, 2}},
        {"stopped, flag 6", {1, 6, 7, 5}, {4, 5, 255, 0}, 0, 6, false, 2, {2, 3}},
        {"stopped, flag 4", {1, 6, 7, 7}, {4, 5, 255, 0}, 0, 4, false, 3, {0, 4}},
        {"tired forward", {1, 6, 9, 5}, {4, 5, 255, 0}, 0, 6, true, 4, {2}},
        {"a pass has its own", {1, 6, 7, 4}, {4, 5, 255, 0}, 0, 6, false, 2, {}},
    };
    const auto put = [](u8* e, const Entry& x) {
        std::memset(e, 0, kEventEntrySize);
        std::memcpy(e, &x.type, 4);
        e[4] = x.actor;
        e[32] = x.target;
        e[33] = x.kick;
    };
    for (const Case& c : cases) {
        SetUp();
        cmtTaskKillById(4);   // the log is laid by hand
        pass();
        put(log->events[0], c.r);
        put(log->events[1], c.p);
        log->isNew = c.isNew;
        if (c.situation) cmtSetSituation(c.situation, 1);
        mchActor(14)->runSpeed = 7000000;   // the one who takes the long ball runs on
        MatchActor* fwd = mchActor(9);
        MatchPlayer* fp = mchPlayer(fwd->team, fwd->slot);
        fwd->posCode = c.tiredForward ? 30 : 20;
        fp->staminaFull = 100;
        fp->reserveLevel = c.tiredForward ? 10 : 100;
        const s32 turn[2] = {1, -1};
        std::memcpy(&balGet()->predX[0], &turn[0], 4);
        std::memcpy(&balGet()->predX[1], &turn[1], 4);
        cmtWatchOutcome(log, zone);
        for (u32 n = 0; n < 400 && cmtTaskExists(17); ++n) pass();
        pass(2);
        EXPECT_EQ(log->outcome, c.outcome) << c.what;
        const said::Said* l = line(15);
        if (c.bits.empty()) {
            EXPECT_EQ(l, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(l, nullptr) << c.what;
        EXPECT_EQ(l->bits, c.bits) << c.what;
    }
    std::memset(static_cast<void*>(balGet()->predX), 0, sizeof balGet()->predX);
}

class Kickoff : public Kicks {
protected:
    void start() {
        void* block[8] = {log, zone, lead, nullptr, info, cmtGoalRecord(), cmtPlayStartState(), nullptr};
        cmtStartKickoffWatch(block);
    }
};

TEST_F(Kickoff, TheFirstKickoffSaysTheStakesThenTheIntroductionOnceSilent) {
    start();
    EXPECT_EQ(cmtGetSituation(2), 1);
    pass(2);
    EXPECT_TRUE(saidEvents().empty());
    post(12, 10);
    pass(1, false);
    EXPECT_EQ(saidEvents(), (std::vector<u32>{49}));
    EXPECT_EQ(cmtGetSituation(2), 0);
    EXPECT_EQ(log->kickoffTeam, 0);
    // Period 0, competition 0, user side 0 (bits 52 54 57 59 62 64 68).
    EXPECT_EQ(line(49)->bits, (Bits{0, 40, 52, 54, 57, 59, 62, 64, 68}));
    pass(2, false);   // still speaking: the introduction waits
    EXPECT_EQ(saidEvents(), (std::vector<u32>{49}));
    cmtDrainSpeech();
    pass();
    EXPECT_EQ(saidEvents(), (std::vector<u32>{49, 174}));
    const said::Said* intro = line(174);
    for (s32 b : {4, 86, 92, 93, 98, 154, 156, 167}) EXPECT_TRUE(said::has(*intro, b)) << b;
    for (s32 b : {94, 142, 143, 155, 157, 170}) EXPECT_FALSE(said::has(*intro, b)) << b;
    EXPECT_EQ(cmtLateSetFlag(), 1);
    EXPECT_EQ(cmtPlayStartState()->started, 1);
    EXPECT_FALSE(cmtTaskExists(7));
}

TEST_F(Kickoff, TheKickoffAfterAGoalSaysTheScoreSituation) {
    CmtGoalRecord* g = cmtGoalRecord();
    g->goalKickoff = 1;
    g->scorerTeam = 0;
    g->scorer = 5;
    g->scorerValues[0] = -1;   // no player of the match: not a substitute's goal (bit 116)
    start();
    post(12, 15);   // team 1 kicks off
    pass();
    EXPECT_EQ(saidEvents(), (std::vector<u32>{50}));
    EXPECT_EQ(g->goalKickoff, 0);
    EXPECT_EQ(log->kickoffTeam, 1);
    EXPECT_EQ(cmtLateSetFlag(), 1);
    EXPECT_EQ(cmtPlayStartState()->started, 1);
    EXPECT_FALSE(cmtTaskExists(7));
    // Side 0 scored and the aggregate is level (13): 8, 20, 69, 115, 130; period 0 (41), early (43, 76);
    // the user's side is the scorer (98, 95, 121); side 0's codes 13 (67, 68, 74, 389); nobody's stat 6 (58).
    EXPECT_EQ(line(50)->bits, (Bits{8, 20, 41, 43, 58, 67, 68, 69, 74, 76, 95, 98, 115, 121, 130, 389}));
}

TEST_F(Kickoff, PlayUnderWayWithoutAKickoffInstallsTheLateSet) {
    start();
    kick(5, 7, 4);
    pass();
    EXPECT_EQ(cmtLateSetFlag(), 0) << "the play-on flag is still clear";
    gwbGet()->run.countdownActive = 1;
    kick(5, 7, 4);
    pass();
    EXPECT_EQ(cmtLateSetFlag(), 1);
    EXPECT_FALSE(cmtTaskExists(7));
}

}  // namespace
