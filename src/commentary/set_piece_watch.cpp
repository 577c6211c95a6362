// The set pieces after a foul (the free kick placed and taken, its outcome, the
// penalty) and the watch over stoppages with a replay.
#include "commentary/attempts.h"
#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/foul_watch.h"
#include "commentary/goal.h"
#include "commentary/lifecycle.h"
#include "commentary/line_set.h"
#include "commentary/match_info.h"
#include "commentary/play_watchers.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"
#include "entry_fields.h"
#include "match/match_actors.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_fouls.h"
#include "runtime/game_work.h"

#include <cmath>

namespace {

// Runs the commentary on stoppages, free kicks and penalties by polling match state and spawning
// one-shot line tasks. Task 6 swings between cmtReplayWait and cmtReplayWatch, raising situation
// 10 for the stoppage and 14 while a replay is shown, and it classifies the restart into a word
// that the replay line reads later. The free-kick and penalty watches step through their stages
// with task parameters. Lines take their records from the task's data slots, with the global
// record as fallback, fill a numbered condition set, say their event and end.
const u32 kTag = 151;
// Written through slot 3 when a stoppage begins and read by cmtSayReplay. Its address is also
// given out by cmtRestartKindWord, so it must outlive the tasks.
s32 gRestartKind = 0;

CommentaryEventLog* logOf(const CommentaryTask* t) {
    return t->data[0] ? static_cast<CommentaryEventLog*>(t->data[0]) : cmtEventLog();
}
// The slot is an argument because the layouts differ: task 6 keeps the match information in slot
// 5, the free-kick and penalty lines expect it in slot 1.
const CommentaryMatchInfo* infoOf(const CommentaryTask* t, u32 slot) {
    return t->data[slot] ? static_cast<const CommentaryMatchInfo*>(t->data[slot]) : cmiGet();
}
FoulRecord* foulOf(const CommentaryTask* t) {
    return t->data[4] ? static_cast<FoulRecord*>(t->data[4]) : cmtFoulRecord();
}
// Fits tasks whose slot 2 holds the lead tracker. Task 6 keeps the goal record there, so this must
// not be used on it or on lines that take over its slots.
const LeadTracker* leadOf(const CommentaryTask* t) {
    return t->data[2] ? static_cast<const LeadTracker*>(t->data[2]) : cmtLeadTracker();
}

u32 typeOf(const u8* e) { return u32(cmtEntryWord(e, 0)); }

CommentaryTask* spawn(u32 id, CmtTaskFn fn, const CommentaryTask* from) {
    return cmtSpawnLine(id, fn, from->priority, from, &kTag);
}

bool thirdOrMiddle(u32 actor) {
    f32 x = 0, z = 0;
    cmtActorXZ(actor, &x, &z);
    return cmtInAttackThird(x, z) || cmtInAttackMiddle(x, z);
}

}  // namespace

s32* cmtRestartKindWord() { return &gRestartKind; }

// The order here is a contract with the readers: slot 0 for logOf, 1 for the attempt record in
// cmtSayReplay, 2 for the goal record, 3 for the restart word and 5 for infoOf.
void cmtReplayWatchStart(void* const* block) {
    CommentaryTask* t = cmtTaskCreate(6, cmtReplayWait, 3, &kTag);
    if (!t) return;
    void* slots[8] = {cmtEventLog(), cmtAttemptRecord(), cmtGoalRecord(), &gRestartKind, cmtFoulRecord(),
                      block[0],      cmtEventLog(),      block[0]};
    cmtTaskLoadData(t, slots);
}

// The cases are tried in order, so a newest event of type 3 gives 4 whatever the camera actor's
// body state is. Every path writes a kind from 1 to 6.
int cmtRestartKind(s32* out, const CommentaryEventLog* log) {
    const u8 ka = cmqGetCameraByteA();
    // A camera byte of 255 means no actor here and falls back to actor 1; other values are reduced
    // below 23, so 25 becomes 2.
    const MatchActor* k = mchActor(ka == 255 ? 1 : ka % 23);
    if (typeOf(log->events[0]) == 3) {
        *out = 4;
    } else if (gmoBodyStateIs(k, 2, 0)) {
        // The split is inclusive: a heading of 40960 gives 1 and 40961 gives 5.
        const u16 h = cmqGetActorHeading(ka, 1);
        *out = h <= 40960 ? 1 : 5;
    } else if (gmoBodyStateIs(k, 4, 0)) {
        *out = 2;
    } else {
        // Compares distances from the centre, ignoring sign, with the line stored for the opposite
        // side. With that line at 5000, an actor at -4000 gives 3 and one at 5500 gives 6.
        const MatchRunState& r = gwbGet()->run;
        *out = std::fabs(r.sideLineC[(k->side & 1) ^ 1]) > std::fabs(k->pos[0]) ? 3 : 6;
    }
    return 1;
}

int cmtReplayWait(CommentaryTask* t) {
    if (!cmqMatchCondI()) return 0;
    cmtSetSituation(10, 1);
    CommentaryEventLog* log = logOf(t);
    cmtRestartWhenStopped(3, log, 4);
    s32* kind = t->data[3] ? static_cast<s32*>(t->data[3]) : &gRestartKind;
    cmtRestartKind(kind, log);
    const CmtGoalRecord* g = t->data[2] ? static_cast<const CmtGoalRecord*>(t->data[2]) : cmtGoalRecord();
    // A pending goal keeps the stoppage line back; the state still moves on to the replay watch.
    if (g->pending == 0) spawn(0x8000001c, cmtSayStoppageView, t);
    cmtTaskSetParam(t, 0, 0);
    // Parameter 1 is the latch that limits the replay line to one a stoppage, so it has to be
    // cleared before cmtReplayWatch takes over.
    cmtTaskSetParam(t, 1, 0);
    cmtTaskSetNext(t, cmtReplayWatch, &kTag);
    return 1;
}

int cmtReplayWatch(CommentaryTask* t) {
    // Refreshed on every run in this state, ahead of the test below, so the flag follows replays
    // that start and stop within one stoppage.
    cmtSetSituation(14, cmqIsReplayActive() ? 1 : 0);
    if (cmtGetSituation(14) && cmtTaskGetParam(t, 1) == 0) {
        const s32 d = s32(cmqGetPossessionSide()) - s32(cmqGetCameraWord());
        if (std::abs(d) < 7 && !cmtIsSpeaking() && cmqIsReplayActive() && gmoReplayKind() == 1) {
            if (CommentaryTask* n = cmtTaskCreate(0x8000001d, cmtSayReplay, t->priority, &kTag)) cmtTaskCopyData(n, t);
            // The latch is set even when no task could be created, so a failed attempt is not
            // repeated during this stoppage.
            cmtTaskSetParam(t, 1, 1);
        }
    }
    if (!cmqNotMatchCondH()) return 0;
    // Both situations are cleared on the way out; left set, they would go on holding back watchers
    // that test them, such as the carrier watch with situation 10.
    cmtSetSituation(10, 0);
    cmtSetSituation(14, 0);
    cmtTaskSetNext(t, cmtReplayWait, &kTag);
    return 1;
}

int cmtSayStoppageView(CommentaryTask* t) {
    const u8 a = cmqGetCameraByteB();
    const u8* e = nullptr;
    cmtFindSubjectRun(&e, a, 0);
    const f32 c = cmqGetCameraFloat();
    f32 fx = 0, fz = 0;
    cmtActorXZ(cmqGetCameraByteA(), &fx, &fz);
    CmtLine s(13);
    cmtBitsetSetTeamOf(&s.set, a);
    s.bit(0, cmtEndsWithin(24000));
    // The camera's one coordinate is its focus along the pitch; the focus
    // actor gives the side-to-side place.
    s.bit(1, std::fabs(c) > 9241.0f && std::fabs(fz) < 5160.0f);
    s.bit(4, e && cmtEntrySub(e, 4));
    s.bit(5, cmtInAttackMiddle(fx, fz));
    return s.sayAndEnd(31, t);
}

int cmtSayReplay(CommentaryTask* t) {
    // The replay may have ended between the spawn and this run. The line is then skipped, but the
    // task still ends.
    if (cmtGetSituation(14)) {
        const u8 a = cmqGetCameraByteA();
        cmtGetContext()->sayActor = a;
        const u8 team = cmqGetActorTeam(a);
        f32 x = 0;
        cmqGetActorPitchX(&x, a);
        const f32 c = cmqScaleBySide(a, 1, cmqGetCameraFloat());
        const s32 k = t->data[3] ? *static_cast<const s32*>(t->data[3]) : gRestartKind;
        const CmtAttemptRecord* ar =
            t->data[1] ? static_cast<const CmtAttemptRecord*>(t->data[1]) : cmtAttemptRecord();
        CmtLine s(15);
        cmtBitsetSetTeamOf(&s.set, a);
        s.bit(1, k == 4);
        s.bit(2, k == 1 && !cmiActorIsSpotlightOpponent(infoOf(t, 5), a));
        s.bit(6, k == 5);
        s.bit(7, std::fabs(c - x) < 1024.0f);
        s.bit(8, k == 3);
        // The team < 2 test must stand before the array read, because the team value is used as an
        // index.
        s.bit(9, x > 12057.0f && team < 2 && ar->attemptTimeA[team][0] < cmtFrames(2.3f));
        s.say(32);
    }
    cmtTaskEnd(t);
    return 1;
}

// Parameter 0 is the stage and parameter 1 counts runs after the first line. The count reaches 30
// on the thirtieth run in stage 1, which spawns the second line. Runs while the commentary is busy
// return early and are not counted. Stage 2 does nothing, and the task is not ended here.
int cmtFreeKickWatch(CommentaryTask* t) {
    if (cmtIsBusy()) return 0;
    switch (cmtTaskGetParam(t, 0)) {
    case 0:
        spawn(0x8000005b, cmtSayFreeKickPlaced, t);
        cmtTaskSetParam(t, 0, 1);
        break;
    case 1: {
        const s32 n = cmtTaskGetParam(t, 1) + 1;
        cmtTaskSetParam(t, 1, n);
        if (n > 29) {
            spawn(0x8000005c, cmtSayFreeKickTaken, t);
            cmtTaskSetParam(t, 0, 2);
        }
        break;
    }
    default: break;
    }
    return 1;
}

namespace {

void playerCounts(u32 n[2]) {
    for (u32 s = 0; s < 2; ++s) cmtCountMatchPlayers(&n[s], s);
}

}  // namespace

int cmtSayFreeKickPlaced(CommentaryTask* t) {
    const u8 k = cmqGetEventActor(nullptr, 7);
    const u8 team = cmqGetActorTeam(k);
    u32 n[2] = {};
    playerCounts(n);
    f32 p[3] = {};
    cmqGetRunVector(p);
    const f32 c = cmqScaleBySide(k, 1, p[0]);
    const u8 w = gmoSetPieceByte();
    const FoulRecord* f = foulOf(t);
    // The index check comes first; team ^ 1 then picks the other side's count.
    const bool fewer = team < 2 && n[team] < n[team ^ 1];
    CmtLine s(12);
    cmtBitsetSetTeam(&s.set, team);
    s.bit(0, c > 0);
    s.bit(1, f->zone == 4 && fewer);
    // Bits 2 and 7 are strict on both sides, so a value of exactly 5401 sets neither.
    s.bit(2, c > 5401.0f);
    s.bit(7, c < 5401.0f);
    s.bit(3, cmtOutside(gmoBodyAngleTo(mchActor(k % 23), p[0]), 0x3000, 0xd000));
    s.bit(9, w == 0);
    s.bit(10, w == 1);
    return s.sayAndEnd(58, t);
}

int cmtSayFreeKickTaken(CommentaryTask* t) {
    const u8 k = cmqGetEventActor(nullptr, 7);
    const u8 team = cmqGetActorTeam(k);
    f32 p[3] = {};
    cmqGetRunVector(p);
    const f32 b = cmqScaleBySide(k, 1, p[0]), c = cmqScaleBySide(k, 1, p[2]);
    u32 j = 0;
    const u8 first = cmqGetLinkedActorB(k);
    // Starts at 1, which leaves out the side's first actor, and skips the kicker, so j counts the
    // other team-mates in the box.
    for (u32 i = 1; i <= 10; ++i) {
        const u32 a = first + i;
        if (a == k) continue;
        f32 x = 0, z = 0;
        cmtActorXZ(a, &x, &z);
        if (cmtInAttackBox(x, z)) j++;
    }
    const bool quiet = cmqGetStatBalance(0) + cmqGetStatBalance(1) + cmqCountTeamStats21And22(0) +
                           cmqCountTeamStats21And22(1) == 0;
    const bool third = cmtInAttackThird(b, c) != 0;
    const LeadTracker* lead = leadOf(t);
    // A team value above 1 gives 0, which is below the 13 tested by bits 5 and 8.
    const s32 m = team < 2 ? cmtLeadAggCode(lead, team) : 0;
    const u8 o = gmoSetPieceByte();
    u32 n[2] = {};
    playerCounts(n);
    const CommentaryMatchInfo* info = infoOf(t, 1);
    const FoulRecord* f = foulOf(t);
    CmtLine s(57);
    cmtBitsetSetTeam(&s.set, team);
    // The distance bits overlap on purpose of the conditions: 8000 sets 0, 31, 37, 27 and 43, 7000
    // drops 43, and 6700 leaves just 27. Bits 27 and 28 exclude each other.
    for (s32 bit : {0, 31, 37}) s.bit(bit, b > 6732.5f);
    s.bit(27, b >= 6681.0f);
    s.bit(28, b < 6681.0f);
    s.bit(43, b > 7961.0f);
    s.bit(51, b > 7961.0f && quiet);
    s.bit(1, cmiHasSpotlightTeam(info) != 0);
    s.bit(4, cmiActorIsSpotlightSide(info, k) != 0);
    s.bit(7, cmiActorIsSpotlightOpponent(info, k) != 0);
    s.bit(2, quiet && third);
    s.bit(3, third || cmtInAttackMiddle(b, c));
    s.bit(5, m < 13);
    s.bit(8, cmqGetCountdown() == 0 && cmqGetPeriod() == 1 && m < 13);
    s.bit(9, f->zone == 4 && team < 2 && n[team] < n[team ^ 1]);
    s.bit(13, cmtIsStarPlayer(k) != 0);
    s.bit(19, cmqGetActorOverlayMetric(k) < 37748736.0f);
    // Two one-of-many groups: a set-piece byte of 2 to 5 sets bit 32 to 35, and 2 to 6 players in
    // the box set bit 38 to 42. A byte of 3 gives 33 and a count of 4 gives 40; values outside the
    // ranges set nothing.
    for (u32 i = 0; i < 4; ++i) s.bit(s32(32 + i), o == 2 + i);
    for (u32 i = 0; i < 5; ++i) s.bit(s32(38 + i), j == 2 + i);
    s.bit(44, cmtLeadBothGoalless(lead) != 0);
    s.bit(45, team < 2 && cmtLeadNextAggCode(lead, team) == 13);
    s.bit(50, team == lead->aggCandidate);
    s.bit(56, team < 2 && cmtLeadScoreCode(lead, team) > 13);
    return s.sayAndEnd(59, t);
}

// The event 0 line goes first, with its flag raised only for a type 3 event in the attacking third
// or middle while cmtBusyFor(24000) holds. If event 60 is then said, tasks 0x80000001 and
// 0x80000016 are killed. Otherwise a kick with contact 12 from those zones is handed to the
// kick-at-goal line.
int cmtSayFreeKickOutcome(CommentaryTask* t) {
    const CommentaryEventLog* log = logOf(t);
    const u8* e = log->events[0];
    const u8 actor = e[4];
    f32 x = 0, z = 0;
    cmtActorXZ(actor, &x, &z);
    bool a = false;
    if (cmtBusyFor(24000) && typeOf(e) == 3) a = thirdOrMiddle(actor);
    cmtSayEvent0(a);
    CmtLine s(6);
    s.bit(1, cmqForwardOverlayA(0, 0) != 0);
    s.bit(3, typeOf(e) == 3);
    s.bit(4, cmtInAttackThird(x, z) != 0);
    s.bit(5, cmtInAttackMiddle(x, z) && !cmtIsBusy());
    if (s.say(60)) {
        cmtTaskKillById(0x80000001);
        cmtTaskKillById(0x80000016);
    } else if (typeOf(e) == 1 && e[5] == 12 && thirdOrMiddle(actor)) {
        // The kick-at-goal line ends the task it runs in.
        cmtSayKickAtGoal(t);
        cmtTaskKillById(0x80000016);
        return 1;
    }
    cmtTaskEnd(t);
    return 1;
}

// Parameter 0 makes the award line a one-off, however many runs pass before the next event. That
// event ends the watch unless the period is 0 and both sides are goalless, the one case in which
// the keeper's touch is looked for.
int cmtPenaltyWatch(CommentaryTask* t) {
    if (!cmtTaskGetParam(t, 0)) {
        spawn(0x80000047, cmtSayPenaltyAwarded, t);
        cmtTaskSetParam(t, 0, 1);
    }
    if (!logOf(t)->isNew) return 0;
    if (cmqGetPeriod() != 0 || !cmtLeadBothGoalless(leadOf(t))) {
        cmtTaskEnd(t);
        return 1;
    }
    cmtTaskSetNext(t, cmtPenaltyKeeperTouch, &kTag);
    return 1;
}

int cmtPenaltyKeeperTouch(CommentaryTask* t) {
    CommentaryEventLog* log = logOf(t);
    if (!log->isNew) return 0;
    const u8 a = log->events[0][4];
    const u8 team = cmqGetActorTeam(a);
    // The flag lives in the event log, not in the task, so it remains after the task ends on the
    // next line.
    if (cmqIsGoalkeeper(a) && team < 2) log->keeperTouched[team] = 1;
    cmtTaskEnd(t);
    return 1;
}

int cmtSayPenaltyAwarded(CommentaryTask* t) {
    const u8 team = cmqGetActorTeam(cmqGetEventActor(nullptr, 6));
    const LeadTracker* lead = leadOf(t);
    const bool g = cmtLeadBothGoalless(lead) != 0;
    // Teams above 1 fall back to 0 here and for the code below, which keeps bits 1, 6 and 16
    // clear.
    const s32 sc = team < 2 ? lead->nextScoreCode[team] : 0;
    const s32 a = team < 2 ? cmtLeadNextAggCode(lead, team) : 0;
    CmtLine s(27);
    cmtBitsetSetTeam(&s.set, team);
    s.bit(1, a == 13);
    s.bit(6, a >= 14 && team == lead->aggCandidate);
    s.bit(11, g);
    s.bit(16, sc >= 17 && !g);
    s.bit(21, cmiIsFinal(infoOf(t, 1)) && cmtIsCode15or16(u32(a)) && cmqGetMatchMinute() >= 76);
    return s.sayAndEnd(62, t);
}
