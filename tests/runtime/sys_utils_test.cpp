/*
 * Exercises the job queue, the play clock, the network session words, byte swaps, the power query,
 * the counterpart codes and debug printing. The fixture boots a console with a 1 MB heap, and
 * queued jobs take their nodes from heap 1. Jobs are plain functions without arguments, so they
 * report through the globals gCalls and gBSteps, which SetUp clears. Tests that change the clock
 * or the power answer put it back themselves.
 */
#include "console/log.h"
#include "console/power.h"
#include "console/rtc.h"
#include "runtime/heap.h"
#include "runtime/sys_utils.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr u32 kHeapBase = 0x08A00000;

std::vector<std::string> gCalls;
int gBSteps = 0;
int jobA() {
    gCalls.push_back("A");
    return 1;
}
// Returns zero, meaning unfinished, on the first two calls and nonzero from the third on.
int jobB() {
    gCalls.push_back("B");
    return ++gBSteps >= 3;
}

struct SysUtils : ::testing::Test {
    void SetUp() override {
        rig::bootConsole(kHeapBase, kHeapBase + 0x100000);
        jobResetForTest();
        gCalls.clear();
        gBSteps = 0;
    }
    // The queue is reset while the heap holding its nodes still exists.
    void TearDown() override {
        jobResetForTest();
        rig::haltConsole();
    }
};

TEST_F(SysUtils, JobsRunNewestFirstOneUnfinishedAtATime) {
    u32 a = jobAdd(jobA), b = jobAdd(jobB);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    // B is newest: A waits behind it while B is unfinished.
    EXPECT_EQ(jobRun(), 2);
    EXPECT_EQ(jobRun(), 2);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"B", "B"}));
    EXPECT_EQ(jobCancel(b), 0);  // running
    EXPECT_EQ(jobRun(), 3);      // B finishes, then A
    EXPECT_EQ(gCalls, (std::vector<std::string>{"B", "B", "B", "A"}));
    EXPECT_EQ(jobCount(), 0);
    EXPECT_EQ(memGetLiveCount(1), 0);

    u32 c = jobAdd(jobA);
    EXPECT_EQ(jobCancel(c), 1);  // queued
    EXPECT_EQ(jobCancel(c), 0);
    EXPECT_EQ(jobAdd(nullptr) > 0, true);
    EXPECT_EQ(jobRun(), 3);  // an empty job just leaves
}

TEST_F(SysUtils, JobIdsWrapToOneAndAFailedNodeGivesNoId) {
    // The argument is the last id handed out. After 0x7fffffff the count goes to 1, skipping 0,
    // which jobAdd returns on failure.
    jobResetForTest(0x7ffffffe);
    EXPECT_EQ(jobAdd(jobA), 0x7fffffffu);
    EXPECT_EQ(jobAdd(jobA), 1u);
    EXPECT_EQ(jobAdd(jobA), 2u);
    jobRun();
    jobResetForTest(3);
    // Fill heap 1 so that no node can be had.
    std::vector<void*> blocks;
    while (void* p = memAlloc(1, 4096)) blocks.push_back(p);
    while (void* p = memAlloc(1, 16)) blocks.push_back(p);
    logCapture(true);
    EXPECT_EQ(jobAdd(jobA), 0u);
    EXPECT_EQ(jobCount(), 0);
    EXPECT_EQ(jobRun(), 3);
    logCapture(false);
    for (void* p : blocks) memFree(p);
    // The failed add used up no id: the count was reset to 3, so the next one is 4.
    EXPECT_EQ(jobAdd(jobA), 4u);
    jobRun();
}

TEST_F(SysUtils, PlayClockCapsAndIgnoresAClockSetBack) {
    // Kept so the shared clock can be restored at the end.
    const ScePspDateTime start = rtc::fixedStart();
    const ScePspDateTime t0{2010, 5, 1, 12, 0, 0, 0};
    rtc::setFixedStart(t0);
    rtcSetPlaySeconds(1079990);
    rtcStampClock();
    rtc::setFixedStart(ScePspDateTime{2010, 5, 1, 12, 0, 20, 0});
    // 1079990 + 20 seconds goes past the limit, so the total stops there and a later reading adds
    // nothing.
    EXPECT_EQ(rtcGetPlaySeconds(), kPlaySecondsMax);
    rtc::setFixedStart(ScePspDateTime{2010, 5, 1, 13, 0, 0, 0});
    EXPECT_EQ(rtcGetPlaySeconds(), kPlaySecondsMax);

    rtcSetPlaySeconds(100);
    rtc::setFixedStart(t0);
    rtcStampClock();
    rtc::setFixedStart(ScePspDateTime{2010, 5, 1, 12, 1, 5, 999999});
    // 100 plus 1 minute 5 seconds; the 999999 microseconds do not round up.
    EXPECT_EQ(rtcGetPlaySeconds(), 165u);
    // Set back a day: nothing is added, and time counts on from the new stamp.
    rtc::setFixedStart(ScePspDateTime{2010, 4, 30, 12, 0, 0, 0});
    rtcAccumulatePlayTime();
    EXPECT_EQ(rtcGetPlaySeconds(), 165u);
    rtc::setFixedStart(ScePspDateTime{2010, 4, 30, 12, 0, 10, 0});
    EXPECT_EQ(rtcGetPlaySeconds(), 175u);
    rtc::setFixedStart(start);
}

TEST_F(SysUtils, SessionWordsSwapsPowerAndCounterparts) {
    // Outside a session the mode still reads 0 after being set.
    sysSetNetFrameMode(1);
    EXPECT_EQ(sysGetNetFrameMode(), 0);
    sysNetSessionBegin(1, 7);
    EXPECT_EQ(sysGetNetFrameMode(), 1);
    EXPECT_EQ(sysGetNetWordB(), 7);
    EXPECT_EQ(sysGetNetWordC(), 7);
    sysSetNetWordB(9);
    EXPECT_EQ(sysGetNetWordB(), 9);
    sysNetSessionEnd();
    EXPECT_EQ(sysGetNetFrameMode(), 0);
    EXPECT_EQ(sysIsNetSession(), 0);

    // The 16-bit swaps use only the low half, 0x3344.
    EXPECT_EQ(sysSwap16(0x11223344u), 0x4433u);
    EXPECT_EQ(sysSwap16b(0x11223344u), 0x4433u);
    EXPECT_EQ(sysSwap32(0x11223344u), 0x44332211u);

    EXPECT_EQ(sysPowerQuery(), 1);
    power::setFullDrawAnswer(5);
    EXPECT_EQ(sysPowerQuery(), 0);
    power::setFullDrawAnswer(1);

    // Codes 17 to 40 appear here with entries, and 255 fills unused places. 16 and 41 give nothing
    // but 255. Only the low byte of the code counts, so 0x100 + 19 matches 19.
    struct { u32 code; u8 want[6]; } cases[] = {
        {19, {19, 21, 17, 12, 12, 12}}, {17, {21, 19, 20, 14, 12, 13}}, {29, {9, 16, 6, 7, 3, 1}},
        {38, {3, 7, 1, 6, 2, 255}},      {40, {7, 3, 6, 1, 2, 255}},      {16, {255, 255, 255, 255, 255, 255}},
        {41, {255, 255, 255, 255, 255, 255}}, {0x100 + 19, {19, 21, 17, 12, 12, 12}},
    };
    for (auto& c : cases) {
        u8 out[6] = {};
        posCounterpartCodes(c.code, out);
        EXPECT_EQ(std::vector<u8>(out, out + 6), std::vector<u8>(c.want, c.want + 6)) << c.code;
    }
}

TEST_F(SysUtils, DebugOutputGoesToTheLogAndDataStaysText) {
    logCapture(true);
    logClearCaptured();
    // Its percent signs must come out as text, because the string is passed as an argument and not
    // as the format.
    const char* fromData = "50%s done %n";
    EXPECT_EQ(dbgPrintf("note %s %d", fromData, 3), 0);
    EXPECT_TRUE(logContains("note 50%s done %n 3"));
    logCapture(false);
}

}  // namespace
