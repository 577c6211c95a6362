/*
 * Checks the watch that remarks on a player's run upfield, from its parts to the whole. The
 * forward test is called directly on a hand-set record, the window task runs alone until it ends,
 * and the last test moves an actor pass by pass until a remark reaches the trace. The scheduler
 * must be initialised before a task is created or the watch started.
 */
#include "cmt_rig.h"
#include "said_trace.h"

#include "commentary/records.h"
#include "commentary/run_watch.h"
#include "commentary/watchers_entries.h"
#include "match/match_actors.h"
#include "runtime/game_work.h"

namespace {

class RunWatch : public ::testing::Test {
protected:
    crig::Rig rig;
    // The scheduler works on this array, so TearDown shuts it down while the fixture still exists.
    CommentaryTask pool[kCmtPoolSize];
    CommentaryEventLog log{};
    void SetUp() override {
        cmtTaskInit(pool, kCmtPoolSize);
        cmtEventLogReset(&log, 1);
        cmtClearSituations();
        cmtRunWatchReset(1);
        said::gSaid.clear();
        cmtSetSayTrace(said::trace);
    }
    void TearDown() override {
        cmtSetSayTrace(nullptr);
        gwbGet()->run = MatchRunState{};
        cmtTaskShutdown();
    }
};

TEST_F(RunWatch, TheForwardTest) {
    // With the rear point at 400, x 3000 is 2600 forward and passes, x 2000 is 1600 and fails.
    // Heading 59393 is -6143 in 16 bits, just inside the limit that 6144 misses.
    struct Case { f32 x, z, highZ, lowZ; u16 heading; u8 answer; int result; s32 kind; u8 turn; } cases[] = {
        {3000, 0, 0, 0, 0, 1, 1, 0, 0},          // an answer: at once
        {7000, 0, 0, 0, 0, 1, 0, 0, 0},          // beyond |x| 6169
        {3000, 0, 0, 0, 0, 0, 1, 2, 0},          // 2600 past the rear point
        {3000, 0, 0, 0, 6144, 0, 0, 0, 0},       // facing sideways
        {3000, 0, 0, 0, 59393, 0, 1, 2, 0},
        {3000, -2600, 0, -2600, 16000, 0, 1, 0, 1},   // turned after drifting across
        {2000, 0, 0, 0, 0, 0, 0, 0, 0},          // only 1600 forward
    };
    for (const Case& c : cases) {
        CmtRunWatch* r = cmtRunWatch();
        // The reset comes before the fields are set, so no kind or turn flag carries over from the
        // previous row.
        cmtRunWatchReset(1);
        r->rearX = r->backX = 400;
        r->highZ = c.highZ;
        r->lowZ = c.lowZ;
        r->answerFound = c.answer;
        EXPECT_EQ(cmtRunForwardTest(r, c.heading, c.x, c.z), c.result) << c.x << " " << c.heading;
        EXPECT_EQ(r->runKind, c.kind) << c.x << " " << c.heading;
        EXPECT_EQ(r->turnFlag, c.turn) << c.x << " " << c.heading;
    }
}

TEST_F(RunWatch, TheWindowEndsAfterThreeSeconds) {
    CmtRunWatch* r = cmtRunWatch();
    r->windowCount = 0;
    CommentaryTask* w = cmtTaskCreate(62, cmtRunWindowTask, 8, nullptr);
    w->data[0] = r;
    s32 passes = 0;
    // The cap of 200 ends the loop even if the task never does.
    while (cmtTaskExists(62) && passes < 200) {
        cmtTaskRun();
        ++passes;
    }
    EXPECT_EQ(passes, 91);   // 30 logic frames a second
    EXPECT_EQ(r->windowCount, 240);
    EXPECT_EQ(cmtRunWindowCount(), 240);
}

TEST_F(RunWatch, ARunUpfieldIsSaidOnceThenThePauseWaits) {
    for (u32 a = 1; a < 23; ++a) {
        mchActor(a)->team = a <= 11 ? 0 : 1;
        mchActor(a)->sideFactor = a <= 11 ? 1 : -1;
        mchActor(a)->pos[0] = a <= 11 ? -9000.0f : 12000.0f;   // nobody ahead
    }
    gwbGet()->run.markedActor = 5;
    gwbGet()->run.countdownActive = 1;
    void* block[8] = {nullptr, &log};
    cmtRunWatchStart(block);
    mchActor(5)->pos[0] = -2000.0f;
    cmtTaskRun();   // idle: the run begins here
    // At 200 a pass the runner reaches x 0 after ten steps and would stand at 4000 after thirty.
    for (int i = 0; i < 30 && said::gSaid.empty(); ++i) {
        mchActor(5)->pos[0] += 200.0f;
        cmtTaskRun();
    }
    ASSERT_EQ(said::events(), (std::vector<u32>{21}));
    EXPECT_TRUE(said::has(said::gSaid[0], 0));   // from his own half into the other
}

}  // namespace
