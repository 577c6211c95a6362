/*
 * Follows the ball carrier's run and decides when a line about it is due. One lasting task moves
 * through idle, step, pause and stop by naming its next callback, and the step creates short tasks
 * that turn the findings into conditions and ask for the line. All of them share the one record R,
 * reached through data slots copied from the creating task. The line task reports back through
 * lineSaid and lineCount, and a nonzero lineCount makes the next start continue the same run.
 */
#include "commentary/run_watch.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/lifecycle.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"

#include <cmath>
#include <cstring>

namespace {

const u32 kTag = 117;
CmtRunWatch R{};

CmtRunWatch* recOf(const CommentaryTask* t) { return static_cast<CmtRunWatch*>(t->data[0]); }
const CommentaryEventLog* logOf(const CommentaryTask* t) { return static_cast<const CommentaryEventLog*>(t->data[2]); }

void scaled(u32 a, f32* x, f32* z) {
    f32 px = 0, pz = 0;
    cmqGetActorPitchXZ(&px, &pz, a);
    *x = cmqScaleBySide(a, 1, px);
    *z = cmqScaleBySide(a, 1, pz);
}

bool onFlank(f32 x, f32 z) { return cmtOnPitch(x, z) && std::fabs(z) >= 5160.0f; }

bool held() {
    u8 m = 0;
    return cmtGetSituation(3) || cmqGetWorkByteC() || !cmqIsPlayRunning() || !cmqGetMarkedActor(&m);
}

// Priority 8 equals the watcher's, so a new task is placed behind it and runs later in the same
// pass, once the step has finished writing the record. If the id is already live, that task is
// returned instead of a second one.
CommentaryTask* follow(u32 id, CmtTaskFn fn, const CommentaryTask* from) {
    CommentaryTask* n = cmtTaskCreate(id, fn, 8, &kTag);
    if (n) cmtTaskCopyData(n, from);
    return n;
}

}  // namespace

CmtRunWatch* cmtRunWatch() { return &R; }

void cmtRunWatchReset(int) {
    std::memset(&R, 0, sizeof R);
    // 240 is the resting value; 0 would read as a window just opened.
    R.windowCount = 240;
}

s32 cmtRunWindowCount() { return R.windowCount; }

void cmtRunWatchStart(void* const* block) {
    CommentaryTask* t = cmtTaskCreate(25, cmtRunWatchIdle, 8, &kTag);
    if (!t) return;
    // The lifecycle's block: match information, event log, lead tracker, zone statistics.
    void* slots[8] = {&R, nullptr, block[1], nullptr, nullptr, nullptr, nullptr, nullptr};
    cmtTaskLoadData(t, slots);
}

int cmtRunWatchIdle(CommentaryTask* t) {
    u8 m = 0;
    if (!cmqGetMarkedActor(&m) || cmtGetSituation(4) || cmqGetWorkByteC()) return 0;
    cmtRunWatchBegin(recOf(t), logOf(t), m);
    cmtTaskSetNext(t, cmtRunWatchStep, &kTag);
    return 1;
}

// Serves both a fresh run and one resumed after a spoken line. Only with lineCount at 0 are the
// actor, team and said flags set anew; otherwise they stay, so a break already called is
// remembered. The position anchors restart either way.
int cmtRunWatchBegin(CmtRunWatch* r, const CommentaryEventLog* log, u8 carrier) {
    if (r->lineCount == 0) {
        r->actor = carrier;
        r->team = cmqGetActorTeam(carrier);
        r->overlayByteC = r->answerFound = 0;
        r->runKind = 0;
        r->windowCount = 240;
        std::memset(r->breakSaid, 0, sizeof r->breakSaid);
        r->switchReceived = 0;
        if (log) {
            const u8* e0 = log->events[0];
            const u8* e1 = log->events[1];
            u32 type1;
            std::memcpy(&type1, e1, 4);
            r->switchReceived = type1 == 1 && cmtSameTeam(e0[4], e1[4]) && log->outcomeSource == 2 &&
                                cmtIsFlankSwitch(e0[4], e1[4]);
        }
    }
    f32 x = 0, z = 0;
    cmqGetActorPitchX(&x, carrier);
    cmqGetActorPitchZ(&z, carrier);
    r->startX = r->backX = r->rearX = r->highX = r->lowX = x;
    r->startZ = r->backZ = r->rearZ = r->highZ = r->lowZ = z;
    r->lineSaid = 0;
    r->rearTolZ = 1024.0f;
    return 1;
}

int cmtRunWatchStep(CommentaryTask* t) {
    CmtRunWatch* r = recOf(t);
    u8 m = 0;
    if (held() || !cmqGetMarkedActor(&m)) {
        cmtTaskSetNext(t, cmtRunWatchStop, &kTag);
        return 0;
    }
    r->overlayByteC = cmqGetOverlayByteC(0, 0);
    u32 answer = 0;
    r->answerFound = u8(cmqGetOverlayByteB(&answer, 0, 0));
    // Checking for task 62 keeps a repeated answer of 3 from setting a running count back to 0.
    if (r->answerFound && answer == 3 && !cmtTaskExists(62)) {
        r->windowCount = 0;
        follow(62, cmtRunWindowTask, t);
    }
    f32 x = 0, z = 0;
    scaled(r->actor, &x, &z);
    s32 ahead3840 = 0, ahead2560 = 0;
    // The eleven actors are scanned on every twentieth pass. On the others both counts stay 0, so
    // the kind 2 below can arise only on a scan pass.
    if (t->runCount % 20 == 0) {
        const u8 first = cmqGetLinkedActorB(m);
        for (u32 i = 0; i < 11; ++i) {
            f32 xi = 0, zi = 0;
            scaled(first + i, &xi, &zi);
            if (!(xi > x)) continue;
            if (std::fabs(z - zi) < 3840.0f) ahead3840++;
            if (std::fabs(z - zi) < 2560.0f) ahead2560++;
        }
    }
    s32 kind = (ahead3840 || ahead2560) && x - r->rearX >= 1536.0f ? 2 : 0;
    const u8* entry = nullptr;
    if (cmqFindPresentationEntry(&entry, 0) && entry) {
        u32 code;
        std::memcpy(&code, entry, 4);
        const u16 h = cmqGetActorHeading(m, 0);
        // Headings wrap at 65536, so the two tests form one arc of 8192 either side of zero: 60000
        // counts as 5536 below zero and passes.
        if (code == 4 && (h < 8192 || h > 57344)) {
            const u8 f = entry[40];
            // The first matching flag wins, so 24 (8 and 16 together) gives kind 4. The kinds
            // index breakSaid and must agree with the tests in cmtBreakLineTask.
            if (f & 1) kind = 1;
            else if (f & 2) kind = 5;
            else if (f & 8) kind = 4;
            else if (f & 16) kind = 3;
            else if (f & 64) kind = 6;
        }
    }
    const u8 team = r->team & 1;
    u32 lane = 0;
    cmtPitchLane(&lane, x, z);
    // The history shifts only on a change of lane, newest first, and is kept per team across runs.
    if (s32(lane) != r->laneHistory[team][0]) {
        r->laneHistory[team][2] = r->laneHistory[team][1];
        r->laneHistory[team][1] = r->laneHistory[team][0];
        r->laneHistory[team][0] = s32(lane);
    }
    const u16 heading = cmqGetActorHeading(r->actor, 1);
    // Falling behind rear moves both anchors, but drifting more than 1024 sideways moves only
    // rear. A step from (0, 0) to (2000, 1100) puts rearX at 2000 and leaves backX at 0, so at x
    // 2600 the gains are 600 and 2600.
    if (x < r->rearX) {
        r->rearX = r->backX = x;
        r->rearZ = r->backZ = z;
    } else if (std::fabs(r->rearZ - z) > 1024.0f) {
        r->rearX = x;
        r->rearZ = z;
    }
    // This anchor follows rising z and restarts once x is more than 768 away from it, so highZ - z
    // measures a cut across the pitch with little movement along it. The low anchor mirrors this.
    if (r->highZ < z || std::fabs(r->highX - x) > 768.0f) {
        r->highX = x;
        r->highZ = z;
    }
    if (r->lowZ > z || std::fabs(r->lowX - x) > 768.0f) {
        r->lowX = x;
        r->lowZ = z;
    }
    if (!cmtIsSpeaking()) {
        if (kind) {
            if (cmtInAttackBox(x + 768.0f, z)) return 0;
            if (CommentaryTask* b = follow(0x8000002b, cmtBreakLineTask, t)) {
                cmtTaskSetParam(b, 0, ahead3840);
                cmtTaskSetParam(b, 1, ahead2560);
                cmtTaskSetParam(b, 2, kind);
            }
        } else if (cmtRunForwardTest(r, heading, x, z) && !r->lineSaid) {
            r->lineX = x;
            r->lineZ = z;
            follow(0x80000014, cmtRunLineTask, t);
        }
    }
    // cmtRunLineTask runs after the step, so its flag is seen here one pass later. The delay skips
    // three passes before the pause callback starts.
    if (r->lineSaid) {
        cmtTaskDelay(t, 3);
        r->lineSaid = 0;
        cmtTaskSetNext(t, cmtRunWatchPause, &kTag);
    }
    return 1;
}

// Returns to idle without touching lineCount, so the same run can go on. An interruption goes
// through cmtRunWatchStop, which zeroes it and makes the next start a fresh one.
int cmtRunWatchPause(CommentaryTask* t) {
    if (held()) {
        cmtTaskSetNext(t, cmtRunWatchStop, &kTag);
        return 0;
    }
    if (cmtIsBusy()) return 0;
    cmtTaskSetNext(t, cmtRunWatchIdle, &kTag);
    return 1;
}

int cmtRunWatchStop(CommentaryTask* t) {
    recOf(t)->lineCount = 0;
    cmtTaskSetNext(t, cmtRunWatchIdle, &kTag);
    return 1;
}

// Leaves the reason for a line in turnFlag or runKind, where cmtRunLineTask picks it up. A found
// answer passes at once and sets neither.
int cmtRunForwardTest(CmtRunWatch* r, u16 heading, f32 x, f32 z) {
    if (!cmtOnPitch(x, z) || std::fabs(x) > 6169.0f) return 0;
    if (r->answerFound) return 1;
    // The turn ranges reach 6144 either side of 16384 here and of 49152 below, the quarter points
    // of the heading circle.
    if (r->highZ - z > 2560.0f && cmtStrictlyInside(heading, 10240, 22528)) {
        r->turnFlag = 1;
        return 1;
    }
    if (z - r->lowZ > 2560.0f && cmtStrictlyInside(heading, 43008, 55296)) {
        r->turnFlag = 1;
        return 1;
    }
    if (!(heading < 6144 || heading > 59392)) return 0;
    // backX is never ahead of rearX, so a gain of 2560 from rear is also one from back. Testing
    // back first would hide kind 2.
    if (x - r->rearX >= 2560.0f) {
        r->runKind = 2;
        return 1;
    }
    if (x - r->backX >= 2560.0f) {
        r->runKind = 1;
        return 1;
    }
    return 0;
}

// Picks the first match in index order, not the nearest. A negative zi * z means the actor is on
// the other side of z = 0 from the carrier; with nobody found, out stays 255.
int cmtFindFlankRunner(u8 carrier, u8* out, f32 x, f32 z) {
    *out = 255;
    if (onFlank(x, z)) return 0;
    const u8 first = cmqGetLinkedActorB(carrier);
    for (u32 i = 0; i < 11; ++i) {
        f32 xi = 0, zi = 0;
        scaled(first + i, &xi, &zi);
        if (xi > x && onFlank(xi, zi) && zi * z < 0) {
            *out = u8(first + i);
            return 1;
        }
    }
    return 0;
}

int cmtRunLineTask(CommentaryTask* t) {
    CmtRunWatch* r = recOf(t);
    const s32 lane0 = r->laneHistory[r->team & 1][0];
    const bool fwd = r->runKind == 2;
    const bool centre = lane0 == 7 && fwd, flankA = lane0 == 4 && fwd, flankB = lane0 == 3 && fwd;
    const s32 tv = cmqGetActorTimeValue(r->actor), sv = cmqGetActorStateValue(r->actor);
    u8 near = 255;
    if (!onFlank(r->lineX, r->lineZ)) {
        const u8 first = cmqGetLinkedActorB(r->actor);
        for (u32 i = 0; i < 11 && near == 255; ++i) {
            f32 xi = 0, zi = 0;
            scaled(first + i, &xi, &zi);
            if (onFlank(xi, zi)) continue;
            // Only the distance along x counts, and the first match ends the search.
            if (std::fabs(xi - r->lineX) < 2560.0f) near = u8(first + i);
        }
    }
    u8 runner = 255;
    const bool runnerFound = cmtFindFlankRunner(r->actor, &runner, r->lineX, r->lineZ);
    bool nearUsed = false, runnerUsed = false;
    // sayActor holds a single actor, so a near one takes precedence and the runner's conditions
    // then stay off.
    if (near != 255) {
        cmtGetContext()->sayActor = near;
        nearUsed = true;
    } else if (runnerFound) {
        cmtGetContext()->sayActor = runner;
        runnerUsed = true;
    }
    const bool q = !r->answerFound;
    u32 words[2];
    ConditionBitset set;
    cmtBitsetInit(&set, 36, words);
    cmtBitsetSetTeamOf(&set, r->actor);
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(&set, b, on); };
    bit(0, r->turnFlag || (r->lineX > 0 && cmtOnPitch(r->lineX, r->lineZ) && r->lineX < 5760.0f));
    bit(1, r->answerFound || r->overlayByteC);
    bit(2, q && flankB);
    bit(3, q && runnerUsed);
    bit(7, q && runnerUsed);
    bit(4, q && nearUsed);
    bit(8, q && nearUsed);
    bit(6, q && flankA);
    bit(10, q && centre);
    bit(11, q && tv >= 81 && sv >= 7808);
    bit(13, r->answerFound);
    bit(15, r->switchReceived);
    bit(16, flankB);
    bit(19, flankB);
    bit(17, flankA);
    bit(20, flankA);
    bit(21, centre);
    bit(22, near != 255 && cmqGetActorAbility14Above40(r->actor) >= 91);
    // The low bit of lineCount limits this to every second line of a run: off for the first,
    // possible for the second.
    bit(24, r->runKind >= 1 && (r->lineCount & 1));
    bit(25, tv < 20);
    bit(27, r->turnFlag);
    bit(28, cmtAnyBelow(r->actor, 3, 2359296) == 0);
    // A refused line leaves the flags standing for a later attempt.
    if (cmtSay(21, &set, 1)) {
        r->lineCount++;
        r->lineSaid = 1;
        r->turnFlag = 0;
        r->runKind = 0;
        r->switchReceived = 0;
    }
    cmtTaskEnd(t);
    return 1;
}

int cmtBreakLineTask(CommentaryTask* t) {
    CmtRunWatch* r = recOf(t);
    const u8* e = nullptr;
    if (!cmqFindPresentationEntry(&e, 0) || !e) {
        cmtTaskEnd(t);
        return 1;
    }
    const u8 a = e[4], f = e[40];
    f32 x = 0, z = 0;
    scaled(a, &x, &z);
    const s32 p0 = cmtTaskGetParam(t, 0), p1 = cmtTaskGetParam(t, 1);
    // The mask keeps the index within the eight breakSaid slots.
    const s32 kind = cmtTaskGetParam(t, 2) & 7;
    u32 words[1];
    ConditionBitset set;
    cmtBitsetInit(&set, 24, words);
    cmtBitsetSetTeamOf(&set, a);
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(&set, b, on); };
    bit(1, (f & 1) && !r->breakSaid[1]);
    bit(4, (f & 64) && !r->breakSaid[6]);
    bit(7, (f & 8) || (f & 16));
    bit(8, (f & 16) && !r->breakSaid[3]);
    bit(9, (f & 8) && !r->breakSaid[4]);
    bit(10, cmtOnPitch(x, z) && x > 3840.0f && x < 7680.0f && !r->breakSaid[2] && kind == 2);
    bit(11, p0 != 0);
    bit(12, p0 == 1);
    bit(13, p0 == 2 || p1 == 2);
    bit(14, p1 == 2);
    bit(16, p0 == 3);
    bit(18, p0 == 0);
    bit(19, (f & 2) && !r->breakSaid[5] && x > -6732.5f);
    bit(20, cmtOnPitch(x, z) && x > 6912.0f && !cmtInAttackBox(x, z));
    if (cmtSay(68, &set, 1)) r->breakSaid[kind] = 1;
    cmtTaskEnd(t);
    return 1;
}

// Counts passes until three seconds of logic frames are exceeded. At a rate of 60, count 181 ends
// the task and restores the resting value.
int cmtRunWindowTask(CommentaryTask* t) {
    CmtRunWatch* r = recOf(t);
    r->windowCount++;
    if (r->windowCount > 3 * s32(cmqGetLogicFrameRate())) {
        r->windowCount = 240;
        cmtTaskEnd(t);
        return 1;
    }
    return 0;
}
