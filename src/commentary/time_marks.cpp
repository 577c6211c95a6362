// The time-mark watcher: the time line at set minutes while play runs in
// midfield, and the line about the count the engine announces near the end
// of a half.
#include "commentary/time_marks.h"

#include "commentary/attempts.h"
#include "commentary/engine.h"
#include "commentary/line_set.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/summary_record.h"
#include "overlays/game/game_answers.h"
#include "runtime/game_work.h"

#include <cmath>

namespace {

const u32 kTag = 0x544D524B;
constexpr u32 kLineTask = 0x8000005d, kCountTask = 0x80000042;
constexpr f32 kMidfield = 3840.0f;

// Said is set by the line and cleared when the watch is re-armed. Blocked outlasts that and goes
// only through cmtTimeMarkUnblock. Pending covers the count task from its creation to the end of
// its wait step.
u8 gTimeMarkSaid = 0, gTimeMarkBlocked = 0, gCountLinePending = 0;

bool language5() { return cmtLanguageIs(1, {5, 19}) != 0; }
u8 endOfHalf() { return gwbGet()->run.addedAnnounced; }
s32 setupT() { return cmtSummarySetupT(); }
s32 announced() { return cmqForwardOverlayF(0, 0); }

// Puts a resting task back on the watch step at its slower period and lets the time line be tried
// again.
void watch(CommentaryTask* t) {
    cmtTaskSetNext(t, cmtTimeMarkWatch, &kTag);
    cmtTaskSetPeriod(t, 5);
    gTimeMarkSaid = 0;
}

}  // namespace

u8 cmtTimeMarkSaid() { return gTimeMarkSaid; }
u8 cmtTimeMarkBlocked() { return gTimeMarkBlocked; }
void cmtTimeMarkUnblock() { gTimeMarkBlocked = 0; }

void cmtTimeMarkInit(void* const* block) {
    CommentaryTask* t = cmtTaskCreate(39, cmtTimeMarkWatch, 3, &kTag);
    if (!t) return;
    cmtTaskLoadData(t, block);
    cmtTaskSetPeriod(t, 5);
}

// Each gate answers 0 and leaves the task on this step, so the same checks run again on a later
// pass. The minute does not gate the time line here: its bits go into the line's set, and cmtSay's
// answer decides whether the mark counts as said.
int cmtTimeMarkWatch(CommentaryTask* t) {
    if (!cmqIsPlayRunning() || cmqGetNetworkPause() || cmqGetPeriod() >= 2 || !cmqIsPauseEnabled()) return 0;
    f32 ball[3] = {0, 0, 0};
    cmqGetBallPos(ball);
    if (std::fabs(ball[0]) > kMidfield || cmtIsBusy()) return 0;
    // Folding by 45 lets one list serve both halves: minutes 60, 73, 75 and 85 become 15, 28, 30
    // and 40.
    const u32 m = cmqGetMatchMinute() % 45;
    if (!cmtInList(s32(m), {15, 28, 30, 40}) && cmqGetCountdown()) {
        if (!gmoCountdownCue() || gCountLinePending) return 0;
        // Set before the task is created, so later passes cannot start a second count line while
        // this one is alive.
        gCountLinePending = 1;
        cmtTaskCreate(kCountTask, cmtCountLine, 17, &kTag);
    }
    if (gTimeMarkSaid) {
        cmtTaskSetNext(t, cmtTimeMarkRest, &kTag);
        cmtTaskSetPeriod(t, 1);
        return 0;
    }
    if (gTimeMarkBlocked) return 0;
    if (CommentaryTask* l = cmtTaskCreate(kLineTask, cmtTimeMarkLine, 17, &kTag)) {
        // The flag is taken now and travels with the line task, while the line reads the live
        // value again when it decides on blocking.
        l->params[0] = endOfHalf();
        cmtTaskCopyData(l, t);
    }
    return 1;
}

// Waits until the spoken mark is past before watching again: a line said at 15 is re-armed at 19,
// or at 64 in the second half, since 64 % 45 = 19. The second test can re-arm sooner, but not
// during the countdown.
int cmtTimeMarkRest(CommentaryTask* t) {
    const u32 m = cmqGetMatchMinute() % 45;
    if (cmtInList(s32(m), {19, 32, 34, 43})) watch(t);
    else if (!cmqGetCountdown() && cmtGetSituation(2) && cmqIsPauseEnabled()) watch(t);
    return 0;
}

int cmtTimeMarkLine(CommentaryTask* t) {
    const CommentaryMatchInfo* info = static_cast<const CommentaryMatchInfo*>(t->data[0]);
    const LeadTracker* z = static_cast<const LeadTracker*>(t->data[1]);
    u8 u = 0;
    cmtUserSide(&u, 0, 0);
    // Without a lead tracker the code falls back to 13, which sets bit 67 below.
    const s32 S = z ? cmtLeadScoreCode(z, u) : 13;
    const bool notFirstLeg = !info || cmiIsNotTieFirstLeg(info);
    const bool h = z && cmtLeadAggCode(z, u) >= 15 && notFirstLeg;
    const bool D = z && cmtLeadBothGoalless(z);
    const u32 minute = cmqGetMatchMinute(), period = cmqGetPeriod();
    const s32 r = info ? cmiRoundNameCode(info) : 0, n = announced();
    const bool final = info && cmiIsFinal(info);
    const bool A = t->params[0] && (setupT() > 5 || n > 1);
    CmtSet<68> s;
    s.bit(0, period == 0);
    const u32 first[4] = {15, 28, 30, 40}, second[4] = {60, 73, 75, 85};
    // Here the minute is not folded, so each half has its own bits: minute 28 sets bit 2 and
    // minute 73 sets bit 7.
    for (u32 i = 0; i < 4; ++i) {
        s.bit(s32(1 + i), minute == first[i]);
        s.bit(s32(6 + i), minute == second[i]);
    }
    s.bit(5, period == 1);
    s.bit(10, h);
    s.bit(13, r == 3);
    s.bit(14, r == 4);
    s.bit(15, r == 5);
    s.bit(16, final);
    s.bit(11, (r >= 3 && r <= 5) || final);
    s.bit(18, A);
    s.bit(22, r == 4 && h);
    s.bit(23, r == 5 && h);
    s.bit(24, h && final);
    // Reads back bits 22 to 24, so it has to stay after the lines that set them.
    const bool b21 = s.has(22) || s.has(23) || s.has(24);
    s.bit(21, b21);
    s.bit(20, b21);
    s.bit(19, period == 1 && b21);
    s.bit(25, period == 1 && D);
    s.bit(26, language5() && A);
    s.bit(27, n > 0 && cmtEventFlagA());
    s.bit(31, n == 1 && setupT() > 5);
    for (s32 k = 2; k <= 9; ++k) s.bit(30 + k, n == k);
    s.bit(50, n < 3);
    s.bit(51, period == 0);
    s.bit(52, period == 1);
    s.bit(54, n == 0 && period == 1);
    // The count fills several groups at once: n = 4 sets bit 34 above, bit 58 here and bit 61
    // below.
    for (s32 k = 1; k <= 5; ++k) s.bit(54 + k, n == k);
    s.bit(60, n > 0);
    s.bit(61, n == 4 || n == 5);
    s.bit(62, D);
    s.bit(63, S == 16 || S == 10);
    s.bit(64, notFirstLeg);
    s.bit(65, D);
    s.bit(66, S == 16 || S == 10);
    s.bit(67, S == 13);
    // Any answer but 1 leaves the mark unsaid, so the watcher may create the line again.
    gTimeMarkSaid = u8(cmtSay(46, &s.set, 1) == 1);
    // Blocks whether or not the line was spoken.
    if (endOfHalf()) gTimeMarkBlocked = 1;
    cmtTaskEnd(t);
    return 1;
}

// If the cue has gone or the commentary is busy, the line is dropped rather than delayed; the task
// goes on to the wait step either way.
int cmtCountLine(CommentaryTask* t) {
    if (gmoCountdownCue() && !cmtIsBusy()) {
        const s32 n = announced();
        CmtSet<11> s;
        s.bit(0, !language5());
        for (s32 k = 0; k <= 3; ++k) s.bit(1 + k, n == k);
        s.bit(7, n == 4);
        s.bit(8, n == 5);
        s.bit(9, n > 5);
        cmtSay(126, &s.set, 1);
    }
    cmtTaskSetNext(t, cmtCountLineWait, &kTag);
    return 1;
}

// Pending is released only once the cue is over and nothing is being said. Clearing it earlier
// would let the watcher start another count line for the same cue.
int cmtCountLineWait(CommentaryTask* t) {
    if (gmoCountdownCue() || cmtIsBusy()) return 0;
    gCountLinePending = 0;
    cmtTaskEnd(t);
    return 1;
}
