/*
 * Feeds hand-made log entries to the commentary's attempt watcher and checks which events it says
 * and with which condition bits. The fixture gives the watcher pointers to its own info, log, lead
 * and zone blocks; post puts an entry at the head of the log and runs the tasks for one pass, and
 * the say trace collects the lines in gSaid. An unflagged attempt gives event 16 at once, and the
 * next entry or a stoppage then leads to event 17. The zone, placement and decider functions are
 * also called directly, without going through a spoken line.
 */
#include "cmt_rig.h"
#include "said_trace.h"

#include "commentary/attempts.h"
#include "commentary/phrase_data.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/watchers_entries.h"
#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "runtime/game_work.h"

#include <algorithm>

namespace {

using crig::control;
using crig::Image;

using said::gSaid;
using said::Said;
using said::has;
using said::trace;

// A 64-byte log entry from its type word on.
struct Entry {
    // Zero-filled, so a field that a test does not set reads as 0.
    u8 b[kEventEntrySize] = {};
    Entry(u32 type, u8 actor, s32 kind = 0) {
        std::memcpy(b, &type, 4);
        b[4] = actor;
        std::memcpy(b + 32, &kind, 4);
    }
    Entry& at(f32 x, f32 z) {
        std::memcpy(b + 12, &x, 4);
        std::memcpy(b + 20, &z, 4);
        return *this;
    }
    // Writes one byte at any offset, also inside a wider field: set(32, 1) on an entry of kind 0
    // changes the low byte of the kind word on a little-endian host, making the kind 1.
    Entry& set(u32 off, u8 v) {
        b[off] = v;
        return *this;
    }
    Entry& angle(u16 a) {
        std::memcpy(b + 40, &a, 2);
        return *this;
    }
};

// Starts the watcher on fresh state for each test. The tasks work on members of this fixture, so
// TearDown shuts them down while those members still exist.
class Attempts : public ::testing::Test {
protected:
    crig::Rig rig;
    Image img;
    CommentaryTask pool[kCmtPoolSize];
    CommentaryEventLog log{};
    ZoneStats zone{};
    LeadTracker lead{};
    CommentaryMatchInfo info{};
    void SetUp() override {
        cmtTaskInit(pool, kCmtPoolSize);
        cmtGetContext()->phraseSet = 1;   // the set with trees for events 17 and 48
        cmtEventLogReset(&log, 1);
        cmtZoneStatsReset(&zone, 1);
        cmtLeadTrackerReset(&lead, 1, 0);
        cmtClearSituations();
        cmtAttemptReset(1);
        // Each tree sits in the phrase set chosen above, and its phrase number is 1000 plus the
        // event, so event 17 says 1017. Event 16 gets no tree here, yet the tests still expect it
        // in the trace.
        for (u32 ev : {1u, 17u, 48u}) Image::root(cmtEventTreeIndex(ev, 1), img.node(control(1, 2), {img.say(1000 + ev)}));
        // Actors 1 to 11 form team 0 and 12 to 22 team 1, both with slots 0 to 10, so actor 14 has
        // slot 2. Actor 0 falls into team 1 and its slot wraps to 255.
        for (u32 a = 0; a < 23; ++a) {
            MatchActor* m = mchActor(a);
            m->team = a >= 1 && a <= 11 ? 0 : 1;
            m->sideFactor = m->team == 0 ? 1 : -1;
            m->slot = u8(a >= 12 ? a - 12 : a - 1);
        }
        gSaid.clear();
        cmtSetSayTrace(trace);
        void* block[8] = {&info, &log, &lead, &zone};
        cmtAttemptWatchStart(block);
    }
    void TearDown() override {
        // The trace and the situations are global state; left set, they would carry over into the
        // next test.
        cmtSetSayTrace(nullptr);
        cmtClearSituations();
        cmtTaskShutdown();
    }
    static void place(u32 a, f32 x, f32 z) {
        mchActor(a)->pos[0] = x;
        mchActor(a)->pos[2] = z;
    }
    // The fill task's work: the entry becomes the log's newest, new for one pass.
    void post(const Entry& e) {
        // Shifts the entries down by one, dropping the oldest, so that index 0 is always the
        // newest. The regions overlap, which is why this is memmove and not memcpy.
        std::memmove(log.events[1], log.events[0], (kEventLogEntries - 1) * kEventEntrySize);
        std::memcpy(log.events[0], e.b, kEventEntrySize);
        log.isNew = 1;
        pass();
        log.isNew = 0;
    }
    void pass(u32 n = 1) {
        for (u32 i = 0; i < n; ++i) {
            // The active frame count is the clock of these tests and has to advance along with the
            // tasks, or waits measured in seconds would not run out.
            zone.activeFrames++;
            cmtTaskRun();
        }
    }
    static std::vector<u32> events() { return said::events(); }
};

TEST_F(Attempts, AnAttemptIsSaidThenItsOutcome) {
    place(5, 12000, 0);
    post(Entry(3, 5, 3).at(12000, 0));
    ASSERT_EQ(events(), (std::vector<u32>{16}));
    const Said& a = gSaid[0];
    for (s32 b : {0, 1, 12, 18, 20, 31}) EXPECT_TRUE(has(a, b)) << b;
    for (s32 b : {2, 15, 17, 19, 23, 32}) EXPECT_FALSE(has(a, b)) << b;
    EXPECT_EQ(cmtLastAttemptActor(), 5);
    EXPECT_EQ(cmtAttemptRecord()->zone, 1);
    // A saved shot on target is the reaction: event 1, then the outcome line.
    post(Entry(11, 12).set(32, 1).at(13000, 300));
    ASSERT_EQ(events(), (std::vector<u32>{16, 1, 17}));
    EXPECT_TRUE(has(gSaid[2], 8));   // on target
    EXPECT_TRUE(has(gSaid[2], 7));   // near the keeper, not going in
    EXPECT_FALSE(has(gSaid[2], 13));
    // The outcome waits for the stoppage; the tally line needs the shooter in the summary.
    cmtSetSituation(5, 1);
    pass(5);
    EXPECT_EQ(events().size(), 3u);
    EXPECT_FALSE(cmtTaskExists(50));
}

TEST_F(Attempts, ARepeatNeedsTheSameTeamWithinFiveSeconds) {
    place(5, 12000, 0);
    place(14, -12000, 0);
    post(Entry(3, 5, 3).at(12000, 0));
    // Uses up the wait for a reaction. Without it the next attempt would itself be taken as the
    // reaction and would get no event 16.
    post(Entry(2, 5));   // the reaction to the first
    // With the passes of the two posts around it, the second attempt comes four seconds and two
    // frames after the first, still inside the five.
    pass(cmtFrames(4));
    post(Entry(3, 5, 3).at(12000, 0));
    ASSERT_EQ(gSaid.back().event, 16u);
    EXPECT_TRUE(has(gSaid.back(), 2));
    post(Entry(2, 5));
    post(Entry(3, 14, 3).at(-12000, 0));   // the other team in between
    post(Entry(2, 14));
    // Only four passes after actor 5's previous attempt, so time cannot be what clears bit 2; the
    // other team's attempt in between does.
    post(Entry(3, 5, 3).at(12000, 0));
    ASSERT_EQ(gSaid.back().event, 16u);
    EXPECT_FALSE(has(gSaid.back(), 2));
}

TEST_F(Attempts, AnAttemptWhileWaitingIsTheReactionAndAFlaggedOneHasNoLine) {
    place(5, 12000, 0);
    // The flag bit suppresses event 16 but neither the record nor the wait for a reaction, which
    // is why the next attempt is swallowed.
    post(Entry(3, 5, 3).at(12000, 0).set(37, 0x10));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(cmtLastAttemptActor(), 5);   // recorded all the same
    place(6, 12000, 0);
    post(Entry(3, 6, 3).at(12000, 0));     // taken as the reaction
    EXPECT_EQ(cmtLastAttemptActor(), 5);
    EXPECT_EQ(events(), (std::vector<u32>{1, 17}));
}

TEST_F(Attempts, AStoppageCarriesThePlacementAndTheTallyWaitsForTheOutcome) {
    s16 one = 3;
    (void)one;
    place(5, 12000, 0);
    post(Entry(3, 5, 3).at(12000, 0));
    gwbGet()->run.runPoint[1] = -100.0f;   // low
    gwbGet()->run.runPoint[2] = 2500.0f;    // wide of the far bound
    // Here the stoppage, not a log entry, ends the wait. One pass later the outcome and tally
    // tasks both exist, with the placement already stored in the outcome's parameters as class 4
    // and side 3.
    cmtSetSituation(5, 1);
    pass();
    CommentaryTask* out = cmtTaskFind(0x80000003);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->params[0], 4);
    EXPECT_EQ(out->params[1], 3);
    CommentaryTask* tally = cmtTaskFind(0x80000024);
    ASSERT_NE(tally, nullptr);
    EXPECT_EQ(tally->params[3], 1);
    // This makes 25 passes since the stoppage, and the outcome is still unsaid; it must have come
    // after two more. The tally task stays alive meanwhile, so the order of the two lines holds.
    pass(24);
    EXPECT_EQ(events(), (std::vector<u32>{16}));
    EXPECT_TRUE(cmtTaskExists(0x80000024));   // still waiting behind the outcome line
    pass(2);
    ASSERT_GE(events().size(), 3u);
    EXPECT_EQ(gSaid[2].event, 17u);
    for (s32 b : {13, 31, 34}) EXPECT_TRUE(has(gSaid[2], b)) << b;
    EXPECT_FALSE(has(gSaid[2], 17));
}

TEST_F(Attempts, ZonesPlacementsAndResets) {
    // Rows sit on both sides of a limit where they can: at the same spot, angle 8192 still gives
    // zone 6 and 8193 gives zone 2. At x 12000, moving z from 0 to 2400 changes zone 1 to 6.
    struct Z { f32 x, z; u16 angle; s32 zone; } zones[] = {
        {12000, 0, 0, 1}, {12000, 2400, 0, 6}, {9000, 3000, 8192, 6}, {9000, 3000, 8193, 2}, {9000, 100, 0, 2},
        {5000, 0, 0, 4},
    };
    for (const Z& c : zones) {
        place(5, c.x, c.z);
        s32 out = 0;
        cmtAttemptZone(&out, Entry(3, 5).angle(c.angle).b);
        EXPECT_EQ(out, c.zone) << c.x << " " << c.z << " " << c.angle;
    }
    // The side changes between z 962 and 963, and the sign of z picks 3 or 4. The same point, y
    // -2000 and z 3000, is class 4 with side 0 in language 0 but class 3 with side 3 in language
    // 5.
    struct P { s32 lang; f32 y, z; s32 cls, side; } places[] = {
        {0, -100, 963, 2, 3}, {0, -100, -963, 2, 4}, {0, -100, 962, 2, 1}, {0, -2000, 3000, 4, 0},
        {5, -2000, 3000, 3, 3}, {0, -1000, 1500, 3, 0}, {0, -900, 0, 3, 1},
    };
    for (const P& c : places) {
        cmtGetContext()->language = c.lang;
        cmtAttemptReset(1);
        gwbGet()->run.runPoint[1] = c.y;
        gwbGet()->run.runPoint[2] = c.z;
        // Byte 4 is the actor, so the newest entry names actor 5 as the one whose attempt is
        // placed.
        log.events[0][4] = 5;
        s32 cls = 0, side = 0;
        cmtAttemptPlacement(cmtAttemptRecord(), &cls, &side, &log);
        EXPECT_EQ(cls, c.cls) << c.lang << " " << c.y << " " << c.z;
        EXPECT_EQ(side, c.side) << c.lang << " " << c.y << " " << c.z;
    }
    cmtGetContext()->language = 0;
    cmtAttemptReset(1);
    place(5, 12000, 0);
    post(Entry(3, 5, 3).at(12000, 0));
    const s32 timeB = cmtAttemptRecord()->attemptTimeB[0][0];
    // Reset 4 is partial: it clears the A times to kNoMark but keeps the B times, the shooter and
    // the last attempt's entry. Reset 2 below also forgets the shooter, leaving 255 for no actor.
    cmtAttemptReset(4);
    EXPECT_EQ(cmtAttemptRecord()->attemptTimeB[0][0], timeB);
    EXPECT_EQ(cmtAttemptRecord()->shooter, 5);
    EXPECT_EQ(cmtLastAttempt()[4], 5);
    EXPECT_EQ(cmtAttemptRecord()->attemptTimeA[0][0], kNoMark);
    cmtAttemptReset(2);
    EXPECT_EQ(cmtAttemptRecord()->shooter, 255);
    EXPECT_EQ(cmtLastAttemptActor(), 255);
}

TEST_F(Attempts, TheLateDecider) {
    EXPECT_EQ(cmtLateDecider(0, 13, 0, 0), 0);   // minute 0
    EXPECT_EQ(cmtLateDecider(15, 16, 0, 0), 0);
    EXPECT_EQ(cmtLateDecider(0, 12, 0, 0), 0);
}

}  // namespace
