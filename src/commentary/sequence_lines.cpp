// The event-sequence lines: task 29 describes a new event with the one or two
// before it (event 27); task 30 follows a restart that came after a stop or a
// cross (event 28) and, when play stops again before the next event, adds
// event 29.
#include "commentary/attempts.h"
#include "commentary/engine.h"
#include "commentary/entry_fields.h"
#include "commentary/line_set.h"
#include "commentary/lines_entries.h"
#include "commentary/lifecycle.h"
#include "commentary/lines_followups.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/summary_record.h"
#include "matchview/frame_rate.h"

namespace {

// Follows the event log with two long-lived tasks and hands the speaking to short-lived ones that
// build a condition set, say one event and end. Task 29 alternates between cmtSequenceWatch and
// sequenceWait, task 30 between its pair watch and pairFlag5. Records travel in the data slots
// loaded by cmtSequenceInit, while facts about one event travel in parameters. A line may run
// after newer events have arrived, which is why cmtSayEventDetail looks its event up by stamp.
const u32 kTag = 0x53455151;
constexpr u32 kDetailTask = 0x80000017, kPairFlagTask = 0x80000019;
constexpr u32 kPassLossTask = 0x8000000e, kMarkWatchMarker = 0x80000062;

u8 gDetailState = 0;   // the value I while the detail line is built

// Slot 1 has no fallback here, so a task needs its block loaded, or copied from its watcher,
// before its callback runs.
CommentaryEventLog* logOf(const CommentaryTask* t) { return static_cast<CommentaryEventLog*>(t->data[1]); }

// A null entry yields -1, which equals none of the type codes tested here, so kickOf rejects null
// before it reads the kick type. The plain byte readers below need a real entry.
s32 type(const u8* e) { return e ? cmtEntryWord(e, 0) : -1; }
u8 actor(const u8* e) { return e[4]; }
u8 contact(const u8* e) { return e[5]; }
bool flag0(const u8* e) { return e[6] & 1; }
bool flag2(const u8* e) { return e[6] & 4; }
u8 target(const u8* e) { return e[32]; }
u8 kickType(const u8* e) { return e[33]; }
s32 stamp(const u8* e) { return cmtEntryWord(e, 24); }
bool kickOf(const u8* e, std::initializer_list<s32> kinds) { return type(e) == 1 && cmtInList(kickType(e), kinds); }
bool contactIn(const u8* e, std::initializer_list<s32> codes) { return cmtInList(contact(e), codes); }

bool language5() { return cmtLanguageIs(1, {5, 19}) != 0; }

int pairWatch(CommentaryTask* t);
int pairFlag5(CommentaryTask* t);

// Task 29 lets the event after the one it handled go by.
int sequenceWait(CommentaryTask* t) {
    if (logOf(t)->isNew) cmtTaskSetNext(t, cmtSequenceWatch, &kTag);
    return 0;
}

// Acts when the newest event is a restart and the one before it was type 3, type 6, or a kick of
// type 7 or 8. Parameter 1 records whether the restart was type 7 with kick type 2; pairFlag5
// passes it on and it ends up as bit 0 of event 29.
int pairWatch(CommentaryTask* t) {
    const CommentaryEventLog* log = logOf(t);
    const u8 *e = log->events[0], *prev = log->events[1];
    if (!log->isNew || !cmtEntryRestart(e)) return 0;
    if (!(type(prev) == 3 || kickOf(prev, {7, 8}) || type(prev) == 6)) return 0;
    cmtSpawnLine(kCmtPairLineTask, cmtSayPair, t->priority, t, &kTag);
    t->params[1] = type(e) == 7 && kickType(e) == 2 ? 1 : 0;
    cmtTaskSetNext(t, pairFlag5, &kTag);
    return 1;
}

// Situation 5 is tested before the new-event flag, so it wins when both hold in one run. If the
// task can't be created, the state stays put and the next run tries again.
int pairFlag5(CommentaryTask* t) {
    const CommentaryEventLog* log = logOf(t);
    if (cmtGetSituation(5)) {
        CommentaryTask* n = cmtTaskCreate(kPairFlagTask, cmtSayPairFlag5, t->priority, &kTag);
        if (!n) return 0;
        // The actor is stored now, so the line keeps this event's team even if the log moves on
        // before it runs.
        n->params[0] = actor(log->events[0]);
        n->params[1] = t->params[1];
        cmtTaskCopyData(n, t);
        cmtTaskSetNext(t, pairWatch, &kTag);
    } else if (log->isNew) {
        cmtTaskSetNext(t, pairWatch, &kTag);
    }
    return 0;
}

}  // namespace

u8 cmtSequenceDetailState() { return gDetailState; }

void cmtSequenceReset(int how) {
    if (how == 1) gDetailState = 0;
}

// Both tasks get the same layout. Slot 1 must stay the event log for logOf, and slot 3 the lead
// tracker for cmtSayEventDetail.
void cmtSequenceInit(void* const*) {
    void* block[8] = {cmtAttemptRecord(), cmtEventLog(), cmtZoneStats(), cmtLeadTracker(),
                      cmiGet(), &gDetailState, cmtEventLog(), cmtZoneStats()};
    if (CommentaryTask* t = cmtTaskCreate(29, cmtSequenceWatch, 5, &kTag)) cmtTaskLoadData(t, block);
    if (CommentaryTask* t = cmtTaskCreate(30, cmtPairSequenceWatch, 5, &kTag)) cmtTaskLoadData(t, block);
}

// Situations 5, 6 and 10 hold the watch back without changing its state. Otherwise the event's
// stamp goes into parameter 2 of one of two lines sharing a task id: the tally line in language 5
// or 19 after a type 3 event, or else the detail line, delayed by 5.
int cmtSequenceWatch(CommentaryTask* t) {
    const CommentaryEventLog* log = logOf(t);
    if (!log->isNew || !cmqGetWorkByteC()) return 0;
    if (cmtGetSituation(10) || cmtGetSituation(6) || cmtGetSituation(5)) return 0;
    const s32 newest = stamp(log->events[0]);
    if (language5() && type(log->events[1]) == 3) {
        if (CommentaryTask* n = cmtSpawnLine(kDetailTask, cmtAttemptTallyLine, t->priority, t, &kTag)) {
            n->params[2] = newest;
            n->params[3] = 0;
        }
    } else if (CommentaryTask* n = cmtTaskCreate(kDetailTask, cmtSayEventDetail, t->priority, &kTag)) {
        n->params[2] = newest;
        cmtTaskDelay(n, 5);
        cmtTaskCopyData(n, t);
    }
    cmtTaskSetNext(t, sequenceWait, &kTag);
    return 1;
}

int cmtPairSequenceWatch(CommentaryTask* t) { return pairWatch(t); }

int cmtSayPair(CommentaryTask* t) {
    const u8* E = logOf(t)->events[0];
    // Types other than 7 and 9 use 0, which passes the bit 6 test below. That test wraps around
    // zero: 57344 is 65536 - 8192, so 60000 and 3000 both pass while 20000 does not.
    const u16 a = type(E) == 9 || type(E) == 7 ? cmtEntryHalf(E, 40) : 0;
    const u8* O = nullptr;
    cmqFindPresentationEntry(&O, 1);
    CmtSet<15> s;
    cmtBitsetSetTeamOf(&s.set, actor(E));
    s.bit(1, cmtEndsWithin(24000));
    s.bit(2, O && type(O) == 3 && target(O) == 8 && !cmtBallGoesIn(evsFramesFor60Hz(224), 6));
    s.bit(5, type(E) == 7 && target(E) == 3);
    s.bit(6, a < 8192 || a > 57344);
    s.bits({7, 13}, contactIn(E, {14, 15, 17, 18}));
    s.bits({8, 14}, contactIn(E, {0, 1, 6}));
    // Reads back bits 7 and 8, so it must come after the lines that set them.
    s.bit(12, s.has(7) || s.has(8));
    cmtSay(28, &s.set, 1);
    cmtTaskEnd(t);
    return 1;
}

int cmtSayPairFlag5(CommentaryTask* t) {
    CmtSet<5> s;
    cmtBitsetSetTeamOf(&s.set, u32(t->params[0]));
    s.bit(0, t->params[1] != 0);
    cmtSay(29, &s.set, 1);
    cmtTaskEnd(t);
    return 1;
}

// The work byte that cmtSequenceWatch checked is checked again, since it may have changed during
// the delay; the task then ends in silence.
int cmtSayEventDetail(CommentaryTask* t) {
    if (!cmqGetWorkByteC()) {
        cmtTaskEnd(t);
        return 0;
    }
    const CommentaryEventLog* log = logOf(t);
    const LeadTracker* Z = static_cast<const LeadTracker*>(t->data[3]);
    const u8* E = nullptr;
    cmtEventLogFind(&E, log, t->params[2]);
    const u8 *P1 = nullptr, *P2 = nullptr;
    cmtFindEarlierSubject(&P1, E, 1);
    const bool found2 = cmtFindEarlierSubject(&P2, E, 2) != 0;
    const u8 a = actor(E), e = cmqGetActorTeam(a) & 1, o = e ^ 1;
    s16 v[2] = {0, 0};
    cmqGetActorTeamStat6(&v[0], a);
    cmqGetActorTeamStat6(&v[1], cmqQueryActor(a));
    const bool d = type(P1) == 3;
    const u8 c = cmqGetActorStrongFoot(a);
    const u16 K = u16(cmqQueryActorD(a, 0, 0));
    const bool I = type(P1) == 9 && cmqGetActorLine(actor(P1)) == 1 && cmtSameTeam(actor(P1), a);
    // Set before cmtSay so that cmtSequenceDetailState answers for this event while the line is
    // built. It is not cleared afterwards, but stays until the next detail line or
    // cmtSequenceReset(1).
    gDetailState = I;
    const bool H = cmqGetSideFlagB(a) != 0;
    // Without a tracker the code is 13, too low for the 16 that bit 44 asks for.
    const s32 S = Z ? cmtLeadScoreCode(Z, e) : 13;
    CmtSet<62> s;
    cmtBitsetSetTeam(&s.set, e);
    s.bit(0, cmtEndsWithin(24000));
    s.bit(1, cmtEntryWord(E, 36) < 10000 && !flag0(E));
    s.bit(4, d);
    s.bit(6, cmqGetActorPlayerFlag(a) == 0);
    s.bit(7, K == 323);
    s.bit(8, K == 599);
    s.bit(12, cmqGetActorAbility27Above20(a) > 90);
    s.bit(15, (E[42] & 2) && (cmqGetOverlayByteA() & 1));
    s.bit(16, type(P1) == 6 && contact(P1) == 16);
    s.bit(22, d && flag0(P1) && kickType(E) == 2);
    s.bit(25, kickOf(P1, {7, 8, 6, 16}));
    s.bit(26, d && kickOf(P2, {7, 8}));
    s.bit(35, flag0(P1) && d && contactIn(P1, {2, 3, 4, 5, 12, 13}));
    s.bit(41, c == 0 && contact(P1) == 13);
    s.bit(42, c == 1 && contact(P1) == 12);
    // Bits 38 to 40 are derived from 41 and 42, which must already be set: code 0 pairs with
    // contact 13, code 1 with contact 12.
    s.bits({39, 40}, s.has(41) || s.has(42));
    s.bit(38, cmqGetActorAbility29Bits(a) < 4 && d && (s.has(41) || s.has(42)));
    s.bit(44, v[e] < v[o] && S >= 16);
    s.bit(47, kickType(E) == 3);
    const bool notOwnPass = !(type(P1) == 1 && a >= 1 && a <= 11) && type(P1) != 10 && type(P1) != 2;
    s.bit(48, (H || I) && found2 && notOwnPass);
    s.bit(50, I);
    s.bit(51, kickOf(P1, {7, 8}) && flag2(P1) && kickType(E) == 3);
    s.bit(52, kickOf(P1, {6, 16}));
    s.bit(53, d && cmqGetScore(o) == 0 && v[o] > cmtSummarySetupT() && v[e] >= 3);
    s.bit(61, (H || I || d) && found2 && notOwnPass);
    const f32 dx = cmtEntryReal(E, 12) - cmtEntryReal(P1, 12), dz = cmtEntryReal(E, 20) - cmtEntryReal(P1, 20);
    // Compares squared distances, so the limit is 256 units. Offsets of 200 and 100 give 50000 and
    // count as near; 200 and 200 give 80000 and do not.
    const bool near = dx * dx + dz * dz < 65536.0f;
    s.bit(55, cmtEntryRestart(P1) && near);
    s.bit(56, cmtEntryRestart(P1) && !near);
    // The two other tasks are dropped only when cmtSay returns 1; with another result they remain
    // free to run.
    if (cmtSay(27, &s.set, 1) == 1) {
        cmtTaskKillById(kPassLossTask);
        cmtTaskKillById(kMarkWatchMarker);
    }
    cmtTaskEnd(t);
    return 1;
}
