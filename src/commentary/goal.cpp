/*
 * Watches for goals and picks the commentary that goes with them. cmtGoalWatchStart creates a task
 * that polls in cmtGoalWait. When a goal comes up, cmtGoalUpdate stores the score, scorer, minutes
 * and lead state, and cmtGoalAnalyse works out the finish and the delivery before it. The task
 * then starts a separate line task and moves through cmtGoalLineWait or cmtGoalPendingFollow to
 * cmtGoalAfter, which clears the per-goal state and returns to cmtGoalWait. These tasks share the
 * single record R through their data slots, and the line builders turn its fields into condition
 * bits for cmtSay.
 */
#include "commentary/goal.h"

#include "commentary/attempts.h"
#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/entry_fields.h"
#include "commentary/foul_watch.h"
#include "commentary/lifecycle.h"
#include "commentary/match_info.h"
#include "commentary/play_start.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"
#include "football/players.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "net/online.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "players/match_rate.h"

#include <cmath>
#include <cstring>

namespace {

const u32 kTag = 118;

// The one goal record; tasks reach it through data slot 0, so a change made in one step is seen by
// the tasks that follow.
CmtGoalRecord R{};
u8 gLineHeld = 0;
u8 gQuiet = 0;
u32 gNamedCount = 0;
// Name-call ids already used; only the first gNamedCount entries count.
s32 gNamed[kNamedScorers] = {};

// These five accessors depend on the slot order that cmtGoalWatchStart loads; change one and the
// other must change too.
CmtGoalRecord* recOf(const CommentaryTask* t) { return static_cast<CmtGoalRecord*>(t->data[0]); }
LeadTracker* leadOf(const CommentaryTask* t) { return static_cast<LeadTracker*>(t->data[1]); }
CommentaryMatchInfo* infoOf(const CommentaryTask* t) { return static_cast<CommentaryMatchInfo*>(t->data[2]); }
CommentaryEventLog* logOf(const CommentaryTask* t) { return static_cast<CommentaryEventLog*>(t->data[3]); }
ZoneStats* zoneOf(const CommentaryTask* t) { return static_cast<ZoneStats*>(t->data[4]); }

s32 kindOf(const CommentaryTask* t) { return infoOf(t) ? infoOf(t)->kind : 0; }

s32 word(const u8* e, u32 at) { return cmtEntryWord(e, at); }
f32 real(const u8* e, u32 at) { return cmtEntryReal(e, at); }
u32 type(const u8* e) { return u32(word(e, 0)); }

// The overlay's ten newest presentation entries, from their type words.
const u8* history(u32 i) { return cmqPresentationHistory() + 64 * i + 4; }

// Starts a task with the same priority and data slots as the given one. The result is null if none
// was created, so check it before setting parameters.
CommentaryTask* follow(u32 id, CmtTaskFn fn, const CommentaryTask* from) {
    CommentaryTask* n = cmtTaskCreate(id, fn, from->priority, &kTag);
    if (n) cmtTaskCopyData(n, from);
    return n;
}

// Also rejects 255, which the record uses for "no team", so this check must come before a team is
// used as an index.
bool isTeam(u32 t) { return t < 2; }

}  // namespace

CmtGoalRecord* cmtGoalRecord() { return &R; }
u8 cmtGoalLineHeld() { return gLineHeld; }
u8 cmtQuietGoal() { return gQuiet; }
u32 cmtNamedScorerCount() { return gNamedCount; }

// The argument is ignored. 255 marks an unknown team or minute, and scorerValues is left as it
// was.
void cmtGoalRecordReset(int) {
    gNamedCount = 0;
    gLineHeld = gQuiet = 0;
    R.prevScorerTeam = R.scorerTeam = R.userSide = 255;
    R.goals[0] = R.goals[1] = 0;
    R.pending = R.ownGoal = R.restartGoal = 0;
    std::memset(R.ownGoalRun, 0, sizeof R.ownGoalRun);
    std::memset(R.ownGoalSeen, 0, sizeof R.ownGoalSeen);
    std::memset(R.goalMinutes, 255, sizeof R.goalMinutes);
    R.goalKickoff = R.linkedDelivery = R.lateTrailCount = 0;
    std::memset(R.quickGoal, 0, sizeof R.quickGoal);
    R.finishRef = R.crossRefOpposite = R.crossRefSame = R.throughRef = 0;
}

// Slot 2 is the caller's match info, taken from block[0]; the other slots are shared module state.
// If no task can be created, nothing watches for goals.
void cmtGoalWatchStart(void* const* block) {
    CommentaryTask* t = cmtTaskCreate(8, cmtGoalWait, 3, &kTag);
    if (!t) return;
    void* slots[8] = {&R, cmtLeadTracker(), block[0], cmtEventLog(), cmtZoneStats(), cmtPlayStartState(),
                      cmtFoulRecord(), nullptr};
    cmtTaskLoadData(t, slots);
}

// Entry 0 is the latest goal and entry 1 the one before; an invalid team gives -1.
s32 cmtGoalMinuteOf(const CmtGoalRecord* r, u32 team) { return isTeam(team) ? r->goalMinutes[team][0] : -1; }

int cmtGoalWait(CommentaryTask* t) {
    const s32 phase = cmqGetEventPhase();
    if (cmqGetGoalFlow() != 12 || (phase != 0 && phase != 1)) return 0;
    CmtGoalRecord* r = recOf(t);
    cmtSetSituation(9, 1);
    const u32 team = r->pending ? cmqGetActorTeam(cmqGetCameraByteA()) : cmqGetWorkByteA();
    cmtGoalUpdate(t, team);
    // Reads two flags that cmtGoalUpdate has just refreshed, so it has to come after that call.
    gQuiet = r->ownGoal && r->restartGoal;
    cmtSayEvent0(cmtBusyFor(24000) && !gQuiet);
    // This path never reaches cmtGoalAfter, so the kickoff flag and the lead step are handled here
    // before the task ends.
    if (r->ownGoal && gQuiet) {
        r->goalKickoff = 1;
        if (leadOf(t)) cmtLeadNext(leadOf(t), kindOf(t), 3);
        cmtTaskEnd(t);
    } else if (r->ownGoal) {
        follow(0x80000023, cmtOwnGoalLine, t);
        cmtTaskSetNext(t, cmtGoalLineWait, &kTag);
    } else if (r->pending) {
        // cmtGoalPendingFollow reads the team back from parameter 0 of this task.
        if (CommentaryTask* p = follow(46, cmtGoalPendingTask, t)) cmtTaskSetParam(p, 0, s32(team));
        cmtTaskSetParam(t, 0, s32(team));
        cmtTaskSetNext(t, cmtGoalPendingFollow, &kTag);
    } else {
        follow(0x8000002d, cmtGoalPendingTask, t);
        cmtTaskSetNext(t, cmtGoalLineWait, &kTag);
    }
    cmtTaskEndFrom(4);
    return 1;
}

// Returns 1 only after a full update. An invalid team or a pending goal returns 0 early, leaving
// the scorer history, goal minutes and lead tracker untouched.
int cmtGoalUpdate(CommentaryTask* t, u32 team) {
    CmtGoalRecord* r = recOf(t);
    r->pending = u8(cmqMatchCondA());
    r->ownGoal = cmqGetWorkByteB();
    r->restartGoal = cmqGetRestartFlag();
    u8 scorer = 255;
    r->scorer = cmqGetEventActor(&scorer, r->ownGoal ? 4 : 3);
    if (!isTeam(team)) return 0;   // no scoring side: nothing to index
    const u32 other = team ^ 1;
    // A pending goal is not in the score yet, so it is added here: a score of 1 is stored as 2.
    r->goals[team] = s16(cmqGetScore(team) + (r->pending ? 1 : 0));
    r->goals[other] = cmqGetScore(other);
    cmtUserSide(&r->userSide, 3, u8(team));
    if (r->pending) return 0;
    r->prevScorerTeam = r->scorerTeam;
    r->scorerTeam = u8(team);
    // The run belongs to the conceding side and counts own goals in a row among the goals it
    // concedes. Two own goals by team 1 give ownGoalRun[1] = 2; an ordinary goal by team 0 then
    // sets it back to 0.
    if (r->ownGoal) {
        r->ownGoalRun[other]++;
        r->ownGoalSeen[other] = 1;
    } else {
        r->ownGoalRun[other] = 0;
    }
    // Shift from the oldest end first, or the newest value would overwrite the whole history.
    r->scorerValues[2] = r->scorerValues[1];
    r->scorerValues[1] = r->scorerValues[0];
    r->scorerValues[0] = s16(cmqQueryActorD(r->scorer, 0, 0));
    r->goalMinutes[team][1] = r->goalMinutes[team][0];
    r->goalMinutes[team][0] = cmqGetMatchMinute();
    // Set when the goal falls within cmtFrames(60) active frames. Own goals don't count, and the
    // mark stays until cmtGoalRecordReset.
    if (zoneOf(t) && s32(cmtActiveFrames(zoneOf(t))) < cmtFrames(60) && !r->ownGoal) r->quickGoal[team] = 1;
    if (LeadTracker* lead = leadOf(t)) {
        const s16 score[2] = {cmqGetScore(0), cmqGetScore(1)};
        const u8 pair[2] = {u8(score[0]), u8(score[1])};
        // Read after the shift above, so the tracker receives the value belonging to this goal.
        const s16 v = r->scorerValues[0];
        cmtLeadUpdate(lead, pair, 1);
        cmtLeadMarkGoals(lead, score, r->scorerTeam, v);
        cmtLeadSetGoalless(lead);
        cmtLeadAfterGoal(lead, team, v);
        cmtLeadBeforeGoal(lead, team, kindOf(t));
        cmtLeadLevelGoal(lead, v, r->ownGoal, r->scorerTeam);
        if (cmqGetPeriod() >= 2 && cmtLeadAggCode(lead, team) == 16) r->lateTrailCount++;
    }
    cmtGoalLaneOf(r->scorer, &r->goalLane);
    cmtGoalAnalyse(r);
    // Must follow cmtGoalAnalyse, whose reset puts 255 in lastActor. If no entry has an actor, 255
    // remains.
    for (u32 i = 0; i < u32(kGmoHistoryEntries); ++i)
        if (history(i)[4] != 255) {
            r->lastActor = history(i)[4];
            break;
        }
    return 1;
}

// Walks the predicted ball path to the first point beyond x 284, seen from the actor's side, and
// sorts it by z: below 321 either way is 3, above 642 is 2, below -642 is 1. A point at z 500
// falls between the bands and leaves 4, though the return is still 1. Returns 0 when no point gets
// that far.
int cmtGoalLaneOf(u32 actor, s32* out) {
    *out = 4;
    const BallState* b = balGet();
    const s32 n = evsFramesFor60Hz(224);
    // Keeps the index inside the kPredFrames predicted positions.
    const s32 end = n < kPredFrames ? n : kPredFrames;
    for (s32 i = 0; i < end; ++i) {
        if (!(cmqScaleBySide(actor, 1, b->predX[i]) > 284.0f)) continue;
        const f32 z = cmqScaleBySide(actor, 1, b->predZ[i]);
        if (std::fabs(z) < 321.0f) *out = 3;
        else if (z > 642.0f) *out = 2;
        else if (z < -642.0f) *out = 1;
        return 1;
    }
    return 0;
}

// Returns 1 just once for each name-call id until the record is reset. Flagged squad players and
// players without a call (-1) give 0 and use no place in the list.
int cmtFirstNamedGoal(u32 actor) {
    const MatchActor* a = mchActor(actor);
    const CommentaryMatchInfo* info = cmiGet();
    if (a->team < 2 && dbSquadPlayerFlagBit(cmiTeamId(info, a->team), a->slot, 0, 2)) return 0;
    const MatchPlayer* p = mchPlayer(a->team, a->slot);
    if (!p || p->nameCallSlots[3] == -1) return 0;
    const s32 id = p->nameCallSlots[3];
    for (u32 i = 0; i < gNamedCount; ++i)
        if (gNamed[i] == id) return 0;
    // A full list takes no more names: later scorers count as already named.
    if (gNamedCount >= kNamedScorers) return 0;
    gNamed[gNamedCount++] = id;
    return 1;
}

int cmtGoalAnalysisReset(CmtGoalRecord* r) {
    r->setPieceShot = r->crossShot = r->finishFlagC = r->finishIsShot = r->finishFlagA = r->deliveryFlag = 0;
    r->bigFinish = r->linkedDelivery = r->defenderTouch = r->goalKind = r->longRange = r->nearPost = 0;
    // Save the old kind before 11, meaning no delivery worked out, replaces it.
    r->prevAssistKind = r->assistKind;
    r->assistKind = 11;
    r->crossSide = 4;
    r->approachSide = 4;
    // Copied now because cmtGoalAfter clears the handler flag.
    r->handlerFlagCopy = cmtHandlerFlagA();
    r->lastActor = 255;
    return 1;
}

namespace {

// The first record from F on whose actor is neither the scorer nor 255.
const u8* deliveryOf(u32 from, u8 scorer) {
    // Starts at the scorer's own entry and passes over his further touches, so the result belongs
    // to someone else; null if there is none.
    for (u32 i = from; i < u32(kGmoHistoryEntries); ++i) {
        const u8* d = history(i);
        if (d[4] == scorer || d[4] == 255) continue;
        return d;
    }
    return nullptr;
}

// Accepts null, so the result of deliveryOf can be passed straight in.
bool kickOf(const u8* d, std::initializer_list<u8> kinds) {
    if (!d || type(d) != 1) return false;
    for (u8 k : kinds)
        if (d[33] == k) return true;
    return false;
}

}  // namespace

// Finds the scorer's first history entry, F, and reads the finish from it. Only a type 3 entry
// goes on to the delivery, D; for other types assistKind stays 11. With no entry for the scorer,
// the reset values stand, apart from approachSide.
int cmtGoalAnalyse(CmtGoalRecord* r) {
    cmtGoalAnalysisReset(r);
    const u8 s = r->scorer;
    u32 f = u32(kGmoHistoryEntries);
    for (u32 i = 0; i < u32(kGmoHistoryEntries); ++i) {
        const u8* e = history(i);
        // Entries without an actor that come before the scorer's set the approach side, and the
        // last one met wins. A z of 500 gives 3; a z of 1000 gives 1 or 2 by its sign from the
        // scorer's side.
        if (e[4] == 255 && (e[32] == 1 || e[32] == 2)) {
            const f32 z = real(e, 20);
            r->approachSide = std::fabs(z) < 889.0f ? 3 : cmqScaleBySide(s, 1, z) > 0 ? 1 : 2;
        }
        if (e[4] == s) {
            f = i;
            break;
        }
    }
    if (f == u32(kGmoHistoryEntries)) return 1;
    const u8* F = history(f);
    r->finishDetail = F[5];
    if (type(F) == 1) {
        switch (F[33]) {
        case 6: case 16: r->finishIsShot = 1; r->goalKind = 9; r->crossShot = 1; break;
        case 11: case 12: case 13: r->setPieceShot = 1; r->finishIsShot = 1; r->goalKind = 10; break;
        default: r->goalKind = 9; r->finishIsShot = r->finishDetail == 12 || r->finishDetail == 13; break;
        }
        return 1;
    }
    if (type(F) != 3) {
        r->finishIsShot = 0;
        return 1;
    }
    u32 mag;
    std::memcpy(&mag, F + 48, 4);
    const f32 m = f32(mag);
    r->bigFinish = m > 4194304.0f;
    r->goalKind = u8(word(F, 32));
    r->finishFlagA = F[36] == 2;
    r->finishBit2 = (F[37] >> 2) & 1;
    r->finishBit3 = (F[37] >> 3) & 1;
    r->finishFlagB = F[38] == 1;
    r->finishFlagC = F[39] == 0;
    if (cmtIsCodeSet(r->goalKind)) r->finishIsShot = 0;
    else {
        r->finishIsShot = 1;
        s32 zone = 0;
        cmtAttemptZone(&zone, F);
        // Uses the value of this goal, so cmtGoalUpdate must shift scorerValues before it calls
        // the analysis.
        if (zone == 4) r->finishRef = r->scorerValues[0];
    }
    // Depends on finishIsShot, which is settled just above.
    r->closeFinish = m < 65536.0f && r->finishIsShot && cmtHandlerFlagB();
    if (r->goalKind == 8) {
        f32 lx = 0;
        cmqGetActorPitchX(&lx, cmqQueryActor(s));
        const f32 bx = balGet()->x;
        const f32 a = std::trunc(lx), b = std::trunc(bx);
        // Scorer and ball must be on opposite halves of x, both past 481.5 after truncation. -600
        // and 700 qualify; -600 and 481.9 don't, since 481.9 becomes 481.
        r->longRange = std::fabs(a) > 481.5f && std::fabs(b) > 481.5f && ((a > 0) != (b > 0));
    }
    const u8* D = deliveryOf(f, s);
    const s32 w28 = word(F, 28);
    const s16 v = r->scorerValues[0];
    // The first matching branch decides assistKind, so the order of these tests matters; the later
    // ones catch whatever is left.
    if (kickOf(D, {6, 16})) {
        r->assistKind = D[33] == 6 ? 2 : 3;
        if (w28 == 1) r->crossShot = 1;
    } else if (kickOf(D, {7, 8})) {
        r->deliveryFlag = D[6] & 1;
        const f32 dz = real(D, 20);
        if (D[33] == 8) r->assistKind = 7;
        else {
            const f32 d = cmqScaleBySide(D[4], 1, dz);
            // Graded by z from the deliverer's side: 7000 gives 4, 1000 gives 6 and -7000 gives 5.
            r->assistKind = d > 6110.3f ? 4 : std::fabs(d) < 6110.3f ? 6 : 5;
        }
        // Below 2088 the delivery is central. Otherwise the sign of the product compares sides:
        // delivery z 3000 with finish z -500 is negative, so crossSide is 2.
        if (std::fabs(dz) < 2088.0f) r->crossSide = 3;
        else if (real(F, 20) * dz > 0) {
            r->crossSide = 1;
            r->crossRefSame = v;
        } else {
            r->crossSide = 2;
            r->crossRefOpposite = v;
        }
    } else if (kickOf(D, {11, 12, 13}) || (D && type(D) == 3 && word(D, 32) == 10)) {
        r->assistKind = 1;
        if (w28 == 1) r->setPieceShot = 1;
    } else if (kickOf(D, {4})) {
        r->assistKind = 8;
        r->throughRef = v;
    } else if (F[37] & 2) {
        // Tests a bit of the finish entry, not of the delivery, so it can apply even when D is
        // null.
        r->assistKind = 9;
        f32 x = 0, z = 0;
        cmqGetActorPitchXZ(&x, &z, F[4]);
        r->nearPost = cmtInAttackBox(cmqScaleBySide(F[4], 1, x), cmqScaleBySide(F[4], 1, z)) && std::fabs(z) < 963.0f;
    } else if (D && type(D) == 1) {
        r->assistKind = 10;
        // deliveryOf has already skipped the scorer's own index, so this matches only when
        // cmqQueryActor(s) returns a different one.
        if (D[4] == cmqQueryActor(s)) r->linkedDelivery = 1;
        else if (cmqGetLinkedActorB(D[4]) != cmqGetLinkedActorB(s) && cmqGetActorLine(D[4]) == 1)
            r->defenderTouch = 1;
    } else if (D && (type(D) == 6 || type(D) == 4)) {
        r->assistKind = 10;
        if (D[4] == cmqQueryActor(s)) r->linkedDelivery = 1;
    } else {
        r->assistKind = 10;
    }
    return 1;
}

int cmtGoalQuickLine(CmtGoalRecord* r, LeadTracker* tracker) {
    const u8 t = r->scorerTeam;
    if (!isTeam(t)) return 1;
    const s32 g = r->goals[t], o = r->goals[t ^ 1];
    const u8 m = cmqGetMatchMinute();
    const s32 code = tracker ? cmtLeadAggCode(tracker, t) : 0;
    u32 words[1];
    ConditionBitset set;
    cmtBitsetInit(&set, 22, words);
    cmtBitsetSetTeam(&set, t);
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(&set, b, on); };
    // The clock part covers the last 15 minutes of each 45 and everything from 90: minute 77
    // passes (77 % 45 = 32), minute 50 doesn't (5). Being the featured side is enough on its own.
    bit(0, ((m % 45 >= 30 || m >= 90) && (code == 13 || code == 15 || code == 16) && r->goalKind != 8) ||
               cmtGetContext()->featuredSide == t);
    bit(2, g == 2 && o == 0);
    bit(3, g == 2 && o == 1);
    bit(4, g == 3 && o == 0);
    bit(5, g == 3 && o == 1);
    bit(6, g == 3 && o == 2);
    bit(7, g >= 2);
    // Bits 8 to 11 stand for exactly 2, 3, 4 and 5 goals.
    for (s32 i = 0; i < 4; ++i) bit(8 + i, g == 2 + i);
    bit(12, g == o);
    const bool levels = tracker && tracker->levelCount[t] >= 2;
    bit(13, levels);
    bit(15, r->goalKind == 8);
    // The goals already include this one, so a total of 1 means it opened the scoring.
    bit(16, g + o == 1);
    bit(17, g == o);
    bit(18, levels);
    bit(20, tracker && tracker->aggTaker == t);
    bit(21, g - o >= 2);
    cmtSay(122, &set, 1);
    return 1;
}

int cmtGoalPendingLine(CmtGoalRecord* r, CommentaryMatchInfo* info, LeadTracker* tracker, CommentaryEventLog* log,
                       ZoneStats* zone) {
    const u8 t = r->scorerTeam;
    if (!isTeam(t)) return 1;
    const s32 g = r->goals[t], o = r->goals[t ^ 1];
    const u8 m = cmqGetMatchMinute();
    const bool spot = info && cmiActorIsSpotlightOpponent(info, r->scorer);
    const bool rf = cmqGetRestartFlag();
    // 51 conditions don't fit in 32 bits, hence two words.
    u32 words[2];
    ConditionBitset set;
    cmtBitsetInit(&set, 51, words);
    cmtBitsetSetTeam(&set, t);
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(&set, b, on); };
    bit(3, spot);
    bit(14, spot);
    bit(4, rf);
    bit(21, rf);
    // Still at least five behind after scoring: 1-6 gives -5 and passes, 1-5 doesn't.
    bit(5, g - o < -4);
    bit(6, r->goalKind == 8 && !r->pending);
    bit(8, !r->pending);
    bit(9, r->finishDetail == 13);
    bit(10, r->finishDetail == 12);
    bit(11, r->finishDetail == 16);
    bit(15, g - o == 2 && m >= 65);
    bit(16, g - o == 2 && cmqGetPeriod() == 1);
    bit(17, g == o);
    bit(18, tracker && tracker->levelCount[t] == 1);
    bit(19, tracker && tracker->levelCount[t] == 2);
    bit(20, m >= 75);
    // Bit 22 marks a second goal in a row by the same side soon after the other side kicked off.
    // The range check comes first because the kickoff team is used to look up the mark.
    if (log && zone && log->kickoffTeam < 2) {
        const s32 mark = cmtMarkTime(zone, 0, log->kickoffTeam);
        bit(22, log->kickoffTeam == (t ^ 1) && r->prevScorerTeam == t &&
                    s32(cmtActiveFrames(zone)) - mark <= cmtFrames(30));
    }
    bit(45, g >= 2);
    for (s32 i = 0; i < 4; ++i) bit(46 + i, g == 2 + i);
    bit(50, r->pending || (r->goalKind == 8 && !r->pending));
    cmtSay(78, &set, 1);
    return 1;
}

// Serves both pending and ordinary goals; the bits built from r->pending tell them apart. It
// speaks once and ends.
int cmtGoalPendingTask(CommentaryTask* t) {
    cmtGoalPendingLine(recOf(t), infoOf(t), leadOf(t), logOf(t), zoneOf(t));
    cmtTaskEnd(t);
    return 1;
}

// The team may be invalid, so it is checked before the spotlight lookup. cmtGoalAfter then waits
// for the outcome.
int cmtGoalPendingFollow(CommentaryTask* t) {
    u32 words[1];
    ConditionBitset set;
    cmtBitsetInit(&set, 6, words);
    const s32 team = cmtTaskGetParam(t, 0);
    cmtBitsetSet(&set, 2, infoOf(t) && isTeam(u32(team)) && cmiIsSpotlightSide(infoOf(t), u32(team)));
    cmtSay(80, &set, 1);
    cmtTaskSetNext(t, cmtGoalAfter, &kTag);
    return 0;
}

int cmtOwnGoalLine(CommentaryTask* t) {
    const CmtGoalRecord* r = recOf(t);
    // The conceding side, whose player made the own goal. An unset team of 255 becomes 254, which
    // still fails isTeam.
    const u8 u = r->scorerTeam ^ 1;
    u8 a = 255;
    a = cmqGetEventActor(&a, 4);
    const bool b = cmqGetSideFlagB(a);
    u32 words[1];
    ConditionBitset set;
    cmtBitsetInit(&set, 20, words);
    cmtBitsetSetTeam(&set, u);
    auto bit = [&](s32 n, bool on) { cmtBitsetSet(&set, n, on); };
    bit(2, b);
    bit(7, b);
    bit(15, b);
    // The run already includes this own goal, so 2 means the second in a row.
    bit(3, isTeam(u) && r->ownGoalRun[u] == 2);
    bit(4, infoOf(t) && infoOf(t)->competition == 20);
    bit(9, !onlIsOnline());
    bit(12, infoOf(t) && !cmiIsSecondLegKind(infoOf(t)->kind) && leadOf(t) && isTeam(u) &&
                cmtLeadAggCode(leadOf(t), u) == 13);
    bit(13, cmqGetSideLineXB(cmqQueryActor(a)) > 12057.0f && cmqGetSideLineActorX(a) < -12057.0f);
    bit(17, cmtRandBelow(2));
    cmtSay(47, &set, 1);
    cmtTaskEnd(t);
    return 0;
}

// Parameter 0 records that the spoken part is done, so it happens once, after current speech ends.
// The task otherwise stays here until a replay starts.
int cmtGoalLineWait(CommentaryTask* t) {
    CmtGoalRecord* r = recOf(t);
    if (cmtTaskGetParam(t, 0) == 0 && !cmtIsSpeaking() && !r->ownGoal) {
        if (!r->restartGoal) {
            if (CommentaryTask* n = follow(0x8000002e, cmtGoalLineTask, t)) (void)n;
            cmtTaskSetParam(t, 0, 1);
        } else {
            gLineHeld = 1;
            // In these languages the step moves on at once instead of waiting for a replay.
            if (cmtLanguageIs(1, {5, 19})) {
                cmtTaskSetNext(t, cmtGoalAfter, &kTag);
                return 0;
            }
            cmtTaskSetParam(t, 0, 1);
        }
    }
    if (!cmqIsReplayActive()) return 0;
    if (!r->pending && !r->ownGoal && !r->restartGoal) follow(0x8000002f, cmtReplayLineTask, t);
    cmtTaskSetNext(t, cmtGoalAfter, &kTag);
    return 1;
}

// Holds until the replay is over and cmqMatchCondA is false, then tidies up and rearms the watch.
int cmtGoalAfter(CommentaryTask* t) {
    CmtGoalRecord* r = recOf(t);
    if (cmqIsReplayActive() || cmqMatchCondA()) return 0;
    // Stays set until cmtGoalRecordReset.
    if (r->restartGoal) gLineHeld = 1;
    cmtRestartWhenStopped(t->priority, logOf(t), 3);
    cmtSetSituation(9, 0);
    // Only a goal that was not pending leads to a kickoff, so a pending one skips the kickoff
    // watch, the lead step and the play-start and foul resets.
    if (!r->pending) {
        // The kickoff watch gets its own slot order, different from this task's; slots 5 and 6
        // carry the play-start state and the foul record.
        void* block[8] = {logOf(t), zoneOf(t), leadOf(t), nullptr, infoOf(t), r, t->data[5], t->data[6]};
        cmtStartKickoffWatch(block);
        r->goalKickoff = 1;
        if (leadOf(t)) cmtLeadNext(leadOf(t), kindOf(t), 3);
        cmtPlayStartInit(3);
        cmtFoulRecordReset(3);
        cmtSayEvent0(1);
    }
    r->userSide = 255;
    r->pending = 0;
    cmtClearHandlerFlagA();
    // cmtGoalLineWait relies on parameter 0 being zero at the next goal; left at 1, it would skip
    // that goal's line.
    for (u32 i = 0; i < 4; ++i) cmtTaskSetParam(t, i, 0);
    cmtTaskSetNext(t, cmtGoalWait, &kTag);
    cmtTaskDelay(t, 1);
    return 1;
}
