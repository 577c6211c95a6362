// The ending lines: rows whose conditions hold start their lines once, in
// table order; the closing row's group by kind; the stop of the ending.
#include "watchers_rig.h"

#include "commentary/ending_lines.h"
#include "commentary/presentation.h"
#include "commentary/context.h"
#include "commentary/scheduler.h"
#include "football/database.h"
#include "overlays/ending/ending_run.h"
#include "screens/setup/ending.h"
#include "screens/setup/setup_flow.h"

#include <gtest/gtest.h>

namespace {

// Condition put into a row to make it hold at once, whatever the match state.
int yes(CommentaryTask*) { return 1; }

// Every test starts with an ending task that has been created and set up but not yet run by the
// scheduler. Tests then either call a step directly on `t`, or let `pass()` drive it and read back
// the events said.
class EndingLines : public wrig::Watchers {
protected:
    // The row table is global and the tests overwrite its conditions and used marks, so a copy is
    // taken before the ending starts and put back in TearDown; otherwise a forced condition would
    // leak into the next test.
    EndingRow saved[kCmtEndingRows];
    CommentaryTask* t = nullptr;
    void SetUp() override {
        Watchers::SetUp();
        std::copy(cmtEndingRowTable(), cmtEndingRowTable() + kCmtEndingRows, saved);
        void* block[8] = {nullptr, cmiGet()};
        cmtEndingStart(block, 1);
        t = cmtTaskFind(kCmtEndingTask);
        ASSERT_NE(t, nullptr);
        cmtEndingSetUp(t);
    }
    void TearDown() override {
        std::copy(saved, saved + kCmtEndingRows, cmtEndingRowTable());
        cmtPresentationState()->endingFlag = 0;
        Watchers::TearDown();
    }
    // Event numbers in the order said, with zero entries dropped so the expected lists hold only
    // numbered events.
    static std::vector<u32> said() {
        std::vector<u32> out;
        for (u32 e : events())
            if (e != 0) out.push_back(e);
        return out;
    }
};

TEST_F(EndingLines, TwoRowsInOnePassStartInTableOrderAndOnce) {
    // Row 3 is set before row 1, so the order 107, 109 can only come from the table and not from
    // the order of these assignments.
    cmtEndingRowTable()[3].condition = yes;
    cmtEndingRowTable()[1].condition = yes;
    cmtEndingRun(t);
    EXPECT_EQ(cmtEndingRowTable()[1].used, 1u);
    EXPECT_EQ(cmtEndingRowTable()[3].used, 1u);
    pass();
    EXPECT_EQ(said(), (std::vector<u32>{107, 109}));
    // the ending is not running: the task is gone with its rows used
    EXPECT_FALSE(cmtTaskExists(kCmtEndingTask));
}

// The award scene's own answers: its moments start the rows one after
// another in table order, the visitors' cup adding row 8, which silences the
// closing row; the scene's ask ends the task with the closing word.
TEST_F(EndingLines, TheAwardSceneFiresItsRowsInTableOrder) {
    struct Case {
        int side;
        std::vector<u32> want;
        u8 subject;
    } cases[] = {{0, {107, 108, 109, 110, 111, 112, 113, 145, 142, 1}, 0},
                 {1, {107, 108, 109, 110, 111, 112, 113, 114, 145, 1}, 1}};
    mstSetup()->teamId[0] = 3;
    mstSetup()->teamId[1] = 9;
    cmiGet()->teamId[0] = u16(dbBaseTeamId(3));
    cmiGet()->teamId[1] = u16(dbBaseTeamId(9));
    for (const Case& c : cases) {
        said::gSaid.clear();
        mstEndingFocusSet(5, c.side);
        mstEndingPhaseSet(8);
        // The first side reuses the task from SetUp. Its loop runs until that task is gone, so the
        // second side has to start a new one.
        if (!cmtTaskExists(kCmtEndingTask)) {
            void* block[8] = {nullptr, cmiGet()};
            cmtEndingStart(block, 1);
        }
        t = cmtTaskFind(kCmtEndingTask);
        ASSERT_NE(t, nullptr);
        // Kept or new, the task enters at the wait step, so both sides begin alike.
        cmtTaskSetNext(t, cmtEndingWait, nullptr);
        cmtPresentationState()->endingFlag = 1;
        u32 frame = 0;
        // The bound on the frame stops the loop even if the task never ends. The count is raised
        // once more after the last pass: a task that ends in the pass at kAsk leaves frame at kAsk
        // + 1, and the checks below also accept kAsk + 2.
        for (; frame <= ndo::kLast && cmtTaskExists(kCmtEndingTask); ++frame) {
            ndoSceneSeek(frame);
            pass();
        }
        EXPECT_GT(frame, ndo::kAsk) << c.side;
        EXPECT_LT(frame, ndo::kAsk + 3) << c.side;
        EXPECT_EQ(said(), c.want) << c.side;
        EXPECT_EQ(cmtGetContext()->subjectSide, c.subject) << c.side;
        // event 107 names the winners' side
        const said::Said* s107 = last(107);
        ASSERT_NE(s107, nullptr);
        EXPECT_EQ(said::has(*s107, 1), c.side == 0);
        EXPECT_EQ(said::has(*s107, 2), c.side == 1);
        EXPECT_EQ(cmtEndingRowTable()[9].used, 0u);
        EXPECT_TRUE(cmtTaskExists(kCmtEndingDoneTask));
    }
    ndoReset();
    mstEndingPhaseSet(0);
}

TEST_F(EndingLines, TheClosingRowByKindAndAfterRowEight) {
    // Kind 1 says 142 alone and kind 2 adds 54, 123 and 125. The third case repeats kind 2 with
    // row 8 used, so the silence is due to the row and not the kind.
    struct Row {
        s32 kind;
        bool row8;
        std::vector<u32> want;
    } rows[] = {{1, false, {142}}, {2, false, {142, 54, 123, 125}}, {2, true, {}}};
    for (const Row& r : rows) {
        said::gSaid.clear();
        cmtEndingRowTable()[8].used = r.row8;
        CommentaryTask* c = cmtTaskCreate(0x80000049, cmtEndingSay142, 3, nullptr);
        ASSERT_NE(c, nullptr);
        cmtTaskCopyData(c, t);
        // Written after the copy, so that the ending task's data cannot replace the kind under
        // test.
        c->params[0] = r.kind;
        cmtEndingSay142(c);
        EXPECT_EQ(said(), r.want) << r.kind << " " << r.row8;
    }
    cmiGet()->competition = 13;
    // Row 8 is cleared again so that the silence checked here comes from competition 13 and not
    // from the case above.
    cmtEndingRowTable()[8].used = 0;
    said::gSaid.clear();
    CommentaryTask* c = cmtTaskCreate(0x80000049, cmtEndingSay142, 3, nullptr);
    cmtTaskCopyData(c, t);
    cmtEndingSay142(c);
    EXPECT_TRUE(said().empty());
}

TEST_F(EndingLines, AnEndingThatStopsClearsTheFlagAndTheCloser) {
    cmtPresentationState()->endingFlag = 1;
    // a closer that would wait for ever
    ASSERT_NE(cmtTaskCreate(kCmtEndingDoneTask, [](CommentaryTask*) { return 0; }, 3, nullptr), nullptr);
    // Called directly, the step clears the flag at once; the two tasks are checked only after a
    // pass.
    cmtEndingRun(t);
    EXPECT_EQ(cmtPresentationState()->endingFlag, 0);
    pass();
    EXPECT_FALSE(cmtTaskExists(kCmtEndingDoneTask));
    EXPECT_FALSE(cmtTaskExists(kCmtEndingTask));
}

TEST_F(EndingLines, TheCrowdLineNamesTheCompetition) {
    // Bits that must be set and bits that must not. Competitions 32 and 33 are told apart by 18
    // and 19, so each lists the other's bit as off.
    struct Row {
        s32 competition;
        std::vector<s32> on, off;
    } rows[] = {{20, {5, 16}, {4, 18, 19}}, {32, {18}, {16, 19}}, {33, {19}, {18}}, {38, {21, 12}, {16}}};
    for (const Row& r : rows) {
        said::gSaid.clear();
        cmiGet()->competition = r.competition;
        CommentaryTask* c = cmtTaskCreate(0x80000038, cmtEndingSay110, 3, nullptr);
        ASSERT_NE(c, nullptr);
        cmtTaskCopyData(c, t);
        cmtEndingSay110(c);
        const said::Said* s = last(110);
        ASSERT_NE(s, nullptr);
        for (s32 b : r.on) EXPECT_TRUE(said::has(*s, b)) << r.competition << " bit " << b;
        for (s32 b : r.off) EXPECT_FALSE(said::has(*s, b)) << r.competition << " bit " << b;
    }
}

}  // namespace
