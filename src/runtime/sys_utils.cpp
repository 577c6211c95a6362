/*
 * Gathers small services that mostly don't depend on each other: session words, a job list, the
 * play-time total, byte swaps, log output and a position-code table. Jobs live in a doubly linked
 * list that jobAdd extends at the tail and jobRun works through from that same end. Play time is
 * built from differences between clock stamps, so rtcStampClock should run before the time to be
 * counted begins.
 */
#include "runtime/sys_utils.h"

#include "console/log.h"
#include "console/power.h"
#include "console/rtc.h"
#include "runtime/heap.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

int gNetFrameMode = 0, gSession = 0, gWordB = 0, gWordC = 0;

JobNode* gJobHead = nullptr;
JobNode* gJobTail = nullptr;
s32 gJobId = 0;
constexpr HeapId kJobHeap = 1;

u32 gPlaySeconds = 0;
ScePspDateTime gStamp{};

// Whole seconds of a date-time; false for a record that is no date (no stamp yet).
bool wholeSeconds(const ScePspDateTime& t, u64* out) {
    u64 tick = 0;
    if (sceRtcGetTick(&t, &tick) < 0) return false;
    *out = tick / 1000000u;
    return true;
}

// Compares addresses without reading the node, so a pointer to a job already freed can be tested.
bool inList(const JobNode* node) {
    for (const JobNode* n = gJobHead; n; n = n->next)
        if (n == node) return true;
    return false;
}

struct Counterparts {
    u8 codes[6];
};
constexpr Counterparts kRows[] = {
    {{21, 19, 20, 14, 12, 13}},  // 17, 18
    {{19, 21, 17, 12, 12, 12}},  // 19
    {{17, 19, 18, 10, 12, 11}},  // 20, 21
    {{9, 16, 6, 7, 3, 1}},       // 22, 29
    {{8, 15, 2, 1, 3, 7}},       // 23, 30
    {{14, 12, 13, 7, 3, 6}},     // 24, 25
    {{12, 14, 10, 3, 7, 1}},     // 26
    {{10, 12, 11, 1, 3, 2}},     // 27, 28
    {{1, 3, 2, 7, 6, 255}},      // 31, 32, 36, 37
    {{3, 7, 1, 6, 2, 255}},      // 33, 38
    {{7, 3, 6, 1, 2, 255}},      // 34, 35, 39, 40
};
// Row of each code from 17 to 40.
constexpr u8 kRowOf[24] = {0, 0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 7, 3, 4, 8, 8, 9, 10, 10, 8, 8, 9, 10, 10};

}  // namespace

int sysIsNetSession() { return gSession; }
int sysNetSessionBegin(int flag, int value) {
    gSession = flag;
    // Both words start equal; sysSetNetWordB later changes just the first.
    gWordB = gWordC = value;
    return 0;
}
int sysNetSessionEnd() {
    gSession = gWordB = gWordC = 0;
    return 0;
}
void sysSetNetFrameMode(int value) { gNetFrameMode = value; }
// The mode is kept when a session ends, but reads as 0 outside one.
int sysGetNetFrameMode() { return gSession ? gNetFrameMode : 0; }
int sysSetNetWordB(int value) {
    gWordB = value;
    return 0;
}
int sysGetNetWordB() { return gWordB; }
int sysGetNetWordC() { return gWordC; }

u32 jobAdd(JobStepFn step) {
    auto* node = static_cast<JobNode*>(memCalloc(kJobHeap, 1, sizeof(JobNode)));
    if (!node) {
        logf("job: no node for a new job");
        return 0;
    }
    // Ids stay positive, because 0 is the failure result: after 0x7fffffff the next is 1.
    gJobId = (gJobId <= 0 || gJobId == 0x7fffffff) ? 1 : gJobId + 1;
    node->state = 1;
    node->id = u32(gJobId);
    node->step = step;
    node->prev = gJobTail;
    if (gJobTail) gJobTail->next = node;
    else gJobHead = node;
    gJobTail = node;
    return node->id;
}

int jobRun() {
    // The tail is read afresh each round, so a job added by a step runs before the older ones.
    while (JobNode* node = gJobTail) {
        if (node->step) {
            node->state = 2;
            // A step returning 0 isn't finished: its node stays listed, and a later jobRun calls
            // the step again. Any other value ends the job.
            if (node->step() == 0) return 2;
        }
        node->state = 3;
        jobRemove(node);
    }
    return 3;
}

int jobCancel(u32 id) {
    for (JobNode* n = gJobHead; n; n = n->next) {
        if (n->id != id) continue;
        // A job whose step has started and not finished can't be cancelled.
        if (n->state == 2) return 0;
        jobRemove(n);
        return 1;
    }
    return 0;
}

void jobRemove(JobNode* node) {
    if (!node || !inList(node)) return;
    if (node->prev) node->prev->next = node->next;
    else gJobHead = node->next;
    if (node->next) node->next->prev = node->prev;
    else gJobTail = node->prev;
    memFree(node);
}

int jobCount() {
    int k = 0;
    for (const JobNode* n = gJobHead; n; n = n->next) ++k;
    return k;
}

void jobResetForTest(s32 idCounter) {
    gJobHead = gJobTail = nullptr;
    gJobId = idCounter;
}

void rtcStampClock() { sceRtcGetCurrentClockLocalTime(&gStamp); }

void rtcAccumulatePlayTime() {
    // At the cap the clock is no longer read.
    if (gPlaySeconds >= kPlaySecondsMax) {
        gPlaySeconds = kPlaySecondsMax;
        return;
    }
    ScePspDateTime now{};
    sceRtcGetCurrentClockLocalTime(&now);
    u64 a = 0, b = 0;
    // A clock set back adds nothing rather than wrapping to the cap; so does a
    // missing stamp.
    const u64 elapsed = wholeSeconds(now, &a) && wholeSeconds(gStamp, &b) && a > b ? a - b : 0;
    // Both times are cut to whole seconds before subtracting, so frequent calls lose nothing: a
    // stamp at 10.9 s and a reading at 11.1 s count as 1.
    const u64 total = u64(gPlaySeconds) + elapsed;
    gPlaySeconds = total > kPlaySecondsMax - 1 ? kPlaySecondsMax : u32(total);
    gStamp = now;
}

u32 rtcGetPlaySeconds() {
    rtcAccumulatePlayTime();
    return gPlaySeconds;
}

// The stamp isn't renewed, so time since the last one is added to the new total at the next query.
void rtcSetPlaySeconds(u32 seconds) { gPlaySeconds = seconds; }

int sysPowerQuery() { return scePowerQueryFullDraw() == 1 ? 1 : 0; }

// Swaps the low two bytes and drops the rest: 0x1234 becomes 0x3412.
u32 sysSwap16(u32 x) { return ((x & 0xff) << 8) | ((x >> 8) & 0xff); }
u32 sysSwap16b(u32 x) { return sysSwap16(x); }
u32 sysSwap32(u32 x) { return (x << 24) | ((x & 0xff00) << 8) | ((x >> 8) & 0xff00) | (x >> 24); }

int dbgPrintf(const char* format, ...) {
    if (!format) return 0;
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // The finished text goes in as an argument, so a percent sign in it isn't read as a format.
    // Text beyond 511 characters is cut.
    logf("%s", text);
    return 0;
}

void posCounterpartCodes(u32 code, u8* out) {
    if (!out) return;
    // Only the low byte counts. Code 22 reads kRowOf[5], which is row 3: 9, 16, 6, 7, 3, 1.
    const u8 c = u8(code);
    if (c < 17 || c > 40) {
        std::memset(out, 255, 6);
        return;
    }
    std::memcpy(out, kRows[kRowOf[c - 17]].codes, 6);
}
