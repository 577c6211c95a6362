/*
 * Checks what one call of sysFrame runs and in which order. Two probes, one installed as the flow
 * step and one added as a task, write their names into gOrder, which is emptied once start-up is
 * over, so each test reads only its own frames. A test changes one condition, such as suspension
 * or the no-frame flag, and compares the recorded order, while the end-frame count and the voice
 * clock show whether the frame's fixed parts still ran.
 */
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/display_frame.h"
#include "match/match_host.h"
#include "program/frame.h"
#include "runtime/settings.h"
#include "program/startup.h"
#include "runtime/task.h"
#include "sound/voice_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gOrder;

void probeFlow() { gOrder.push_back("flow"); }
void probeTask() { gOrder.push_back("tasks"); }

// A started program, one frame at a time.
struct FrameLoop : ::testing::Test {
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        sysStartupResetForTest();
        sysSettingsResetForTest();
        sysStartup();
        sysSetFlowStep(probeFlow);
        tskAdd(probeTask, 30);
        gOrder.clear();
    }
    void TearDown() override {
        sysSetFlowStep(nullptr);
        mchSetDrawAfterUpdate(0);
        sysShutdown();
        kernel::halt();
    }
};

TEST_F(FrameLoop, FlowRunsBeforeTasksUnlessDrawnAfterUpdate) {
    sysFrame();
    EXPECT_EQ(gOrder, (std::vector<std::string>{"flow", "tasks"}));
    gOrder.clear();
    mchSetDrawAfterUpdate(1);
    u32 ends = gfxEndFrameCount();
    sysFrame();
    EXPECT_EQ(gOrder, (std::vector<std::string>{"tasks", "flow"}));
    EXPECT_EQ(gfxEndFrameCount(), ends + 1);
}

TEST_F(FrameLoop, CounterWrapsAfterSeventyNine) {
    sysFrameCounterSet(78);
    sysFrame();
    EXPECT_EQ(sysFrameCounter(), 79u);
    sysFrame();
    EXPECT_EQ(sysFrameCounter(), 0u);
    // This counter does not share the wrap: it goes up by one on the frame after the other has
    // gone from 79 back to 0.
    u32 refresh = sysBlock().frameCounter;
    sysFrame();
    EXPECT_EQ(sysBlock().frameCounter, refresh + 1);
    EXPECT_EQ(sysBlock().screenWidth, 480);
    EXPECT_EQ(sysBlock().screenHeight, 272);
}

TEST_F(FrameLoop, SuspendedSkipsFlowButNotBeginAndEnd) {
    sysPowerEvent(SYS_POWER_SUSPENDING);
    ASSERT_EQ(sysIsSuspended(), 1);
    u32 voice = vcqClock(), ends = gfxEndFrameCount();
    sysFrame();
    EXPECT_TRUE(gOrder.empty());              // no flow, and no task pass without the display list
    EXPECT_EQ(vcqClock(), voice + 1);
    EXPECT_EQ(gfxEndFrameCount(), ends + 1);
    // Lent to a system utility: the flow step and, on the fallback lists, the task pass run while suspended.
    gfxVolatileAcquire();
    gfxVolatileRelease(1);
    sysFrame();
    EXPECT_EQ(gOrder, (std::vector<std::string>{"flow", "tasks"}));
    sysPowerEvent(SYS_POWER_RESUME_COMPLETE);
    // Without this the two names of the lent frame would still stand before the new ones.
    gOrder.clear();
    sysFrame();
    EXPECT_EQ(gOrder, (std::vector<std::string>{"flow", "tasks"}));
}

TEST_F(FrameLoop, NoFrameFlagSkipsFlow) {
    sysBlock().noFrame = 1;
    sysFrame();
    EXPECT_EQ(gOrder, (std::vector<std::string>{"tasks"}));
    // The fixture does not touch this flag, so it is put back here; the check above is an EXPECT,
    // so this line is reached even when it fails.
    sysBlock().noFrame = 0;
}

}  // namespace
