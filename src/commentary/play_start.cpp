/*
 * Follows the first moments of play and of a restart and keeps short-lived facts about them in one
 * shared state. A task runs the state's slots on each call; a slot can run smaller watches, which
 * move from waiting to holding to clearing by replacing their own function pointer, with null as
 * the end. The state must be initialised with kind 1 to arm the opening slots, and kind 3 arms the
 * restart slot. When a slot reports and a suitable kick is logged, a marker task is started, at
 * first only once the state says that play has started.
 */
#include "commentary/play_start.h"

#include "commentary/entry_fields.h"
#include "commentary/kick_triggers.h"
#include "commentary/engine.h"
#include "commentary/lifecycle.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"

#include <cstring>

namespace {

PlayStartState S{};
const u32 kTag = 0x50535454;

PlayStartState* stateOf(void* const* d) { return static_cast<PlayStartState*>(d[0]); }
CommentaryEventLog* logOf(void* const* d) { return static_cast<CommentaryEventLog*>(d[1]); }
ZoneStats* zoneOf(void* const* d) { return static_cast<ZoneStats*>(d[2]); }
s32 nowOf(const ZoneStats* z) { return z ? s32(cmtActiveFrames(z)) : 0; }

u8 holder() { return cmqGetTouchRecord(0); }
u8 holderTeam() { return cmqGetActorTeam(holder()); }
f32 ballX() {
    f32 x = 0.0f;
    cmqGetBallX(&x);
    return x;
}

// Byte 33 is compared only for entries of type 1; other types fail before it is read.
bool kickOfType(const u8* e, std::initializer_list<u8> kinds) {
    if (cmtEntryWord(e, 0) != 1) return false;
    for (u8 k : kinds)
        if (e[33] == k) return true;
    return false;
}

// The check for an existing task keeps a single marker alive, however often the steps ask for one.
void marker(CommentaryTask* t) {
    if (cmtTaskExists(0x8000000b)) return;
    if (CommentaryTask* m = cmtTaskCreate(0x8000000b, cmtKickMarkerEnd, 5, nullptr)) cmtTaskCopyData(m, t);
}

}  // namespace

PlayStartState* cmtPlayStartState() { return &S; }

int cmtPlayStartInitState(PlayStartState* s, int kind) {
    if (kind == 1) {
        std::memset(static_cast<void*>(s), 0, sizeof *s);
        s->slots[0] = cmtOpeningSlot;
        s->slots[1] = cmtFirstStoppageSlot;
        s->slots[4] = cmtRandomSlot;
        s->earlyHold = 1;
        s->backLineWatch = cmtBackLineWatch;
        s->longBallWatch = cmtLongBallWatch;
        s->turnoverWatch = cmtTurnoverWatch;
        s->earlyKeep = 1;
        s->started = 0;
        // A full start goes on into the kind 2 branch, so the restart fields are set in one place.
        // Kind 2 alone leaves the opening slots as they are.
        kind = 2;
    }
    if (kind == 2) {
        s->slots[3] = nullptr;
        s->restartFlag10 = 0;
        s->possessionWatch = nullptr;
        s->otherTeamHolds = 0;
        s->earlyTurnover = 0;
        s->flag10Watch = nullptr;
        s->restartActive = 0;
        // Kind 2 disarms the restart slot and its watches, while kind 3 below arms them and starts
        // the tick count from 0.
        s->restartTicks = 0;
    } else if (kind == 3) {
        s->restartTicks = 0;
        s->slots[3] = cmtRestartSlot;
        s->restartFlag10 = 0;
        s->possessionWatch = cmtRestartPossessionWatch;
        s->otherTeamHolds = 0;
        s->flag10Watch = cmtFlag10Watch;
        s->restartActive = 1;
    }
    return 1;
}

void cmtPlayStartInit(int kind) { cmtPlayStartInitState(&S, kind); }

void cmtStartPlayStartWatch(void* const*) {
    CommentaryTask* t = cmtTaskCreate(11, cmtPlayStartTask, 5, &kTag);
    if (!t) return;
    void* slots[8] = {&S, cmtEventLog(), cmtZoneStats(), nullptr, nullptr, nullptr, nullptr, nullptr};
    cmtTaskLoadData(t, slots);
}

int cmtPlayStartTask(CommentaryTask* t) {
    PlayStartState* s = stateOf(t->data);
    const CommentaryEventLog* log = logOf(t->data);
    if (!s || !log) return 0;
    int r = 0;
    // All filled slots run, even after one has reported, because they also update the state.
    // Emptied slots are skipped.
    for (PlayStartSlot fn : s->slots)
        if (fn) r |= fn(t->data);
    if (!r || !log->isNew) return 0;
    const u8* R = log->events[0];
    const u8* P = log->events[1];
    const s32 type = cmtEntryWord(R, 0);
    // Accepts a kick of kind 5 or 1 as the newest entry, or an entry of type 4 or 5 that directly
    // follows such a kick.
    const bool mark = kickOfType(R, {5, 1}) || ((type == 4 || type == 5) && kickOfType(P, {5, 1}));
    if (!mark) return 0;
    if (!s->started) {
        // The kick came before the start was recorded, so the marker is left to cmtPlayStartWait,
        // which creates it and returns here.
        cmtTaskSetNext(t, cmtPlayStartWait, &kTag);
        return 0;
    }
    marker(t);
    return 1;
}

int cmtPlayStartWait(CommentaryTask* t) {
    const PlayStartState* s = stateOf(t->data);
    if (!s || !s->started) return 0;
    marker(t);
    cmtTaskSetNext(t, cmtPlayStartTask, &kTag);
    return 1;
}

int cmtOpeningSlot(void* const* d) {
    PlayStartState* s = stateOf(d);
    const s32 now = nowOf(zoneOf(d));
    const u8 h = holder();
    // The early marks only ever fall in this slot. Once the ball or the holder has broken the
    // condition, going back does not raise them again.
    if (ballX() > 1280.0f || (h >= 12 && h <= 22)) s->earlyHold = 0;
    if (s->backLineWatch) s->backLineWatch(s, now);
    if (s->longBallWatch) s->longBallWatch(s, logOf(d), now);
    if (s->turnoverWatch) s->turnoverWatch(s, now);
    if (s->earlyHold && now >= cmtFrames(25)) s->earlyHold = 0;
    if (s->earlyKeep && (holderTeam() == 1 || now >= cmtFrames(10) || !cmqIsPlayRunning())) s->earlyKeep = 0;
    if (now < cmtFrames(30)) return 1;
    // The slot removes itself when its time is up, and the three watches are no longer run, since
    // they are called from here alone.
    s->slots[0] = nullptr;
    return 0;
}

namespace {

int backLineEnd(PlayStartState* s) {
    s->backLineHold = 0;
    s->backLineWatch = nullptr;
    return 0;
}

}  // namespace

int cmtBackLineWatch(PlayStartState* s, s32 now) {
    const u8 h = holder();
    if (cmqGetActorTeam(h) == 1 || ballX() >= 2048.0f) return backLineEnd(s);
    const u8 line = cmqGetActorLine(h);
    if (line == 0 || line == 1) {
        s->backLineWatch = cmtBackLineHoldWatch;
        return 1;
    }
    if (now < cmtFrames(15)) return 0;
    return backLineEnd(s);
}

int cmtBackLineHoldWatch(PlayStartState* s, s32 now) {
    const u8 h = holder();
    if (now > cmtFrames(25) || cmqGetActorTeam(h) == 1) return backLineEnd(s);
    const u8 line = cmqGetActorLine(h);
    if (line == 0 || line == 1) {
        // The flag rises on the run after the hand-over at the earliest, so the ball must still be
        // with such a holder then.
        s->backLineHold = 1;
        return 1;
    }
    // Deep in the negative half a holder from another line neither raises the flag nor ends the
    // watch.
    if (ballX() < -8079.0005f) return 0;
    return backLineEnd(s);
}

int cmtLongBallWatch(PlayStartState* s, CommentaryEventLog* log, s32 now) {
    if (now > cmtFrames(5) || ballX() >= 1280.0f) {
        s->longBallWatch = cmtLongBallClear;
        return 0;
    }
    if (!log || !log->isNew) return 0;
    const u8* R = log->events[0];
    if (!kickOfType(R, {5})) return 1;
    const u32 d = cmtDirectionOf(cmtEntryHalf(R, 38));
    if (d != 0 && d != 1 && d != 5) {
        s->longBallWatch = cmtLongBallClear;
        return 1;
    }
    f32 landing = 0.0f, kx = 0.0f;
    cmqGetLandingX(&landing);
    cmqGetActorPitchX(&kx, R[4]);
    // The kick must start below -6732.5 and land beyond 4039.5, so it covers more than 10772 units
    // along the pitch. The flag stands until the next run of the opening slot, where
    // cmtLongBallClear takes it down.
    if (landing > 4039.5002f && kx < -6732.5f) {
        s->earlyLongBall = 1;
        s->longBallWatch = cmtLongBallClear;
    }
    return 1;
}

int cmtLongBallClear(PlayStartState* s, CommentaryEventLog*, s32) {
    s->earlyLongBall = 0;
    s->longBallWatch = nullptr;
    return 1;
}

int cmtTurnoverWatch(PlayStartState* s, s32 now) {
    // If play stops or the work byte is set before a turnover is seen, the watch goes to its
    // clearing step and ends there.
    if (!cmqIsPlayRunning() || cmqGetWorkByteC()) {
        s->turnoverWatch = cmtTurnoverClear;
        return 1;
    }
    if (holderTeam() != 1) return 1;
    const u8* E = nullptr;
    cmqFindPresentationEntry(&E, 1);
    if (!E) return 1;
    f32 x = 0.0f, z = 0.0f;
    cmqGetActorPitchXZ(&x, &z, E[4]);
    if (x <= 3840.0f) {
        s->turnoverWatch = cmtTurnoverClear;
        return 0;
    }
    f32 v = z;
    // For a kick the lane is taken from the actor in byte 32 instead of the one in byte 4.
    if (cmtEntryWord(E, 0) == 1) cmqGetActorPitchZ(&v, E[32]);
    // For example, -4000 gives lane 4, 0 gives 7, and 3752 already gives 3, as the upper limit is
    // exclusive.
    s->turnoverLane = v < -3752.0f ? 4 : v < 3752.0f ? 7 : 3;
    s->earlyTurnover = 1;
    s->turnoverWatch = cmtTurnoverHold;
    s->turnoverTime = now;
    return 1;
}

int cmtTurnoverHold(PlayStartState* s, s32 now) {
    if (now > s->turnoverTime + cmtFrames(7)) s->turnoverWatch = cmtTurnoverClear;
    return 1;
}

int cmtTurnoverClear(PlayStartState* s, s32) {
    s->earlyTurnover = 0;
    s->turnoverLane = 0;
    s->turnoverWatch = nullptr;
    return 1;
}

int cmtFirstStoppageSlot(void* const* d) {
    if (!cmtGetSituation(3)) return 0;
    PlayStartState* s = stateOf(d);
    // Emptying the slot makes this happen once; only a new start of kind 1 arms it again.
    s->slots[1] = nullptr;
    s->firstStoppage = 1;
    return 1;
}

int cmtRandomSlot(void* const*) { return cmtRandPercent(80); }

int cmtRestartSlot(void* const* d) {
    PlayStartState* s = stateOf(d);
    CommentaryEventLog* log = logOf(d);
    ZoneStats* zone = zoneOf(d);
    f32 x = 0.0f, z = 0.0f;
    cmqGetActorPitchXZ(&x, &z, holder());
    s->restartInBand = cmtInAttackMiddle(x, z) ? 1 : 0;
    // The watches run before the time test, so they still get their turn on the last run, and
    // their pointers are dropped afterwards.
    if (s->flag10Watch) s->flag10Watch(s, zone);
    if (s->possessionWatch) s->possessionWatch(s, log);
    const s32 t = zone && log ? cmtMarkTime(zone, 0, log->kickoffTeam) : kNoMark;
    // The restart phase lasts cmtFrames(20) from mark 0 of the team that kicked off. After that
    // the slot clears its flags and removes itself.
    if (nowOf(zone) <= t + cmtFrames(20)) return 1;
    s->possessionWatch = nullptr;
    s->flag10Watch = nullptr;
    s->restartActive = 0;
    s->restartFlag10 = 0;
    s->slots[3] = nullptr;
    return 0;
}

int cmtFlag10Watch(PlayStartState* s, ZoneStats* zone) {
    if (!cmtGetSituation(10)) return 0;
    s->restartFlag10 = 1;
    s->flag10Watch = cmtFlag10Hold;
    // This mark is the starting time for cmtFlag10Hold, which must read the same row and team.
    // Without zone statistics the hold ends on its next run.
    if (zone) cmtMark(zone, 1, 0, 2);
    return 1;
}

int cmtFlag10Hold(PlayStartState* s, ZoneStats* zone) {
    if (zone && nowOf(zone) < cmtMarkTime(zone, 1, 0) + cmtFrames(5)) return 0;
    s->restartFlag10 = 0;
    s->flag10Watch = nullptr;
    return 1;
}

namespace {

// Passes the result through, so a caller can close the watch and return in one statement.
int possessionEnd(PlayStartState* s, int r) {
    s->otherTeamHolds = 0;
    s->possessionWatch = nullptr;
    return r;
}

}  // namespace

// Waits for a team other than the one that kicked off to win the ball within cmtFrames(10) runs. A
// team of 255 means nobody has it yet and the watch goes on.
int cmtRestartPossessionWatch(PlayStartState* s, CommentaryEventLog* log) {
    if (cmqGetCountdown() == 0) return possessionEnd(s, 0);
    s->restartTicks++;
    const u8 b = holderTeam();
    if (b == 255) return 0;
    if (s->restartTicks > cmtFrames(10)) return possessionEnd(s, 0);
    if (log && b == log->kickoffTeam) return 0;
    s->possessionWatch = cmtRestartPossessionHold;
    return 1;
}

int cmtRestartPossessionHold(PlayStartState* s, CommentaryEventLog* log) {
    if (cmqGetCountdown() == 0) return possessionEnd(s, 1);
    if (s->restartTicks > cmtFrames(10)) return possessionEnd(s, 0);
    const u8 b = holderTeam(), c = log ? log->kickoffTeam : 255;
    // If team 0 kicked off, a holder from team 1 keeps the flag up. The kick-off team winning the
    // ball back, or no holder at all, ends the watch and lowers it.
    if (b != c && b == (c ^ 1)) {
        s->otherTeamHolds = 1;
        return 1;
    }
    return possessionEnd(s, 1);
}
