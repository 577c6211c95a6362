/*
 * Turns a kick event into counters and tasks. cmtOnKick reads the kick as events[0] of the log,
 * updates the shared counts and the touch chain, and may start a task that speaks at once. Except
 * for kinds 7 and 8 it also starts tasks that judge how the kick turned out. These wait for a
 * newer event, by which time the kick is read as events[1], and some also react to a stop flag.
 * The log travels from task to task in data slot 0.
 */
#include "commentary/kick_triggers.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/kick_fields.h"
#include "commentary/lines_followups.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"

#include <cmath>
#include <cstring>

using namespace kick;

namespace {

CommentaryEventLog* logOf(const CommentaryTask* t) { return static_cast<CommentaryEventLog*>(t->data[0]); }
s32 language() { return cmtGetContext()->language; }

CommentaryTask* spawn(u32 id, CmtTaskFn fn, s32 priority, const CommentaryTask* from) {
    CommentaryTask* c = cmtTaskCreate(id, fn, priority, nullptr);
    if (c && from) cmtTaskCopyData(c, from);
    return c;
}

// A follow-up task judges the next event: wait for it.
bool waiting(const CommentaryTask* t) {
    const CommentaryEventLog* L = logOf(t);
    return !L || !L->isNew;
}

}  // namespace

int cmtKickMarkerEnd(CommentaryTask* t) {
    cmtTaskEnd(t);
    return 1;
}

// Lanes run from 1 at the most negative z to 7 at the most positive. A z of -5160 gives 3 and 5160
// gives 6; 8217 still gives 6, and lane 7 begins above it.
int cmtLaneOf(s32* out, f32 z) {
    *out = z < -8217.0f ? 1 : z < -5160.0f ? 2 : z < -2344.0f ? 3 : z < 2344.0f ? 4 : z < 5160.0f ? 5 : z <= 8217.0f ? 6 : 7;
    return 1;
}

// Class 0 lies across the wrap of the 16-bit angle, so 60000 and 3000 both give 0. The other
// classes follow as the angle grows: 10000 gives 1, 32768 gives 3 and 55000 gives 5.
int cmtDirectionClass(u16 a, u32* out) {
    *out = a <= 6143 || a >= 59393 ? 0 : a <= 12287 ? 1 : a <= 24575 ? 2 : a <= 40959 ? 3 : a <= 53247 ? 4 : 5;
    return 1;
}

int cmtIsFlankSwitch(u8 a, u8 b) {
    f32 za = 0.0f, zb = 0.0f;
    cmqGetActorPitchZ(&za, a);
    cmqGetActorPitchZ(&zb, b);
    // The two must stand on opposite sides of the middle; a z of exactly 0 fails. After that,
    // -2000 and 8000 pass on their gap of 10000, although the first is not beyond 5160.
    if (!(za * zb < 0.0f)) return 0;
    return (std::fabs(za) > 5160.0f && std::fabs(zb) > 5160.0f) || std::fabs(za - zb) > 9472.0f ? 1 : 0;
}

int cmtUpdateTouchChain(const u8* R, CommentaryEventLog* L) {
    // The kick that breaks a chain is not entered itself; the chain starts again with the next
    // kick that qualifies. An empty chain skips the team test, as slot 0 then holds 255.
    if (control(R) != 1 || (L->chainPlayers && cmqGetActorTeam(actor(R)) != cmqGetActorTeam(L->chainActors[0]))) {
        L->chainLength = 0;
        std::memset(L->chainActors, 255, sizeof L->chainActors);
        L->chainPlayers = 0;
        return 1;
    }
    std::memmove(L->chainActors + 1, L->chainActors, 3);
    L->chainActors[0] = actor(R);
    L->chainLength++;
    u8 n = 0;
    for (u32 i = 0; i < 4; ++i) {
        const u8 a = L->chainActors[i];
        // Counts different actors among the last four entries; 255 is an empty slot. Kicks by 7, 9
        // and 7 give a chainLength of 3 but a chainPlayers of 2.
        bool seen = a == 255;
        for (u32 j = 0; j < i && !seen; ++j) seen = L->chainActors[j] == a;
        n += !seen;
    }
    L->chainPlayers = n;
    return 1;
}

void cmtOnKick(CommentaryTask* T) {
    CommentaryEventLog* L = logOf(T);
    if (!L) return;
    const u8* R = L->events[0];
    const u8 a = actor(R);
    const u8 team = cmqGetActorTeam(a);
    count(L->kickCount, team);
    L->kickTeam = team;
    // A further kick by the same actor shifts nothing and adds no forward run, so neighbouring
    // marks differ.
    if (a != L->marks[0]) {
        std::memmove(L->marks + 1, L->marks, 3);
        f32 mx = 0.0f;
        cmqGetActorPitchX(&mx, a);
        L->marks[0] = a;
        if (mx > 0.0f && team < 2) {
            if (cmtSameTeam(a, L->marks[1])) L->forwardRun[team]++;
            L->forwardRun[team ^ 1] = 0;
        }
    }
    // Needs marks already shifted, so that marks[1] is the kicker before this one. If A plays to
    // B, B back to A and A to B again, the count goes 0, 1, 2, provided B was not the kicker
    // before the first.
    L->returnCount = target(R) == L->marks[1] ? L->returnCount + 1 : 0;
    cmtUpdateTouchChain(R, L);
    const Pos p = pos(a);
    const u32 d = cmtDirectionOf(angle(R));
    if (p.x > 3840.0f && cmqGetActorLine(a) == 1 && (d == 0 || d == 1 || d == 5) && team < 2) L->advanceCount[team]++;

    struct Spec {
        u32 id;
        CmtTaskFn fn;
        s32 priority;
    };
    Spec now{0, nullptr, 0}, outcome{14, cmtKickOutcome, 8};
    const u8 k = kickType(R);
    // The counters above are already updated; kinds 7 and 8 just start no task.
    if (k == 7 || k == 8) return;
    if (k == 3) {
        now = {0x8000000f, cmtKickMarkerEnd, 11};
        outcome = {13, cmtType3Outcome, 8};
    } else if (k == 4) {
        now = {0x8000000d, cmtSayPassPlayed, 5};
        outcome = {12, cmtPassOutcome, 4};
    } else if (k == 5 || k == 6 || k == 13 || k < 3 || k > 15) {
        const u16 g = angle(R);
        const bool forward = g < 16384 || g > 49152;
        if (forward && p.x > 0.0f) cmtStartFollow37(L);
        if (forward && cmtInAttackMiddle(p.x, p.z)) cmtStartFollow36(L);
        if (!cmtTaskExists(0x80000063) && p.x > 0.0f && p.x < 6656.0f && d == 3)
            spawn(0x80000063, cmtBackPassMark, 4, T);
        now = {0x80000011, cmtSayKickPlayed, 11};
    }
    if (CommentaryTask* o = cmtTaskCreate(17, cmtOutcomeTask, 7, nullptr)) {
        cmtTaskSetData(o, L, 0);
        cmtTaskSetData(o, T->data[3], 3);
        cmtTaskDelay(o, 2);
    }
    // Mode 3 drops the immediate task only. The outcome task is still started, so a kept ball is
    // still counted.
    if (now.fn && mode(R) != 3) spawn(now.id, now.fn, now.priority, T);
    cmtTaskDelay(spawn(outcome.id, outcome.fn, outcome.priority, T), 2);
}

void cmtWatchOutcome(CommentaryEventLog* log, void* zone) {
    CommentaryTask* o = cmtTaskCreate(17, cmtOutcomeTask, 7, nullptr);
    if (!o) return;
    cmtTaskSetData(o, log, 0);
    cmtTaskSetData(o, zone, 3);
    cmtTaskDelay(o, 2);
}

void cmtStartContactWatch(CommentaryEventLog* log) {
    if (CommentaryTask* t = cmtTaskCreate(15, cmtContactWatch, 7, nullptr)) cmtTaskSetData(t, log, 0);
}

// Does not end itself: on each run it looks for a new event, and starts a marker for one with
// contact 16 that has an actor and is not type 3.
int cmtContactWatch(CommentaryTask* t) {
    const CommentaryEventLog* L = logOf(t);
    if (!L || !L->isNew) return 0;
    const u8* R = L->events[0];
    if (contact(R) != 16 || actor(R) == 255 || type(R) == 3) return 0;
    spawn(0x80000012, cmtKickMarkerEnd, 7, t);
    return 1;
}

int cmtPassOutcome(CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    if (!L) return 0;
    const bool stop = stopFlags();
    const u8* R = L->events[0];
    const u8* P = L->events[1];
    f32 ball[3];
    cmqGetBallPos(ball);
    const f32 bx = cmqScaleBySide(actor(R), 1, ball[0]), bz = cmqScaleBySide(actor(R), 1, ball[2]);
    if (cmtInAttackThird(bx, bz) && !cmtTaskExists(35)) cmtStartFollow35(L);
    // A stop flag is judged at once, without a newer event, and is not taken as a received pass.
    if (waiting(t) && !stop) return 0;
    if (!stop && cmtSameTeam(actor(R), actor(P))) {
        count(L->keptCount, L->kickTeam);
        spawn(0x8000000e, cmtSayPassReceived, 5, t);
        cmtTaskEnd(t);
        return 1;
    }
    if (language() == 5) {
        spawn(0x8000000e, cmtSayPassLostAlt, 5, t);
        cmtTaskEnd(t);
        return 1;
    }
    cmtTaskSetParam(t, 0, t->runCount);
    cmtTaskSetParam(t, 1, actor(P));
    cmtTaskSetParam(t, 2, type(P) == 1 && !(flags(P) & 1) && kickType(P) == 4 ? 1 : 0);
    const Pos passer = pos(actor(P));
    L->lossX = passer.x;
    L->lossZ = passer.z;
    cmtTaskSetNext(t, cmtPassLostWait, nullptr);
    return 0;
}

int cmtPassLostWait(CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    if (!L || stopFlags() || cmqGetWorkByteC()) {
        cmtTaskEnd(t);
        return 1;
    }
    const s32 n = t->runCount - t->params[0];
    const Pos now = pos(u32(t->params[1]));
    const f32 dx = L->lossX - now.x, dz = L->lossZ - now.z;
    // The distance is compared squared, so no root is needed: 2359296 is 1536 squared. A passer
    // who has moved that far since the loss ends the wait without a line.
    if (dx * dx + dz * dz >= 2359296.0f) {
        cmtTaskEnd(t);
        return 1;
    }
    if (!L->isNew && n <= cmtFrames(2)) return 0;
    // Code 1 is the timeout and is tested first. Code 2 needs a new event that passes
    // cmtEntryOtherSub in under cmtFrames(0.5); other new events keep 0.
    s32 code = 0;
    if (n > cmtFrames(2)) code = 1;
    else if (cmtEntryOtherSub(L->events[0]) && n < cmtFrames(0.5f)) code = 2;
    if (CommentaryTask* s = spawn(0x8000000e, cmtSayPassLost, t->priority, t)) {
        // The copy comes first, as it could otherwise overwrite the code put in params[3].
        cmtTaskCopyParams(s, t);
        cmtTaskSetParam(s, 3, code);
    }
    cmtTaskEnd(t);
    return 1;
}

namespace {

// The outcome tasks judge the next event R after the kick P and end with it;
// null while it has not come, or when it has no actor.
const u8* judged(CommentaryTask* t, const u8** P) {
    if (waiting(t)) return nullptr;
    const CommentaryEventLog* L = logOf(t);
    cmtTaskEnd(t);
    *P = L->events[1];
    return actor(L->events[0]) == 255 ? nullptr : L->events[0];
}

}  // namespace

int cmtKickOutcome(CommentaryTask* t) {
    const u8* P = nullptr;
    const u8* R = judged(t, &P);
    if (!R) return 1;
    CommentaryEventLog* L = logOf(t);
    const u8 k = kickType(P);
    if (cmtSameTeam(actor(R), actor(P))) {
        if (k == 9 || k == 12 || k == 14) return 1;
        const s32 lang = language();
        if (lang == 5 || lang == 6) {
            spawn(0x8000000c, cmtSayKickReceived, 11, t);
            if (cmqIsGoalkeeper(actor(R)))
                if (CommentaryTask* w = spawn(61, cmtKeeperReceivedWatch, t->priority, t)) {
                    cmtTaskSetParam(w, 0, actor(R));
                    // The watch ends on its first run if receivedSaid is 0, so the line task has
                    // to write it before then.
                    cmtTaskDelay(w, 5);
                }
        } else if (CommentaryTask* s = spawn(0x8000000c, cmtSayKickReceivedAlt, t->priority, t)) {
            cmtTaskSetParam(s, 0, actor(R));
            cmtTaskSetParam(s, 1, actor(P));
        }
        count(L->keptCount, L->kickTeam);
        return 1;
    }
    if (type(R) == 10 && (k == 13 || k < 9 || k > 15))
        if (CommentaryTask* w = spawn(0x8000000a, cmtTakeOverWait, 11, t)) cmtTaskSetParam(w, 0, actor(R));
    return 1;
}

int cmtType3Outcome(CommentaryTask* t) {
    const u8* P = nullptr;
    const u8* R = judged(t, &P);
    if (!R) return 1;
    CommentaryEventLog* L = logOf(t);
    if (cmtSameTeam(actor(R), actor(P))) {
        count(L->keptCount, L->kickTeam);
        spawn(0x80000010, cmtKickMarkerEnd, language() == 5 ? 11 : 5, t);
    } else if (type(R) == 10) {
        if (CommentaryTask* w = spawn(0x8000000a, cmtTakeOverWait, 11, t)) cmtTaskSetParam(w, 0, actor(R));
    }
    return 1;
}

int cmtTakeOverWait(CommentaryTask* t) {
    const u32 a = u32(t->params[0]);
    if (f32(cmqGetActorMetric(a)) > 1638400.0f && cmqQueryActorE(a) != 0) {
        cmtTaskSetNext(t, cmtSayTakeOver, nullptr);
        return 0;
    }
    if (t->runCount > cmtFrames(1.5f)) cmtTaskEnd(t);
    return 0;
}

int cmtHoldAfterSay(CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    // Lowered before the test: a count of 30 lasts for 30 runs, the last of which ends the task.
    if (!L || --L->holdCount <= 0) cmtTaskEnd(t);
    return 1;
}

int cmtKeeperReceivedWatch(CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    const u32 k = u32(t->params[0]);
    if (!L || !L->receivedSaid || (L->isNew && type(L->events[0]) != 4 && type(L->events[0]) != 5) ||
        t->runCount >= cmtFrames(2)) {
        cmtTaskEnd(t);
        return 1;
    }
    if (cmtIsBusy()) return 0;
    u8 m = 0;
    const Pos p = pos(k);
    if (cmqGetMarkedActor(&m) && cmtOnPitch(p.x, p.z) && p.x < 3840.0f && !cmtDeepInOwnHalf(k, p.x, p.z) &&
        ((cmtLastNodeHasBit(24) && cmtLastNodeHasBit(26)) || cmtLastTone() == 10))
        if (CommentaryTask* s = spawn(0x80000064, cmtKickMarkerEnd, t->priority, t)) cmtTaskSetParam(s, 0, s32(k));
    cmtTaskEnd(t);
    return 1;
}

int cmtBackPassMark(CommentaryTask* t) {
    cmqQueryActorC(cmqGetTouchRecord(0), 0, 0);
    cmtTaskEnd(t);
    return 1;
}

int cmtOutcomeTask(CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    if (!L) {
        cmtTaskEnd(t);
        return 1;
    }
    const bool f6 = cmtGetSituation(6), stop = cmtGetSituation(4) || f6;
    const u8* R = L->events[0];
    const u8* P = L->events[1];
    if (target(R) == 255) t->params[0]++;
    // Once the ball path has turned on one run, this stays set until the outcome is settled.
    if (cmqIsBallPathTurning()) t->params[1] = 1;
    if (!f6 && !stop && !L->isNew && t->params[0] <= cmtFrames(3)) return 0;
    L->outcome = 0;
    const u8* J = f6 || stop ? R : P;
    L->outcomeSource = kickOf(J, {5}) ? 2 : 1;
    // stop includes f6, so f6 has to be tested first or outcome 2 could not come up.
    if (f6) L->outcome = 2;
    else if (stop) L->outcome = 3;
    else if (L->isNew) {
        if (L->outcomeSource == 2 && f32(cmqGetActorMetric(actor(R))) > 6553600.0f && !cmtSameTeam(actor(R), actor(P)))
            L->outcome = 1;
    } else if (L->outcomeSource == 1) {
        L->outcome = 1;
    }
    const u8 jt = target(J);
    // Overrides an outcome of 2 or 3, so it must follow their assignment. jt is compared with 255
    // before it is used as an actor.
    if (language() != 5 && jt != 255 && cmqGetActorLine(jt) == 3 && cmqGetActorReservePercent(jt) < 20 &&
        (L->outcome == 2 || L->outcome == 3) && L->outcomeSource == 2 && t->params[1] == 1 &&
        f32(cmqGetActorValue(jt)) < 1638400.0f)
        L->outcome = 4;
    if (L->outcome && type(J) != 2 && !kickOf(P, {4}) && !kickOf(R, {4})) spawn(0x80000013, cmtSayOutcome, 12, t);
    cmtTaskEnd(t);
    return 1;
}
