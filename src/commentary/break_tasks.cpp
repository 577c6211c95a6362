// The foul lines of the break (events 121 and 188) and their tasks, the
// set-piece marker, and task 40: a small rotation whose line is the user
// side's (event 55), with a rest and the set-piece follow-up.
#include "commentary/break_lines.h"
#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/foul_watch.h"
#include "commentary/lifecycle.h"
#include "commentary/line_set.h"
#include "commentary/lines_entries.h"
#include "commentary/lines_followups.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/goal.h"
#include "commentary/summary_record.h"
#include "overlays/game/break_answers.h"
#include "overlays/game/game_crowd.h"
#include "runtime/game_work.h"
#include "runtime/sys_utils.h"

#include <cmath>

namespace {

// Runs the foul lines, the set-piece marker and a rotation that now and then speaks of the user's
// side. The foul tasks either speak at once or wait for play to stop, fill in the foul record and
// spawn a second task for the line. cmtUserLineInit creates the rotation, which takes one of five
// slots per run and swaps its own task function while it rests. State passes between the tasks
// through cmtBreakState: the set-piece mark leaves a flag and a stamp for the rotation, and the
// late foul line leaves a flag for the follow-up.
const u32 kTag = 0x55534552;
constexpr u32 kUserLineRotationTask = 40, kKeeperWatchTask = 61, kSetPieceMarker = 65;
constexpr u32 kFoulFollowTask = 0x80000057;

// params[0] names the data slot that holds the foul record; a value outside 0 to 7 gives null,
// which the callers here test for.
FoulRecord* foulOf(const CommentaryTask* t) {
    const s32 slot = t->params[0];
    return slot >= 0 && slot < 8 ? static_cast<FoulRecord*>(t->data[slot]) : nullptr;
}

// -1 stands for no decision and fails every level test in the foul lines.
s32 decisionLevel() {
    s32 k = -1;
    return cmtFoulDecisionLevel(&k) ? k : -1;
}

int endNow(CommentaryTask* t) {
    cmtTaskEnd(t);
    return 1;
}

s32 setPieceClassOf(s32 code) {
    switch (code) {
    case 0: return 6;
    case 1: return 1;
    case 2: return 5;
    case 3: return 4;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return 3;
    }
}

const ZoneStats* zoneAt(const CommentaryTask* t, u32 slot) { return static_cast<const ZoneStats*>(t->data[slot]); }

int userLineSay(CommentaryTask* t) {
    // params[0] tells whether side 0 is controlled, so side 0 is the subject whenever it is, even
    // if both sides are. It must be set before cmtSay.
    cmtGetContext()->subjectSide = t->params[0] == 0 ? 1 : 0;
    cmtSay(55, nullptr, 1);
    return endNow(t);
}

// Spawned when the choice falls against speaking: no line is said, yet the try counts as used.
int userLineSkip(CommentaryTask* t) { return endNow(t); }
int setPieceFollowMark(CommentaryTask* t) { return endNow(t); }

int rotationWait(CommentaryTask* t);

// The rest after slot 2: 20 seconds of active play from the moment it began.
int rotationWaitArm(CommentaryTask* t) {
    const ZoneStats* z = zoneAt(t, 0);
    t->params[0] = z ? s32(cmtActiveFrames(z)) : 0;
    cmtTaskSetNext(t, rotationWait, &kTag);
    return 0;
}

int rotationWait(CommentaryTask* t) {
    const ZoneStats* z = zoneAt(t, 0);
    // Without zone statistics there is no clock to wait on, so the rest ends at once.
    if (z && s32(cmtActiveFrames(z)) - t->params[0] < cmtFrames(20)) return 0;
    cmtTaskSetNext(t, cmtUserLineRotation, &kTag);
    return 0;
}

int setPieceFollowWait(CommentaryTask* t) {
    // Counted in runs of this task, unlike the rest above, which counts active play.
    if (t->runCount - t->params[1] < cmtFrames(30)) return 0;
    // Clearing the flag keeps the same set piece from being followed a second time.
    cmtBreakState()->setPieceFlag = 0;
    cmtTaskSetNext(t, cmtUserLineRotation, &kTag);
    return 0;
}

// Slot 4: after a set piece, a marker for the taker while the restart settles.
int setPieceFollow(CommentaryTask* t) {
    const BreakLineState& B = *cmtBreakState();
    const u8 actor = gwbGet()->run.setPieceTaker;
    const ZoneStats* z = zoneAt(t, 0);
    // Takers are numbered 1 to 22. Returning here changes nothing, so the slot simply tries again
    // on its next turn.
    if (actor < 1 || actor > 22 || !B.setPieceFlag || !z) return 0;
    if (!(s32(cmtActiveFrames(z)) - B.setPieceStamp > cmtFrames(20))) return 0;
    if (CommentaryTask* m = cmtSpawnLine(kSetPieceMarker, setPieceFollowMark, t->priority, t, &kTag))
        m->params[0] = actor;
    t->params[1] = t->runCount;
    cmtTaskSetNext(t, setPieceFollowWait, &kTag);
    return 0;
}

int userLineTry(CommentaryTask* t) {
    const auto* info = static_cast<const CommentaryMatchInfo*>(t->data[2]);
    u32 f0 = 0, f1 = 0;
    cmqGetSideUserFlag(&f0, 0);
    cmqGetSideUserFlag(&f1, 1);
    if ((f0 == 0 && f1 == 0) || t->params[0] || sysIsNetSession()) return 0;
    s32 u[2];
    u32 a = 255;
    for (u32 i = 0; i < 2; ++i) {
        u[i] = cmqIsSideControlled(i);
        // If both sides pass, side 1 wins because it is tested last; 255 means neither.
        if (u[i] && info && cmiIsSpotlightSide(info, i)) a = i;
    }
    if (!u[0] && !u[1]) return 0;
    f32 ball[3] = {0, 0, 0};
    cmqGetBallPos(ball);
    if (!(std::fabs(ball[0]) < 7961.0f) || !cmtOnPitch(ball[0], ball[2])) return 0;
    f32 L = 32767;
    cmqGetLandingX(&L);
    // 32767 means no landing point was given, and then only the ball's present position counts.
    if (L != 32767.0f && std::fabs(L) > 7961.0f) return 0;
    s32 c = 0;
    if (!cmtEndsWithin(24000) || cmtUserLineChoose(&c, a, info) != 1) return 0;
    if (CommentaryTask* n = cmtSpawnLine(kCmtUserLineTask, c ? userLineSay : userLineSkip, t->priority, t, &kTag)) {
        n->params[0] = u[0];
        n->params[1] = u[1];
        n->params[2] = s32(a);
    }
    t->params[0] = 1;
    return 1;
}

}  // namespace

int cmtUserLineChoose(s32* c, u32 a, const CommentaryMatchInfo* info) {
    // From minute 85, or with the countdown at 0, no choice is made and c is left untouched.
    if (cmqGetMatchMinute() >= 85 || cmqGetCountdown() == 0) return 0;
    if (a < 2) {
        u32 n = 0;
        cmqGetSideUserFlag(&n, a);
        for (u32 i = 0; i < n; ++i) {
            u8 in = 255, out = 255;
            cmqGetSideEntryByteA(&in, i, a);
            cmqGetSideEntryByteB(&out, i, a);
            for (u8 slot : {in, out}) {
                // The bound also drops the 255 that stands for an entry without a slot.
                if (info && slot < 32 && cmiPlayerFlagsAt(info, a, slot, 0x800000u)) {
                    *c = 1;
                    return 1;
                }
            }
        }
    }
    *c = cmtRandPercent(80) == 0 ? 1 : 0;
    return 1;
}

// lateBits picks between two sets of conditions. 0 tells the decision: level 3 sets bits 3, 7 and
// 9. Other values leave the level out: 1 sets bits 0, 1, 6, 10 and 11, while 3 sets 12 in place of
// 11.
int cmtSayFoulLate(u8 b) {
    const s32 k = decisionLevel();
    const bool s = gmoBreakCondA() != 0, n = b == 0;
    CmtSet<13> set;
    if (b) cmtSayEvent0(1);
    set.bits({0, 1}, b || s);
    set.bit(2, n && k == 1);
    set.bit(3, n && k == 3);
    set.bit(4, n && k == 4);
    set.bit(5, n && k == 2);
    set.bit(6, b != 0);
    set.bit(7, n);
    set.bit(8, n && k == 1);
    set.bit(9, n && k >= 2);
    set.bit(10, b & 1);
    if (b & 1) set.bit(11, !(b & 2));
    set.bit(12, (b & 2) != 0);
    // Read later by cmtFoulFollowLine, where it sets bit 1 and helps to set bit 0.
    if (k >= 3) cmtBreakState()->foulFollowFlag = 1;
    return cmtSay(121, &set.set, 1);
}

int cmtFoulLateTask(CommentaryTask* t) {
    BreakLineState& B = *cmtBreakState();
    cmtSayFoulLate(B.foulLateBits);
    cmtTaskEnd(t);
    // Cleared only after the line, which is built from these bits.
    B.foulLateBits = 0;
    return 1;
}

int cmtFoulLateNow(CommentaryTask* t) {
    // A missing record skips only this step; the line is still said.
    if (FoulRecord* r = foulOf(t)) cmtFoulRecordDecision(r);
    return cmtFoulLateTask(t);
}

int cmtFoulFollowArm(CommentaryTask* t) {
    // Drops a flag left by an earlier foul before the follow-up starts waiting.
    cmtBreakState()->foulFollowFlag = 0;
    cmtTaskSetNext(t, cmtFoulFollowStart, &kTag);
    return 0;
}

int cmtFoulFollowStart(CommentaryTask* t) {
    // params[3] stays 0 until both match conditions are met with play stopped, so the record is
    // filled and the line spawned at most once. In a special match situation 22 is set instead.
    // After that the task lives on until gmoMatchCondF no longer holds.
    if (t->params[3] == 0) {
        if (cmqIsPlayRunning()) return 0;
        if (gmoMatchCondF() && gmoMatchCondE()) {
            if (!cmqIsSpecialMatch()) {
                if (FoulRecord* r = foulOf(t)) {
                    cmqGetEventActor(&r->offender, 1);
                    cmqGetEventActor(&r->victim, 2);
                    cmtGetContext()->sayActorB = r->offender;
                    r->team = cmqGetActorTeam(r->offender);
                    cmtFoulRecordDecision(r);
                }
                if (CommentaryTask* n = cmtSpawnLine(kFoulFollowTask, cmtFoulFollowTask, t->priority, t, &kTag))
                    cmtTaskCopyParams(n, t);
            }
            t->params[3] = 1;
        }
    }
    if (cmqIsSpecialMatch() && t->params[3]) {
        cmtSetSituation(22, 1);
        return endNow(t);
    }
    if (gmoMatchCondF()) return 0;
    return endNow(t);
}

int cmtFoulFollowTask(CommentaryTask* t) {
    if (FoulRecord* r = foulOf(t)) cmtFoulFollowLine(r);
    return endNow(t);
}

int cmtFoulFollowLine(FoulRecord* R) {
    if (!R) return 0;
    u32 o = 0;
    cmqGetActorCountA(&o, R->offender);
    const s32 k = decisionLevel();
    const bool s = gmoBreakCondA() != 0, flag = cmtBreakState()->foulFollowFlag != 0;
    CmtSet<10> set;
    cmtBitsetSetTeam(&set.set, R->team);
    // A level of 3 or more is needed as well: level 3 with a count of 2 and the flag set gives
    // bits 0, 1, 3, 7 and 8.
    set.bit(0, (flag || s) && k >= 3);
    set.bit(1, flag);
    set.bits({2, 6}, k == 4);
    set.bit(3, k == 3 && o == 2);
    set.bit(4, k == 3 && o == 1);
    set.bit(7, k == 3);
    set.bit(8, o == 2);
    set.bit(9, o == 1);
    return cmtSay(188, &set.set, 1);
}

int cmtFoulPhase3Mark(CommentaryTask* t) { return endNow(t); }

int cmtSetPieceMark(CommentaryTask* t) {
    BreakLineState& B = *cmtBreakState();
    B.setPieceClass = setPieceClassOf(gmoSetPieceCode(gmoEventBody()));
    B.setPieceFlag = 1;
    const ZoneStats* z = zoneAt(t, 1);
    // setPieceFollow subtracts this from its own active frames, so both must be taken from the
    // same clock.
    B.setPieceStamp = z ? s32(cmtActiveFrames(z)) : 0;
    return endNow(t);
}

void cmtUserLineInit(void* const*) {
    // The order is fixed by the readers: the rotation takes zone statistics from slot 0 and match
    // info from slot 2, both through unchecked casts.
    void* block[8] = {cmtZoneStats(), cmtEventLog(), cmiGet(), cmtLeadTracker(), cmtSummaryRotation(),
                      cmtLeadTracker(), cmtGoalRecord(), cmiGet()};
    if (CommentaryTask* t = cmtTaskCreate(kUserLineRotationTask, cmtUserLineRotation, 5, &kTag))
        cmtTaskLoadData(t, block);
}

int cmtUserLineRotation(CommentaryTask* t) {
    // The slot does not advance while the commentary is busy or task 61 exists, so no turn is
    // lost.
    if (cmtTaskExists(kKeeperWatchTask) || cmtIsBusy()) return 0;
    const s32 slot = t->params[1];
    // The remainder also folds back the run count that setPieceFollow leaves in params[1]: 1234
    // matches no case and makes the next slot 0.
    t->params[1] = (slot + 1) % 5;
    switch (slot) {
    case 0: return userLineTry(t);
    case 2: return rotationWaitArm(t);
    case 4: return setPieceFollow(t);
    default: return 0;
    }
}
