// The period-end and break watchers: the end of a period (J) and the two kinds
// of break in play (L, P), their lines and the reset of the in-play watchers.
#include "commentary/kick_fields.h"
#include "commentary/engine.h"
#include "commentary/foul_watch.h"
#include "commentary/goal.h"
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
#include "football/match_team_data.h"
#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_fouls.h"

#include <cmath>

namespace {

const u32 kTag = 138;
// Each flag records that its break line has been said, which keeps cmtSayBreak from offering it
// again until cmtStartPeriodWatch clears both.
u8 gLineFlagA = 0, gLineFlagB = 0;

// These four readers prefer the record in the task's own data slot and fall back to the shared
// one, so a task created without data still has something to read. Their slot numbers must agree
// with the array in cmtStartPeriodWatch.
CommentaryEventLog* logOf(const CommentaryTask* t) {
    return t->data[0] ? static_cast<CommentaryEventLog*>(t->data[0]) : cmtEventLog();
}
ZoneStats* zoneOf(const CommentaryTask* t) {
    return t->data[1] ? static_cast<ZoneStats*>(t->data[1]) : cmtZoneStats();
}
const LeadTracker* leadOf(const CommentaryTask* t) {
    return t->data[2] ? static_cast<const LeadTracker*>(t->data[2]) : cmtLeadTracker();
}
const CommentaryMatchInfo* infoOf(const CommentaryTask* t) {
    return t->data[4] ? static_cast<const CommentaryMatchInfo*>(t->data[4]) : cmiGet();
}

// A null entry has type 0. The tests below rely on this: they are false for null and never read
// its bytes.
u32 typeOf(const u8* e) { return e ? u32(cmtEntryWord(e, 0)) : 0; }
bool kickOf(const u8* e, u32 k) { return e && kick::kickOf(e, {u8(k)}); }
bool atGoal(const u8* e) { return kickOf(e, 7) || kickOf(e, 8); }
bool dead(const u8* e) {
    return (typeOf(e) == 7 && (e[32] == 2 || e[32] == 3)) || (typeOf(e) == 9 && e[32] == 2);
}

CommentaryTask* spawn(u32 id, CmtTaskFn fn, s32 priority, const CommentaryTask* from) {
    return cmtSpawnLine(id, fn, priority, from, &kTag);
}

// The break-task picker's hand-over, as the kick-off watcher does it.
void passOnBreakTask(CommentaryTask* t) {
    u32 id = 0;
    CmtTaskFn fn = nullptr;
    // The picker works on the task's parameters from number 3 on, and those are handed to the new
    // task as its data slot 3.
    if (!cmtPickBreakTask(&t->params[3], &id, &fn) || !fn) return;
    if (CommentaryTask* n = spawn(id, fn, t->priority, t)) {
        cmtTaskSetData(n, &t->params[3], 3);
        cmtTaskSetParam(n, 0, 5);
    }
    // Parameter 1 is set once a task has been picked, even if it could not be created.
    cmtTaskSetParam(t, 1, 1);
}

// The interruption is over: play on with fresh in-play watchers.
void playOn(CommentaryTask* t, std::initializer_list<u32> flags, CmtTaskFn wait) {
    for (u32 f : flags) cmtSetSituation(f, 0);
    cmtTaskSetParam(t, 3, 0);
    cmtInstallLateTriggers();
    cmtTaskDelayById(28, 120);
    cmtTaskSetNext(t, wait, &kTag);
}

s32 statsOf(u32 team) { return cmqCountTeamStats21And22(team); }

// The mode byte of a side's team record.
u8 sideModeByte(u32 side) {
    const SideTeamRecord* r = mtdSideTeam(int(side & 1));
    return r ? r->lastByte : 0;
}

}  // namespace

u8 cmtBreakLineFlagA() { return gLineFlagA; }
u8 cmtBreakLineFlagB() { return gLineFlagB; }

void cmtStartPeriodWatch(void* const* block) {
    gLineFlagA = gLineFlagB = 0;
    // Both tasks get the same slots. The order is fixed by the readers above: log in 0, zone
    // statistics in 1, lead tracker in 2 and match information in 4.
    void* slots[8] = {cmtEventLog(), cmtZoneStats(), cmtLeadTracker(), nullptr,
                      block[0],      cmtFoulRecord(), cmtEventLog(),   cmtGoalRecord()};
    if (CommentaryTask* t = cmtTaskCreate(21, cmtPeriodEndWait, 3, &kTag)) cmtTaskLoadData(t, slots);
    if (CommentaryTask* t = cmtTaskCreate(20, cmtBreakWait, 3, &kTag)) cmtTaskLoadData(t, slots);
}

// Polls until condition J holds, then acts once: it raises situations 3 and 4, marks the time,
// starts the marker and line tasks and moves on to cmtPeriodEndRest. Without that change of step
// the same period end would be announced on each run.
int cmtPeriodEndWait(CommentaryTask* t) {
    if (!cmqMatchCondJ()) return 0;
    cmtSetSituation(3, 1);
    cmtSetSituation(4, 1);
    const u8 a = cmqGetWorkByteD();
    const u8 team = cmqGetActorTeam(a);
    cmtMark(zoneOf(t), 5, team, 2);
    cmtRestartWhenStopped(3, logOf(t), 4);
    if (CommentaryTask* m = cmtTaskCreate(0x8000001e, cmtWatchMarkerEnd, 21, &kTag)) {
        cmtTaskSetParam(m, 0, team);
        cmtTaskSetParam(m, 1, a);
    }
    // The line is given the other team, so team 0 passes 1. A team number outside 0 and 1 passes
    // 255, since flipping its low bit would only make another invalid number.
    if (CommentaryTask* n = spawn(32, cmtSayPeriodEnd, 21, t)) cmtTaskSetParam(n, 0, team < 2 ? team ^ 1 : 255);
    cmtTaskSetNext(t, cmtPeriodEndRest, &kTag);
    return 1;
}

int cmtPeriodEndRest(CommentaryTask* t) {
    // The hand-over comes before the test, so it is also tried on the run in which the condition
    // ends.
    passOnBreakTask(t);
    if (cmqMatchCondJ()) return 0;
    playOn(t, {3, 4}, cmtPeriodEndWait);
    return 1;
}

// Either condition starts a break. If both hold, situations 5 and 6 are both raised but only the L
// branch speaks; the interruption line and the break watch belong to P alone.
int cmtBreakWait(CommentaryTask* t) {
    const int p = cmqMatchCondP(), l = cmqMatchCondL();
    if (!p && !l) return 0;
    cmtSetSituation(3, 1);
    if (p) cmtSetSituation(5, 1);
    if (l) cmtSetSituation(6, 1);
    cmtRestartWhenStopped(3, logOf(t), 4);
    if (l) {
        spawn(0x8000001f, cmtSayPeriodEnd, 26, t);
    } else {
        // The team comes from the actor linked to the work byte and not from that actor itself;
        // cmtSayInterruption finds its team the same way.
        const u8 linked = cmqQueryActor(cmqGetWorkByteD());
        cmtMark(zoneOf(t), 6, cmqGetActorTeam(linked), 2);
        spawn(0x80000020, cmtSayInterruption, 8, t);
        spawn(38, cmtBreakWatch, t->priority, t);
    }
    cmtTaskSetNext(t, cmtBreakRest, &kTag);
    return 1;
}

int cmtBreakRest(CommentaryTask* t) {
    passOnBreakTask(t);
    if (cmqMatchCondP() || cmqMatchCondL()) return 0;
    // Both 5 and 6 are cleared, because this step does not know which of the two conditions began
    // the break.
    playOn(t, {3, 6, 5}, cmtBreakWait);
    return 1;
}

// Speaks only from minute 15 to minute 75, when neither side has an objective from 1 to 9 and it
// is not the start of a competition. The task ends in either case, so a line that is held back is
// not tried later.
int cmtSayPeriodEnd(CommentaryTask* t) {
    const u8 m = cmqGetMatchMinute();
    const CommentaryMatchInfo* info = infoOf(t);
    bool on = (cmtGetSituation(6) || cmtGetSituation(3) || cmtGetSituation(4)) && m >= 15 && m <= 75;
    for (u32 s = 0; s < 2 && on; ++s)
        if (info->objective[s] >= 1 && info->objective[s] <= 9) on = false;
    if (on && cmiIsCompetitionStart(info)) on = false;
    if (on) {
        CmtLine s(2, u8(cmtTaskGetParam(t, 0)));
        s.bit(0, true);
        s.say(105);
    }
    cmtTaskEnd(t);
    return 1;
}

// Collects the state of play at the moment of the break and offers it as bits to line set 43. It
// looks at two entries: e from the actor's own run and r1 from the newest event.
int cmtSayInterruption(CommentaryTask* t) {
    const u8 a = cmqGetWorkByteD();
    const u8 team = cmqGetActorTeam(cmqQueryActor(a));
    const u8* e = nullptr;
    cmtFindSubjectRun(&e, a, 0);
    const CommentaryEventLog* log = logOf(t);
    const u8* r1 = nullptr;
    cmqFindSubjectEntry(log->events[0], &r1, 1);
    const ZoneStats* z = zoneOf(t);
    const LeadTracker* lead = leadOf(t);
    const s32 n[2] = {statsOf(0), statsOf(1)};
    // The team can be a number that is no side, so each table read by team is guarded by team < 2.
    const s32 nt = team < 2 ? n[team] : 0;
    f32 run[3] = {};
    cmqGetRunVector(run);
    const f32 v = cmqScaleBySide(a, -1, run[2]);
    const u8 line = cmqGetActorLine(a);
    CmtLine s(33, team);
    // True when the two counts add up to zero; for counts that are not negative this means neither
    // team has any.
    s.bit(1, n[1] == -n[0]);
    s.bit(2, cmqGetPeriod() == 0);
    s.bit(3, e && line == 1 && typeOf(e) == 2);
    s.bit(4, team < 2 && z->marks[1].slot[team][1] > cmtFrames(2));
    const s32 gap = team < 2 ? cmtMarkInterval(z, 6, team) : 0;
    // An interval of 0 does not count as a recent one, so it must be excluded before the
    // comparison.
    s.bit(5, gap != 0 && gap < cmtFrames(30));
    s.bit(6, line == 1 && atGoal(r1));
    s.bit(8, team < 2 && cmtLeadAggCode(lead, team) > 13);
    // Counts 1 to 9 take bits 14 to 22, one each: a count of 3 sets bit 16. Counts outside that
    // range set none.
    if (nt >= 1 && nt <= 9) s.bit(13 + nt, true);
    s.bit(24, v > 0);
    s.bit(25, v < 0);
    s.bit(26, line == 1);
    s.bit(27, typeOf(r1) == 3);
    s.bit(28, dead(r1));
    s.bit(29, dead(e));
    // This bit and the next split kick 4 by the low bit of byte 6. The kick test comes first and
    // fails for null, so the byte is not read without an entry.
    s.bit(30, kickOf(r1, 4) && (r1[6] & 1));
    s.bit(31, kickOf(r1, 4) && !(r1[6] & 1));
    s.bit(32, typeOf(e) == 2);
    return s.sayAndEnd(43, t);
}

// Has two duties: to say the break line at most once, with parameter 0 as the latch, and to say
// the restart line when play resumes. It ends with the second, even if the first never came.
int cmtBreakWatch(CommentaryTask* t) {
    if (cmtTaskGetParam(t, 0) == 0) {
        const bool shown = gmoMatchCondM() || (gmoFlowGet(1) == 12 && gmoEventPhase() == 5);
        // While the commentary is busy the latch stays open, so the line is tried again on the
        // next run.
        if (shown && !cmtIsBusy()) {
            spawn(0x80000021, cmtSayBreak, t->priority, t);
            cmtTaskSetParam(t, 0, 1);
        }
    }
    // Situation 3 is cleared by playOn, but the restart line also waits for a new log entry, since
    // it describes the ball being put back into play.
    if (!cmtGetSituation(3) && logOf(t)->isNew) {
        spawn(0x80000022, cmtSayRestart, t->priority, t);
        cmtTaskEnd(t);
        return 1;
    }
    return 0;
}

int cmtSayBreak(CommentaryTask* t) {
    const u8 a = cmqGetEventActor(nullptr, 5);
    const u8 team = cmqGetActorTeam(a);
    u8 v = 255;
    cmtUserSide(&v, 2, 255);
    const LeadTracker* lead = leadOf(t);
    const s32 c = team < 2 ? cmtLeadAggCode(lead, team) : 0;
    const u8 m = cmqGetMatchMinute();
    const s32 nt = team < 2 ? statsOf(team) : 0;
    const bool goalless = team < 2 && cmtLeadGoalless(lead, team);
    f32 bx = 0;
    cmqGetBallX(&bx);
    const ZoneStats* z = zoneOf(t);
    CmtLine s(36, team);
    s.bit(0, cmtGetSituation(5));
    s.bit(1, nt == 0);
    s.bit(2, cmqGetPeriod() == 1 && cmqGetCountdown() == 0);
    s.bit(3, v < 2 && team == (v ^ 1) && (c == 15 || c == 16) && !gLineFlagA);
    // If there is neither a team nor a user side both are 255 and equal, but c is then 0 and the
    // bit stays off.
    s.bit(6, team == v && (c == 10 || c == 11) && !gLineFlagB);
    // True late in each span of 45 minutes: minute 71 leaves 26 and passes, minute 70 leaves 25
    // and does not.
    s.bit(9, m % 45 > 25);
    // The division drops the remainder: in minute 32 it gives 6, so the team needs a count of at
    // least 7.
    s.bit(10, team == 0 && goalless && m / 5 < nt);
    s.bit(13, team == 0 && goalless && bx < 0 && sideModeByte(0) != 0);
    s.bit(16, cmtLeadBothGoalless(lead));
    s.bit(18, team < 2 && cmtMarkInterval(z, 6, team) < cmtFrames(30));
    s.bit(19, m > 88 && c >= 10 && c <= 13);
    // A flag is set only if a line was said and the node chosen carries that bit. Offering the bit
    // alone does not use it up.
    if (s.say(44)) {
        if (cmtLastNodeHasBit(3)) gLineFlagA = 1;
        if (cmtLastNodeHasBit(6)) gLineFlagB = 1;
    }
    cmtTaskEnd(t);
    return 1;
}

int cmtSayRestart(CommentaryTask* t) {
    const u8 b = cmqGetEventActor(nullptr, 5);
    const u8 team = cmqGetActorTeam(b);
    const u8 k = cmqGetActorModeByte(b);
    f32 z = 0;
    cmqGetActorPitchZ(&z, b);
    f32 ball[3] = {};
    cmqGetBallPos(ball);
    const f32 bz = cmqScaleBySide(b, 1, ball[2]);
    f32 lz = 0;
    cmqGetLandingZ(&lz);
    lz = cmqScaleBySide(b, 1, lz);
    // The entry may stay null; the kick test and b6 are then both false, and the bits below still
    // work.
    const u8* e0 = nullptr;
    cmqFindPresentationEntry(&e0, 0);
    const bool f = kickOf(e0, 16);
    const bool b6 = e0 && (e0[6] & 1);
    const u16 g = cmqGetBallWordA() & 0xff;
    const s32 nt = team < 2 ? statsOf(team) : 0;
    CmtLine s(18, team);
    s.bit(0, cmtEndsWithin(24000));
    s.bit(1, nt == 1 && cmqGetCountdown() == 0);
    s.bit(3, !f);
    s.bit(4, g < 64 && bz > 0 && ((cmqGetActorMotionByte(b) != 0) != (cmqGetBallByteB() != 0)));
    s.bit(5, g >= 64);
    s.bit(6, k == 5 && ball[1] < -8000.0f);
    s.bit(7, k == 7 || (!f && b6));
    s.bit(9, f);
    // Bits 10 to 12 sort the landing point by its distance from the middle. With z = 500, a
    // landing at 3000 sets bit 10, one at 1000 sets bit 11 and one at -3000 sets bit 12. A
    // distance of exactly 2344 sets none.
    s.bit(10, !f && !b6 && lz * z > 0 && std::fabs(lz) > 2344.0f);
    s.bit(11, !f && !b6 && std::fabs(lz) < 2344.0f);
    s.bit(12, !f && !b6 && lz * z < 0 && std::fabs(lz) > 2344.0f);
    // The other task is stopped only when a restart line was said; if none fitted, it goes on.
    if (s.say(45)) cmtTaskKillById(0x80000011);
    cmtTaskEnd(t);
    return 1;
}
