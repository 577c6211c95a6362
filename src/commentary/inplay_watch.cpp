// The in-play watchers: a shot-type event, the ball holder's possession, the
// follow chain of take-overs, pairs of controls and the marked actor.
#include "commentary/kick_fields.h"
#include "commentary/engine.h"
#include "commentary/lifecycle.h"
#include "commentary/line_set.h"
#include "commentary/lines_followups.h"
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

#include <cmath>
#include <cstring>

namespace {

const u32 kTag = 137;
CmtChanceWatch W{};

// Word 0 of an entry is its type. A null entry gives 0, which none of the type tests here look
// for, so callers can test the type first and then read the bytes.
u32 typeOf(const u8* e) { return e ? u32(cmtEntryWord(e, 0)) : 0; }
bool kickOf(const u8* e, u32 k) { return e && kick::kickOf(e, {u8(k)}); }
bool atGoal(const u8* e) { return kickOf(e, 7) || kickOf(e, 8); }

// Folds any actor number into the 23 bodies, so 25 gives body 2; 255 is sent to body 1.
const MatchActor* bodyOf(u32 actor) { return mchActor(actor == 255 ? 1 : actor % 23); }

CommentaryTask* spawn(u32 id, CmtTaskFn fn, s32 priority, const CommentaryTask* from) {
    return cmtSpawnLine(id, fn, priority, from, &kTag);
}

// Slot layouts: the shot watch reads log, zone, info, lead; the follow chain
// chance record, zone, log, info.
CommentaryEventLog* slotLog(const CommentaryTask* t, u32 i) {
    // An empty slot falls back to the shared object, so a task works even if it was started
    // without that pointer. The other slot helpers do the same.
    return t->data[i] ? static_cast<CommentaryEventLog*>(t->data[i]) : cmtEventLog();
}
ZoneStats* slotZone(const CommentaryTask* t, u32 i) {
    return t->data[i] ? static_cast<ZoneStats*>(t->data[i]) : cmtZoneStats();
}
const CommentaryMatchInfo* slotInfo(const CommentaryTask* t, u32 i) {
    return t->data[i] ? static_cast<const CommentaryMatchInfo*>(t->data[i]) : cmiGet();
}
CmtChanceWatch* chanceOf(const CommentaryTask* t) {
    return t->data[0] ? static_cast<CmtChanceWatch*>(t->data[0]) : &W;
}

s32 now(const ZoneStats* z) { return s32(cmtActiveFrames(z)); }

}  // namespace

CmtChanceWatch* cmtChanceWatch() { return &W; }

void cmtChanceWatchInit(int) {
    W = CmtChanceWatch{};
    W.firstTime = W.secondTime = kNoMark;
    // 171 is the resting value: cmtChanceRest writes it back once the watched actor has left the
    // recorded state.
    W.state = 171;
}

void cmtStartShotWatch(void* const* block) {
    // The incoming block holds info, log, lead and zone in that order, and each starter rearranges
    // it to the slot layout its own task reads. A change in one order needs the same change in the
    // slot helpers' indexes.
    void* slots[8] = {block[1], block[3], block[0], block[2], nullptr, nullptr, nullptr, nullptr};
    if (CommentaryTask* t = cmtTaskCreate(26, cmtShotTypeWatch, 4, &kTag)) cmtTaskLoadData(t, slots);
}

void cmtStartMarkWatch(CommentaryMatchInfo* info) {
    void* slots[8] = {info};
    if (CommentaryTask* t = cmtTaskCreate(45, cmtMarkWatch, 7, &kTag)) cmtTaskLoadData(t, slots);
}

void cmtStartPossessionWatch(void* const* block) {
    void* slots[8] = {block[3], block[1]};
    if (CommentaryTask* t = cmtTaskCreate(18, cmtPossessionWatch, 4, &kTag)) cmtTaskLoadData(t, slots);
}

void cmtStartFollowWatch(void* const* block) {
    void* slots[8] = {&W, block[3], block[1], block[0]};
    if (CommentaryTask* t = cmtTaskCreate(19, cmtFollowWait, 6, &kTag)) cmtTaskLoadData(t, slots);
}

void cmtStartChanceWatch(void* const* block) {
    void* slots[8] = {&W, block[3], block[1], block[0]};
    if (CommentaryTask* t = cmtTaskCreate(16, cmtChanceFollowWait, 7, &kTag)) {
        cmtTaskLoadData(t, slots);
        // 255 marks that no take-over has been recorded yet; cmtChanceRest restores it before the
        // chain starts again.
        cmtTaskSetParam(t, 0, 255);
        cmtTaskSetParam(t, 1, 255);
    }
}

void cmtStartPairWatch(CommentaryEventLog* log) {
    if (CommentaryTask* t = cmtTaskCreate(10, cmtPairWatch, 7, &kTag)) cmtTaskSetData(t, log, 0);
}

// Body of tasks that are raised for their id and parameters alone: it says nothing and ends on its
// first run.
int cmtWatchMarkerEnd(CommentaryTask* t) {
    cmtTaskEnd(t);
    return 1;
}

// Stays installed and reacts to each new entry of type 2. The mark is set before the line task is
// raised, because that task reads the interval for the same mark and team in bit 17.
int cmtShotTypeWatch(CommentaryTask* t) {
    CommentaryEventLog* log = slotLog(t, 0);
    if (!log->isNew || typeOf(log->events[0]) != 2) return 0;
    const u8 team = cmqGetActorTeam(log->events[0][4]);
    cmtMark(slotZone(t, 1), 2, team, 2);
    spawn(0x80000015, cmtSayShotType, 4, t);
    cmtStartFollow33(log);
    return 1;
}

int cmtSayShotType(CommentaryTask* t) {
    const CommentaryEventLog* log = slotLog(t, 0);
    const ZoneStats* zs = slotZone(t, 1);
    const CommentaryMatchInfo* info = slotInfo(t, 2);
    const LeadTracker* lead = t->data[3] ? static_cast<const LeadTracker*>(t->data[3]) : cmtLeadTracker();
    const u8* e = log->events[0];
    // Becomes 255 when the actor has no team, and the tests below check for a value under 2 before
    // using it as an index.
    const u8 a = e[4], team = cmqGetActorTeam(a), other = team < 2 ? u8(team ^ 1) : 255;
    f32 x = 0, z = 0;
    cmtActorXZ(a, &x, &z);
    const u8 *r1 = nullptr, *r2 = nullptr;
    cmqFindSubjectEntry(log->events[0], &r1, 1);
    cmqFindSubjectEntry(log->events[0], &r2, 2);
    const u8 k = e[5];
    const bool b3 = r1 && u32(cmtEntryWord(e, 36)) < 1638400u;
    const u16 ang = cmqGetActorBallAngle(a);
    const bool otherGoalless = other < 2 && cmtLeadGoalless(lead, other);
    CmtLine s(38);
    cmtBitsetSetTeam(&s.set, team);
    // 57344 is 65536 - 8192, so the angle must lie within an eighth of a turn either side of zero:
    // 3000 and 60000 pass, 20000 does not.
    s.bit(0, cmtEndsWithin(24000) && (cmtLanguageIs(1, {5}) || b3 || ang < 8192 || ang > 57344));
    const bool own = x < -9241.0f && std::fabs(z) < 5160.0f;
    s.bit(1, own);
    s.bit(2, cmiActorIsSpotlightSide(info, a) != 0);
    s.bit(3, b3);
    s.bit(4, atGoal(r1) && cmqGetSideFlagB(a) && k == 16);
    s.bit(5, team < 2 && lead->scoreCode[team] > 14 && otherGoalless);
    s.bit(6, atGoal(r1) && k == 16);
    s.bit(7, atGoal(r1));
    s.bit(10, kickOf(r1, 8));
    s.bit(15, !own);
    s.bit(17, team < 2 && cmtMarkInterval(zs, 2, team) < cmtFrames(15));
    s.bit(19, otherGoalless);
    s.bit(29, otherGoalless);
    s.bit(20, other < 2 && lead->aggCode[other] < 13);
    s.bit(24, k == 16);
    s.bit(25, b3);
    s.bit(31, b3);
    s.bit(27, !b3);
    const bool r1dead = (typeOf(r1) == 7 && (r1[32] == 2 || r1[32] == 3)) || (typeOf(r1) == 9 && r1[32] == 2);
    // A missing second entry has type 0, so it does not cancel the bit; only a type 3 entry with
    // code 8 does.
    s.bit(34, r1dead && !(typeOf(r2) == 3 && r2[32] == 8));
    s.bit(35, cmtEntryWord(e, 40) != 0);
    // Bit 0 of byte 6 splits kick 4 into two exclusive cases, 37 when clear and 36 when set.
    const bool b37 = kickOf(r1, 4) && !(r1[6] & 1);
    s.bit(37, b37);
    s.bit(36, kickOf(r1, 4) && !b37);
    // Only once the line has been accepted, and in that language, are the other line tasks killed
    // or blocked; a refused line leaves them alone.
    if (s.say(22) && cmtLanguageIs(1, {5})) {
        cmtTaskKillById(0x8000000e);
        for (u32 id : {0x8000000cu, 0x80000011u, 0x80000012u}) cmtTaskBlockId(id, 4);
    }
    cmtTaskEnd(t);
    return 1;
}

// Raises one marker carrying the query result and the marked actor, then waits in cmtMarkWatchWait
// until the commentary is no longer busy. Without that step the same mark would raise a marker on
// every pass.
int cmtMarkWatch(CommentaryTask* t) {
    u8 m = 0;
    if (!cmqGetMarkedActor(&m) || cmqGetWorkByteC()) return 0;
    const int c = gmoMarkQuery(&m);
    if (!c) return 0;
    if (CommentaryTask* n = spawn(0x80000062, cmtWatchMarkerEnd, t->priority, t)) {
        cmtTaskSetParam(n, 0, c);
        cmtTaskSetParam(n, 1, m);
    }
    cmtTaskSetNext(t, cmtMarkWatchWait, &kTag);
    return 1;
}

int cmtMarkWatchWait(CommentaryTask* t) {
    if (cmtIsBusy()) return 0;
    cmtTaskSetNext(t, cmtMarkWatch, &kTag);
    return 1;
}

int cmtPossessionWatch(CommentaryTask* t) {
    ZoneStats* zs = slotZone(t, 0);
    CommentaryEventLog* log = slotLog(t, 1);
    const u8 h = cmqGetTouchRecord(0);
    if (h == 0 || h == 255) return 0;
    const u8 team = cmqGetActorTeam(h);
    const s32 n = now(zs);
    // Forgets the recorded possession when the other team has the ball or when more than
    // cmtFrames(10) has passed since it was counted.
    if (log->possessionTeam != 255 &&
        (log->possessionTeam != team || s64(n) - log->possessionTime > cmtFrames(10)))
        log->possessionTeam = 255;
    if (!cmqIsPlayRunning() || cmtGetSituation(10) || cmtGetSituation(11) || !cmqPlayerFlag(cmqGetActorSide(h)))
        return 0;
    // Keeps 300 frames between possession lines. The subtraction is done in s64 so that no pair of
    // s32 times can overflow.
    if (s64(n) - log->saidTime < 300) return 1;
    // Counts a possession at most once in 300 frames: after one at 1000, frame 1200 adds nothing
    // and 1301 does. The team test guards the index into the counts.
    if (s64(n) - log->possessionTime > 300 && team < 2) {
        log->possessionTime = n;
        log->possessionTeam = team;
        log->possessionCount[team]++;
    }
    spawn(0x80000009, cmtSayPossession, 5, t);
    return 0;
}

int cmtSayPossession(CommentaryTask* t) {
    // No bit is ever set; the line has no conditions and the set is there only because cmtSay
    // takes one.
    u32 word = 0;
    ConditionBitset set;
    cmtBitsetInit(&set, 1, &word);
    if (cmtSay(13, &set, 1)) {
        // Written only after the line was accepted, so a refused one can be tried again without
        // the 300-frame pause.
        slotLog(t, 1)->saidTime = now(slotZone(t, 0));
        for (u32 id : {0x80000011u, 0x8000000cu, 0x8000000eu, 0x80000006u}) cmtTaskKillById(id);
    }
    cmtTaskEnd(t);
    return 1;
}

namespace {

// The waiting state of the follow chain: a take-over by a player the
// engine is watching.
bool takeOver(CommentaryTask* t) {
    // Needs a new type 10 entry with code 1 to 3 and a body condition on the actor. Parameter 0
    // then holds who took over and parameter 1 the actor of the entry before, which the later
    // states rely on.
    const CommentaryEventLog* log = slotLog(t, 2);
    const u8* e = log->events[0];
    if (!log->isNew || typeOf(e) != 10 || e[32] < 1 || e[32] > 3) return false;
    if (!gmoBodyCondition(u8(bodyOf(e[4])->id))) return false;
    cmtTaskSetParam(t, 0, e[4]);
    cmtTaskSetParam(t, 1, log->events[1][4]);
    return true;
}

bool lineAllowed(const CommentaryTask* t) {
    return !cmtTaskHasCallback(12, cmtPassLostWait) && slotLog(t, 2)->holdCount == 0;
}

int classify(const CommentaryTask* t, int* out) {
    *out = 0;
    return gmoBodyClassify(u8(bodyOf(u32(cmtTaskGetParam(t, 0)))->id), out);
}

}  // namespace

int cmtFollowWait(CommentaryTask* t) {
    if (!takeOver(t)) return 0;
    cmtTaskSetNext(t, cmtFollowOn, &kTag);
    return 1;
}

// Waits while the classification is anything but 1, 2 or 255. Codes 1 and 2 may raise the line,
// 255 gives up silently, and all three lead back to cmtFollowWait.
int cmtFollowOn(CommentaryTask* t) {
    int out = 0;
    const int c = classify(t, &out);
    if (c != 1 && c != 2 && c != 255) return 0;
    if (c != 255 && lineAllowed(t)) {
        if (CommentaryTask* n = spawn(0x80000006, cmtSayFollowed, t->priority, t)) {
            cmtTaskCopyParams(n, t);
            // Set after the copy, so that it is not overwritten; cmtSayFollowed reads it for bits
            // 4 and 13.
            cmtTaskSetParam(n, 2, out);
        }
    }
    cmtTaskSetNext(t, cmtFollowWait, &kTag);
    return 1;
}

int cmtChanceFollowWait(CommentaryTask* t) {
    if (!takeOver(t)) return 0;
    cmtTaskSetParam(t, 2, 0);
    cmtTaskSetParam(t, 3, 0);
    cmtTaskSetNext(t, cmtChanceFollowOn, &kTag);
    return 1;
}

int cmtChanceFollowOn(CommentaryTask* t) {
    // Remembers the latest frame at which the previous actor was in state 20. The value travels to
    // the marker with the copied parameters and is cleared afterwards.
    if (cmqIsActorInState(u32(cmtTaskGetParam(t, 1)), 20)) cmtTaskSetParam(t, 3, now(slotZone(t, 1)));
    int out = 0;
    const int c = classify(t, &out);
    if (c != 1 && c != 2 && c != 255) return 0;
    // Unlike cmtFollowOn, this also raises its marker for code 255.
    if (lineAllowed(t)) {
        if (CommentaryTask* n = spawn(0x80000004, cmtWatchMarkerEnd, 9, t)) cmtTaskCopyParams(n, t);
    }
    cmtTaskSetParam(t, 3, 0);
    cmtTaskSetNext(t, cmtChanceRest, &kTag);
    return 1;
}

// Holds the chain until the watched actor leaves the recorded state. One language then goes on to
// cmtChanceAlert, while the others clear the actors and wait for the next take-over.
int cmtChanceRest(CommentaryTask* t) {
    CmtChanceWatch* w = chanceOf(t);
    if (cmqIsActorInState(w->actor, w->state)) return 0;
    w->state = 171;
    if (cmtLanguageIs(1, {5})) {
        cmtTaskSetNext(t, cmtChanceAlert, &kTag);
    } else {
        cmtTaskSetParam(t, 0, 255);
        cmtTaskSetParam(t, 1, 255);
        cmtTaskSetNext(t, cmtChanceFollowWait, &kTag);
    }
    return 1;
}

// Looks for one of two situations and records actor, rival, step count and position for it. States
// 12 and 13 tell cmtChanceRest what to wait for, so the same situation is not reported twice.
int cmtChanceAlert(CommentaryTask* t) {
    CmtChanceWatch* w = chanceOf(t);
    const u8 v = cmqGetSidePlayFlag(cmqGetTouchRecord(0)) != 1 ? 1 : 0;
    f32 x = 0, z = 0;
    if (cmqOverlayTestB(&w->actor, v)) {
        cmtActorXZ(w->actor, &x, &z);
        if (cmtInBuildUp(x, z)) spawn(0x80000004, cmtWatchMarkerEnd, 9, t);
        w->state = 12;
    } else if (cmqOverlayTestA(&w->actor, v)) {
        cmtActorXZ(w->actor, &x, &z);
        const u8 team = cmqGetActorTeam(w->actor);
        if (team < 2) {
            s32* c = slotLog(t, 2)->chanceTimes[team];
            // Keeps the three latest times, oldest first: 100, 200, 300 followed by 400 becomes
            // 200, 300, 400.
            c[0] = c[1];
            c[1] = c[2];
            c[2] = now(slotZone(t, 1));
        }
        if (!cmtPitchCompare(3, x, 9241.0f, z) || cmtInOwnBox(x, z)) return 0;
        spawn(0x80000005, cmtWatchMarkerEnd, 9, t);
        w->state = 13;
    } else {
        return 0;
    }
    cmqGetOpposingLeadActor(&w->rival, w->actor);
    cmqGetStepCount(&w->stamp);
    w->x = x;
    w->z = z;
    cmtTaskSetNext(t, cmtChanceRest, &kTag);
    return 1;
}

int cmtSayFollowed(CommentaryTask* t) {
    const u8 a = u8(cmtTaskGetParam(t, 0));
    const CommentaryEventLog* log = slotLog(t, 2);
    const CommentaryMatchInfo* info = slotInfo(t, 3);
    f32 x = 0, z = 0;
    cmtActorXZ(a, &x, &z);
    const u8* run = nullptr;
    const bool found = cmtFindSubjectRun(&run, a, 1) && run;
    // Distance between the newest entry and the earlier run of this actor, or 0 when there is
    // none, which keeps bits 3 and 12 clear.
    const s32 s = found ? cmtEntryWord(log->events[0], 24) - cmtEntryWord(run, 24) : 0;
    const bool third = cmtOnPitch(x, z) && x > 7680.0f;
    const u8* e0 = log->events[0];
    const bool spot = cmiActorIsSpotlightSide(info, a) != 0;
    CmtLine set(19);
    cmtBitsetSetTeamOf(&set.set, a);
    set.bit(0, !cmqGetWorkByteC() && cmtEndsWithin(24000) && !cmtGetSituation(3) && !cmtGetSituation(11));
    set.bit(1, third);
    set.bit(2, cmqGetCountdown() == 0);
    const bool gap = found && s > 0 && s > cmtFrames(1) && s < cmtFrames(6);
    set.bit(3, gap);
    set.bit(12, gap);
    set.bit(4, cmtTaskGetParam(t, 2) != 0);
    set.bit(13, cmtTaskGetParam(t, 2) != 0);
    set.bit(6, cmtOnPitch(x, z) && x > 3840.0f && x < 7680.0f);
    set.bit(7, spot);
    set.bit(11, spot);
    // Overlaps with bit 6: x = 5000 sets both, 7000 sets only 6, and -1000 sets only this one of
    // the two.
    set.bit(10, !third && std::fabs(x) < 6681.0f);
    set.bit(15, x > 0 && a != e0[4]);
    set.bit(16, x < 0);
    const u8 kick = e0[33];
    set.bit(17, typeOf(e0) == 1 && (kick < 6 || kick > 15 || cmtIsCodeSet(kick)));
    set.bit(18, cmqGetActorStateValue(a) < 512 && cmtAnyBelow(a, 2, 0x240000) == 0);
    // Removes the two competing line tasks only when this line was accepted.
    if (set.say(18)) {
        cmtTaskKillById(0x8000000a);
        cmtTaskKillById(0x80000011);
    }
    cmtTaskEnd(t);
    return 1;
}

// Two entries in a row of control type 4 or 5 by different actors raise a marker. Only the newest
// entry's type is tested, and the watcher itself stays installed for the next pair.
int cmtPairWatch(CommentaryTask* t) {
    const CommentaryEventLog* log = slotLog(t, 0);
    const u32 ty = typeOf(log->events[0]);
    if (!log->isNew || (ty != 4 && ty != 5) || log->events[0][4] == log->events[1][4]) return 0;
    if (CommentaryTask* n = cmtTaskCreate(0x80000002, cmtWatchMarkerEnd, 7, &kTag)) cmtTaskSetData(n, t->data[0], 0);
    return 1;
}
