// The 26 summary rows: each handler gathers its facts, fills its set and says
// its event; rows 3-9 say nothing unless their bit 0 holds.
#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/foul_watch.h"
#include "commentary/goal.h"
#include "commentary/line_set.h"
#include "commentary/attempts.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/summary_record.h"
#include "match/match_stats.h"
#include "runtime/game_work.h"
#include "sound/crowd_chant.h"

#include <algorithm>
#include <cstdlib>

namespace {

const u32 kTag = 0x53524f57;
constexpr u8 kKeepers[2] = {1, 12};
constexpr f32 kDeepLine = -9021.55f;
constexpr s32 kDeepLimit = 25001;

// The facts every row may read, from the rotation task's slots.
struct Row {
    CommentaryTask* t;
    SummaryRotation* R;
    const LeadTracker* Z;
    CmtGoalRecord* G;
    const CommentaryMatchInfo* A;
    FoulRecord* Fo;
    CommentaryEventLog* log;
    ZoneStats* zone;
    u32 F, O, minute, period;
    s16 goals[2];
    // Built afresh on each visit, so minute, period and score are those of one call. The casts
    // must follow the slot order cmtSummaryInit loads. Masking the user side with 1 keeps F usable
    // as an array index, and O is the other side.
    explicit Row(CommentaryTask* task)
        : t(task), R(static_cast<SummaryRotation*>(task->data[0])),
          Z(static_cast<const LeadTracker*>(task->data[1])), G(static_cast<CmtGoalRecord*>(task->data[2])),
          A(static_cast<const CommentaryMatchInfo*>(task->data[3])), Fo(static_cast<FoulRecord*>(task->data[4])),
          log(static_cast<CommentaryEventLog*>(task->data[5])), zone(static_cast<ZoneStats*>(task->data[6])),
          minute(cmqGetMatchMinute()), period(cmqGetPeriod()), goals{cmqGetScore(0), cmqGetScore(1)} {
        u8 f = 0;
        cmtUserSide(&f, 2, 255);
        F = f & 1;
        O = F ^ 1;
    }
    // Without a tracker this gives 13, for which the rows' tests above 13 and below 13 both fail.
    s32 S(u32 s) const { return Z ? cmtLeadScoreCode(Z, s) : 13; }
    s32 L(u32 s) const { return Z ? cmtLeadAggCode(Z, s) : 13; }
    bool D() const { return Z && cmtLeadBothGoalless(Z); }
    s32 obj(u32 s) const {
        s32 v = 0;
        if (A) cmiObjective(&v, A, s);
        return v;
    }
    s32 kind() const { return A ? A->kind : 0; }
    s32 leagueClass() const { return A ? A->leagueClass : 0; }
    s32 koRound() const { return A ? A->koRound : 0; }
    // The minute of side s's last goal; 255 without one.
    s32 lastGoal(u32 s) const { return G && s < 2 ? G->goalMinutes[s][0] : 255; }
    s32 total() const { return goals[0] + goals[1]; }
    void subject(u32 s) const { cmtGetContext()->subjectSide = s32(s); }
    // The intro first, then the row's own event without waiting.
    int introThenSay(u32 event, ConditionBitset* set) const {
        // The subject side goes into the shared context before either event is said. If the intro
        // is accepted, the row's own event is marked not to wait. The result is that of the second
        // event alone, so the intro does not decide whether the row is switched off.
        subject(F);
        if (cmtSummaryIntro(F, minute, S(F), goals) == 1) cmtBitsetSetNoWait(set);
        return cmtSay(event, set, 1);
    }
};

u32 players(u32 s) {
    // Starts at a full side, so a query that writes nothing leaves the tests for missing players
    // false.
    u32 n = 11;
    cmtCountMatchPlayers(&n, s);
    return n;
}

s16 stat6(u32 s) { return cmtSummaryStat6(s); }

s16 stat6In(u32 s, u32 segment) {
    s16 v = 0;
    cmqCountTeamStat6InSegment(&v, s, segment);
    return v;
}

u32 third(u32 s) { return cmtSummaryThird(s); }

// Whole per cent, rounded down: 7 of 9 gives 77. Nothing counted gives 0.
s32 pct(s32 a, s32 b) { return b ? a * 100 / b : 0; }

bool gameC(const Row& r) { return r.A && (r.A->competition == 40 || r.A->competition == 41) && gwbGameMode() != 13; }

int row0(CommentaryTask* t) {
    const Row r(t);
    if (!r.A || !cmiHasSpotlightTeam(r.A)) return 0;
    // The minute is the one cmtSummaryStep stored just before the call.
    const s32 m = t->params[1], S = r.S(r.F);
    const u8 marked = r.Z ? r.Z->aggTaker : 255;
    CmtSet<21> s;
    s.bit(2, r.D() && m >= 10 && m < 35 && r.leagueClass() == 2 && gameC(r));
    s.bit(3, r.D() && m >= 35 && m < 45);
    s.bit(4, S == 16 && r.lastGoal(r.F) < 45 && m >= 65 && m < 76 && gameC(r));
    s.bit(8, S == 16 && r.total() == 1);
    s.bit(9, !r.D() && S == 13);
    // 255 matches neither side, so bits 10 and 11 both stay off without a goal record.
    const u8 scorer = r.G ? r.G->scorerTeam : 255;
    s.bit(10, scorer == r.F);
    s.bit(11, scorer == r.O);
    // aggTaker counts only at codes 16 and 10: bit 13 wants it to be F at 16, bit 14 wants it to
    // be O at 10.
    s.bit(12, (S == 16 || S == 10) && marked != 255);
    s.bit(13, S == 16 && marked == r.F);
    s.bit(14, S == 10 && marked == r.O);
    s.bit(15, S > 13);
    s.bit(16, S == 16);
    s.bit(17, S == 17);
    s.bit(18, S == 18);
    s.bit(19, S > 18);
    s.bit(20, S < 13);
    return cmtSay(94, &s.set, 1);
}

int row1(CommentaryTask* t) {
    const Row r(t);
    // Returning before cmtSay leaves the row switched on, so it is tried again on the next round.
    if (!r.A || !cmiHasSpotlightTeam(r.A) || t->params[1] < 10) return 0;
    const bool E = r.obj(r.F) == 4 && r.A && cmiRuleTarget(r.A, r.F) == cmiRuleTarget(r.A, r.O);
    const ChantWork* chant = crwdChantWork();
    CmtSet<7> s;
    s.bit(1, gameC(r) && r.obj(r.F) != 11);
    s.bit(2, r.leagueClass() == 2);
    s.bit(3, r.obj(r.F) == 6);
    s.bit(4, E && r.S(r.F) < 13);
    s.bit(5, r.obj(r.F) != 11 && r.kind() == 8);
    // The chant must still have frames left and come from the featured side of the shared context.
    s.bit(6, chant && s32(chant->singingSide) == cmtGetContext()->featuredSide && chant->frames != 0);
    return cmtSay(177, &s.set, 1);
}

int row2(CommentaryTask* t) {
    const Row r(t);
    r.subject(r.F);
    s32 a[2], t16[2], t17[2];
    for (u32 i = 0; i < 2; ++i) {
        a[i] = cmqGetTeamStat14(i) - cmqGetTeamStat15(i);
        cmqGetTeamStat16(&t16[i], i);
        cmqGetTeamStat17(&t17[i], i);
    }
    const u32 F = r.F, O = r.O;
    CmtSet<31> s;
    // With a[F] = 8 and a[O] = 4 this holds, since 8 is twice 4 and above 7; 7 against 0 does not.
    s.bit(2, a[F] >= 2 * a[O] && a[F] > 7);
    s.bit(8, a[0] + a[1] > 11);
    s.bit(15, t16[F] >= 4 && t17[F] == 0);
    s.bit(19, t16[0] >= 3 && t16[1] >= 3 && t16[0] + t16[1] > 7 && t17[0] && t17[1]);
    s.bit(27, t17[F] > 1);
    s.bit(30, t17[0] && t17[1] && t17[0] + t17[1] > 2);
    // Bit 0 gathers the facts above, so it has to be set after them. The event is offered even
    // when it is off.
    s.bit(0, s.has(2) || s.has(8) || s.has(15) || s.has(19) || s.has(27) || s.has(30));
    return cmtSay(103, &s.set, 1);
}

// The sides' zone sums for the two quarters before the current one.
void quarterSums(s32 z1[2], s32 z2[2]) {
    z1[0] = z1[1] = z2[0] = z2[1] = 0;
    const u32 q = cmqGetQuarterIndex();
    // Only every third quarter has two finished ones to compare: index 5 puts quarter 4 in z1 and
    // quarter 3 in z2. Otherwise all sums stay 0, and the tests in row3 and row7 cannot hold.
    if (q % 3 != 2) return;
    cmqSumZoneValues(&z1[0], &z1[1], 0, 5, q - 1, q - 1);
    cmqSumZoneValues(&z2[0], &z2[1], 0, 5, q - 2, q - 2);
}

int row3(CommentaryTask* t) {
    if (!cmtSummaryGate()) return 0;
    const Row r(t);
    s32 z1[2], z2[2];
    quarterSums(z1, z2);
    CmtSet<1> s;
    // Needs a code below 13 together with a zone sum that rose from the older quarter to the newer
    // one.
    if (!(r.S(r.F) <= 12 && z2[r.F] < z1[r.F])) return 0;
    s.bit(0, true);
    return r.introThenSay(178, &s.set);
}

// Passed as a filter to the event count; an event without a point is not counted.
int farForward(u32 e) {
    f32 x = 0, z = 0;
    return mssEventPoint(e, &x, &z) && x > 6681.0f;
}

int farWide(u32 e) {
    f32 x = 0, z = 0;
    return mssEventPoint(e, &x, &z) && x > -1280.0f && z > 6681.0f;
}

int row4(CommentaryTask* t) {
    if (!cmtSummaryGate()) return 0;
    const Row r(t);
    s32 a = 0, b = 0;
    cmqCountTeamEventsB(&a, r.minute, r.minute - 20, r.F, farForward);
    cmqCountTeamEventsA(&b, r.minute, r.minute - 20, r.F, farWide);
    // R is 1 when the forward events outnumber the wide ones, 3 when they are equal and 2 when
    // they are fewer. Only 1 can lead to a line.
    const s32 R = b < a ? 1 : b == a ? 3 : 2, S = r.S(r.F);
    u32 lane = 0;
    cmqGetZoneLaneLeader(&lane, r.F);
    CmtSet<13> s;
    s.bit(1, r.F == 0 && S > 12);
    s.bit(2, S > 13);
    s.bit(5, S == 13);
    s.bits({6, 8}, lane == 3);
    s.bits({7, 9}, lane == 4);
    s.bit(10, r.F == 1 && S < 14);
    s.bit(11, S < 13);
    s.bit(12, S == 13);
    // Side 0 needs a code of 13 or more, side 1 a code of 13 or less, so a code of 13 passes for
    // both.
    if (!(R == 1 && (s.has(1) || s.has(10)))) return 0;
    s.bit(0, true);
    return r.introThenSay(179, &s.set);
}

int row5(CommentaryTask* t) {
    if (!cmtSummaryGate()) return 0;
    const Row r(t);
    const s32 kicks = r.log ? r.log->kickCount[r.F] : 0, P = pct(r.log ? r.log->keptCount[r.F] : 0, kicks);
    const s32 S = r.S(r.F), T = cmtSummarySetupT();
    CmtSet<7> s;
    s.bit(1, P > 80);
    s.bits({2, 5}, S > 13);
    s.bits({3, 6}, S < 13);
    s.bit(4, P < 40);
    // The share has to be extreme, the code other than 13, and the sample large enough. With T at
    // 10 it takes 20 kicks: 17 kept is 85 per cent and passes, 16 is 80 and does not.
    if (!((P > 80 || P < 40) && S != 13 && kicks >= 2 * T)) return 0;
    s.bit(0, true);
    return r.introThenSay(180, &s.set);
}

int row6(CommentaryTask* t) {
    if (!cmtSummaryGate()) return 0;
    const Row r(t);
    u32 P = 0;
    cmqGetSideEventShare(&P, r.F);
    const s32 S = r.S(r.F);
    CmtSet<3> s;
    s.bit(1, S > 13);
    s.bit(2, S < 13);
    // The division keeps minutes 45 to 89, and the gate has already dropped the first minutes of
    // the half.
    if (!(r.minute / 45 == 1 && P > 60 && S != 13)) return 0;
    s.bit(0, true);
    return r.introThenSay(181, &s.set);
}

int row7(CommentaryTask* t) {
    if (!cmtSummaryGate()) return 0;
    const Row r(t);
    s32 z1[2], z2[2];
    quarterSums(z1, z2);
    CmtSet<3> s;
    s.bit(1, z2[r.F] < z1[r.F]);
    s.bit(2, z1[r.F] < z2[r.F]);
    // A change of 14 in either direction passes and 13 does not; bits 1 and 2 then tell whether
    // the sum rose or fell.
    if (!(std::abs(z1[r.F] - z2[r.F]) > 13)) return 0;
    s.bit(0, true);
    return r.introThenSay(182, &s.set);
}

int row8(CommentaryTask* t) {
    if (!cmtSummaryGate()) return 0;
    const Row r(t);
    s32 P[2];
    for (u32 i = 0; i < 2; ++i) {
        const s32 kicks = r.log ? r.log->kickCount[i] : 0;
        // With 20 kicks or fewer the share counts as 100, so a small sample cannot fall below the
        // limit of 70.
        P[i] = kicks > 20 ? pct(r.log->keptCount[i], kicks) : 100;
    }
    const u32 kF = third(r.F), kO = third(r.O);
    CmtSet<9> s;
    s.bit(2, kF == 6);
    s.bit(3, kF == 7);
    s.bit(4, kF == 5);
    s.bit(6, kO == 6);
    s.bit(7, kO == 7);
    s.bit(8, kO == 5);
    // Bits 1 and 5 pair one side's low share with the other side's third code of 5, 6 or 7. They
    // read the bits set above, so they must come after them.
    s.bit(1, P[r.O] < 70 && (s.has(2) || s.has(3) || s.has(4)));
    s.bit(5, P[r.F] < 70 && (s.has(6) || s.has(7) || s.has(8)));
    const s32 kicks = r.log ? r.log->kickCount[r.F] : 0;
    if (!((s.has(1) || s.has(5)) && kicks >= 2 * cmtSummarySetupT())) return 0;
    s.bit(0, true);
    return r.introThenSay(183, &s.set);
}

int row9(CommentaryTask* t) {
    if (!cmtSummaryGate()) return 0;
    const Row r(t);
    const CommentaryEventLog* l = r.log;
    // Every test here guards the line, and the log is checked first because the later terms read
    // from it.
    if (!(l && r.S(r.F) >= 13 && l->defenderShots[r.F] >= 2 && l->counterB[r.F] >= 2 &&
          l->advanceCount[r.F] >= 2 * cmtSummarySetupT()))
        return 0;
    CmtSet<1> s;
    s.bit(0, true);
    return r.introThenSay(184, &s.set);
}

int row10(CommentaryTask* t) {
    const Row r(t);
    const u32 V = r.G ? r.G->scorerTeam : 255;
    if (V > 1) return 0;
    const s32 g = r.lastGoal(V), m = s32(r.minute);
    // A goal up to minute 43 is dropped from minute 45 on once it is 11 minutes old: a goal at 40
    // is still taken at 50, not at 51. One at 44 stays usable, and one at 20 is still usable at
    // 32.
    if (g == 255 || (m - g >= 11 && m >= 45 && g <= 43)) return 0;
    r.subject(V);
    const s32 L = r.L(r.F);
    CmtSet<16> s;
    s.bit(0, m - g >= 10 && m - g <= 15);
    s.bit(1, r.G->ownGoal == 0 && players(V) < players(V ^ 1) && L == 16);
    s.bit(2, V == r.F);
    s.bit(8, V == r.O);
    s.bit(15, L > 12);
    return cmtSay(102, &s.set, 1);
}

int row11(CommentaryTask* t) {
    const Row r(t);
    if (!r.Fo) return 0;
    const s32 b = r.F == 0 ? r.Fo->lostMinute : r.Fo->prevLostMinute, m = s32(r.minute);
    // The same cut as for goals in row10, with slightly different limits: an event at 40 is taken
    // at minute 50 and refused at 51.
    if (b == 255 || (m - b > 10 && m > 44 && b < 44)) return 0;
    r.subject(r.F);
    u32 M = 0;
    cmtSummaryChangeFlags(&M, r.F);
    const s32 L = r.L(r.F);
    const u32 pF = players(r.F), pO = players(r.O);
    CmtSet<29> s;
    s.bit(0, m - b >= 10 && m - b <= 14);
    s.bit(3, pF != 11);
    s.bit(4, pF < 10);
    s.bit(7, M & 0x80000000u);
    s.bit(9, M & 0x80000010u);
    s.bit(10, M & 0x80000020u);
    s.bit(11, M & 0x80000040u);
    s.bit(12, true);
    s.bit(8, true);
    s.bit(15, M & 0x40000000u);
    s.bit(16, M & 0x40000010u);
    s.bit(17, M & 0x40000008u);
    s.bit(18, true);
    s.bit(13, L > 13);
    s.bit(14, L < 13);
    s.bit(6, s.has(7) || s.has(15));
    s.bit(22, pF == 11 && pO != 11);
    // Bits are built on one another, so the order matters. With 10 against 11 players, bit 3 turns
    // on bit 2, which turns on bit 1, and bits 25 and 28 follow further down. Bit 26 reads 27 and
    // 28 and therefore comes last.
    s.bit(2, s.has(3) || s.has(22));
    s.bit(1, s.has(2));
    s.bit(23, r.lastGoal(1) < r.Fo->lostMinute && r.lastGoal(0) < r.Fo->prevLostMinute);
    s.bits({24, 27}, pO < pF);
    s.bits({25, 28}, pF < pO);
    s.bit(26, b < r.lastGoal(r.F) && r.S(r.F) > 12 && (s.has(27) || s.has(28)));
    return cmtSay(175, &s.set, 1);
}

int row12(CommentaryTask* t) {
    const Row r(t);
    // X is the side with more players: 11 against 10 makes X side 0. Equal numbers give side 1,
    // but bit 0 then stays off.
    const u32 X = players(1) < players(0) ? 0 : 1, Y = X ^ 1;
    r.subject(X);
    const s32 goals = r.goals[X];
    CmtSet<22> s;
    // Minutes 36 to 44 and 81 to 89 qualify, as does a countdown at 0.
    s.bit(0, (r.minute % 45 >= 36 || cmqGetCountdown() == 0) && players(0) != players(1));
    s.bit(1, r.S(X) == 13);
    s.bit(2, players(X) != 11);
    s.bit(9, r.A && r.A->side[X].ruleValue >= 5 && r.A->side[X].ruleTarget[Y] < r.A->side[X].ruleTarget[X]);
    s.bit(10, r.kind() == 8);
    s.bit(11, r.obj(X) == 1 || r.obj(X) == 2);
    s.bit(12, r.A && r.A->roundName == 4);
    s.bit(14, r.L(X) == 13);
    s.bit(15, r.L(X) == 13 && cmiIsSecondLegKind(r.kind()));
    // One bit for each exact score from 0 to 3, with bit 20 for more than that, so exactly one of
    // the five is on.
    for (s32 k = 0; k <= 3; ++k) s.bit(16 + k, goals == k);
    s.bit(20, goals > 3);
    s.bit(21, r.period == 0 && r.A && r.A->venue != 4 && goals <= 3);
    return cmtSay(146, &s.set, 1);
}

bool topKo(const Row& r) { return r.leagueClass() == 2 || (r.koRound() == 1 && (r.kind() == 11 || r.kind() == 13)); }

int row13(CommentaryTask* t) {
    const Row r(t);
    // Outside minutes 10 to 19 the row returns without a line and stays on. Its turn in the
    // rotation has to fall inside this window.
    if (r.minute < 10 || r.minute > 19) return 0;
    const s32 L = r.L(r.F), sF = stat6(r.F), sO = stat6(r.O), s0 = stat6(0), s1 = stat6(1);
    const bool objA = r.obj(r.F) == 1 || r.obj(r.F) == 2;
    CmtSet<53> s;
    s.bit(2, r.D());
    s.bit(3, (objA || r.koRound() == 5) && s0 && s1);
    s.bit(5, objA && r.kind() == 6);
    s.bit(6, r.koRound() == 5);
    s.bit(9, topKo(r));
    // Bits 13, 20, 28 and 37 sort the two statistics: both 0, equal above 0, at least one 0, or
    // both above 0 and different. Bit 28 also holds when bit 13 does. With 3 for F and 1 for O,
    // bits 31, 34, 37 and 44 go on.
    s.bit(13, s0 == 0 && s1 == 0);
    s.bit(20, s0 == s1 && s0 != 0);
    s.bit(28, s0 == 0 || s1 == 0);
    s.bits({31, 34}, sF != 0);
    s.bits({32, 35}, sF == 0);
    s.bit(37, s0 && s1 && s0 != s1);
    s.bit(44, sO < sF);
    s.bit(45, sF < sO);
    s.bit(46, L == 16 || L == 10);
    s.bit(47, L == 16);
    s.bit(52, L == 10);
    return cmtSay(95, &s.set, 1);
}

int row14(CommentaryTask* t) {
    const Row r(t);
    if (r.minute < 20 || r.minute > 34) return 0;
    const s32 sF = stat6(r.F), sO = stat6(r.O);
    CmtSet<27> s;
    s.bit(0, r.D());
    s.bit(1, sF >= 3 && sO >= 3);
    s.bit(2, topKo(r));
    s.bit(4, r.kind() == 6);
    s.bit(5, r.koRound() == 1);
    // True when exactly one side is still at 0.
    s.bit(11, (sF == 0) != (sO == 0));
    // With 5 for F and 2 for O this holds, as 5 is above 4 on both counts, and bits 24 and 12
    // follow from it.
    s.bits({22, 25}, sF > 2 * sO && sF > 4);
    s.bits({23, 26}, sF < 2 * sO && sO > 4);
    s.bit(24, s.has(25) || s.has(26));
    s.bit(12, (s.has(22) || s.has(23)) && s.has(24));
    return cmtSay(96, &s.set, 1);
}

int row15(CommentaryTask* t) {
    const Row r(t);
    if (r.minute < 35 || r.minute > 44) return 0;
    const s32 S = r.S(r.F);
    CmtSet<22> s;
    s.bit(1, r.D());
    s.bit(5, stat6(0) < 4 && stat6(1) < 4);
    s.bit(11, r.total() == 1);
    s.bits({16, 19}, S == 16);
    s.bits({17, 20}, S == 10);
    s.bit(21, S < 10 || S > 16);
    // Bit 0 needs a goalless score or a single goal in total, so both facts have to be set first.
    s.bit(0, s.has(1) || s.has(11));
    return cmtSay(97, &s.set, 1);
}

int row16(CommentaryTask* t) {
    const Row r(t);
    if (r.minute < 55 || r.minute > 64) return 0;
    r.subject(r.F);
    u32 a = 50, b = 50;
    cmqGetZoneShares(&a, &b, 1);
    // The shares are kept in the rotation even if the line is not said afterwards.
    if (r.R) cmtSummaryShares(a, b);
    const s32 sh[2] = {s32(a), s32(b)};
    // Without a rotation record the mark is the current share itself. Bit 7 compares the two sides
    // within the mark.
    const s32* mark = r.R ? r.R->shareMark : sh;
    const s32 S = r.S(r.F), g = r.lastGoal(r.F);
    CmtSet<17> s;
    s.bit(8, sh[r.O] < sh[r.F]);
    s.bit(9, sh[r.F] < sh[r.O]);
    // Goalless, with F ahead in the shares at the mark, and the current shares not level. The
    // current leader may be either side.
    s.bit(7, r.D() && mark[r.O] < mark[r.F] && (s.has(8) || s.has(9)));
    s.bit(10, S != 13 && cmqGetPeriodGoals(0, 1) == 0 && cmqGetPeriodGoals(1, 1) == 0);
    s.bits({11, 14}, S > 13);
    s.bits({12, 15}, S < 13);
    // Needs a goal by F less than ten minutes old: scored at 50, it counts up to minute 59.
    s.bit(13, g != 255 && s32(r.minute) - g < 10);
    s.bit(16, S == 13);
    const bool b0 = s.has(7) || s.has(10) || s.has(13);
    s.bits({0, 4, 5, 6}, b0);
    return cmtSay(98, &s.set, 1);
}

int row17(CommentaryTask* t) {
    const Row r(t);
    if (r.minute < 65 || r.minute > 84) return 0;
    r.subject(r.F);
    const u32 F = r.F, O = r.O;
    s32 h0[2], h1[2], tot[2], gs[2], g[2][2];
    for (u32 i = 0; i < 2; ++i) {
        // Segments 0 and 1 are kept apart because most bits below compare one with the other; tot
        // is their sum.
        h0[i] = stat6In(i, 0);
        h1[i] = stat6In(i, 1);
        tot[i] = h0[i] + h1[i];
        g[i][0] = cmqGetPeriodGoals(i, 0);
        g[i][1] = cmqGetPeriodGoals(i, 1);
        gs[i] = g[i][0] + g[i][1];
    }
    const s32 N = gs[0] + gs[1];
    u32 a = 50, b = 50;
    cmqGetZoneShares(&a, &b, 1);
    // Without a rotation record the mark equals the share, so neither a rise nor a fall can be
    // found and bits 73 and 85 stay off.
    const s32 share = s32(F ? b : a), mark = r.R ? r.R->shareMark[F] : share;
    CmtSet<86> s;
    s.bit(1, N == 0);
    s.bit(8, h1[F] > 5);
    s.bit(9, h1[F] < 6);
    // Needs a start above 0, or any second value would count as double: 2 then 4 passes, 0 then 4
    // does not.
    s.bit(2, h0[F] > 0 && h1[F] >= 2 * h0[F]);
    s.bit(10, std::min(tot[0], tot[1]) <= 2 && std::max(tot[0], tot[1]) > 9);
    s.bit(22, N == 1 && gs[F] == 1);
    s.bit(23, h1[F] == 0);
    s.bit(32, h1[O] < h1[F]);
    s.bit(39, h1[O] >= h1[F]);
    // The division drops the remainder: with 8 for F it gives 2, so O must have 0 or 1.
    s.bit(45, h1[O] < h1[F] / 3);
    s.bit(52, !cmiIsSecondLegKind(r.kind()));
    s.bit(59, g[0][0] == 0 && g[1][0] == 0 && g[0][1] == g[1][1] && g[0][1] > 0);
    s.bit(66, N == 2 && gs[1] != gs[0] && tot[O] < tot[F] / 3 && !(r.A && cmiIsSpotlightOpponent(r.A, F)));
    s.bit(78, gs[O] < gs[F]);
    s.bit(81, gs[F] < gs[O]);
    // Reads bit 78, which is why this one is set out of numeric order.
    s.bit(73, h0[F] < h1[F] && mark < share && s.has(78));
    s.bit(85, h1[F] < h0[F] && share < mark);
    return cmtSay(99, &s.set, 1);
}

int row18(CommentaryTask* t) {
    const Row r(t);
    if (r.minute < 80 || r.minute > 89) return 0;
    r.subject(r.F);
    const s32 hF = stat6In(r.F, 1), hO = stat6In(r.O, 1), S = r.S(r.F);
    const u32 pF = players(r.F);
    CmtSet<69> s;
    s.bit(1, r.obj(r.F) == 4 && S < 11);
    s.bit(7, r.D());
    s.bit(8, hF < 4 && hO < 4);
    s.bit(15, pF != 11);
    // Bits 20 to 23 stand for 10, 9, 8 and 7 players; bit 25 joins the first two and bit 26 the
    // last two.
    for (u32 k = 0; k < 4; ++k) s.bit(s32(20 + k), pF == 10 - k);
    s.bit(25, s.has(20) || s.has(21));
    s.bit(26, s.has(22) || s.has(23));
    // F has at least 6 and O at least twice that, for example 6 against 12, with just one goal in
    // the match.
    s.bit(27, r.total() == 1 && hO >= 2 * hF && hF > 5);
    s.bit(28, S == 16);
    s.bit(34, S == 10);
    // A margin of one with more than one goal, so 2-1 counts and 1-0 does not.
    s.bit(41, std::abs(r.goals[0] - r.goals[1]) == 1 && r.total() > 1);
    s.bit(42, S == 16 && hF == 0);
    s.bit(49, S == 16 && hO >= 2 * hF);
    s.bit(55, S < 13 && r.F == 0);
    s.bit(61, S == 13 && !r.D());
    s.bit(62, r.koRound() == 5);
    s.bit(68, S >= 17 && hO == 0 && r.goals[r.O] == 0);
    return cmtSay(100, &s.set, 1);
}

int row19(CommentaryTask* t) {
    const Row r(t);
    r.subject(r.F);
    const s32 S = r.S(r.F);
    CmtSet<9> s;
    // Minute 85 onwards in period 1, with a code outside 10 to 16. The event is offered even when
    // this is off.
    s.bit(0, r.period == 1 && r.minute > 84 && (S < 10 || S > 16));
    s.bits({5, 8}, S > 16 && players(r.O) != 11);
    return cmtSay(163, &s.set, 1);
}

int row20(CommentaryTask* t) {
    const Row r(t);
    // Returns without a line outside minutes 110 to 115 or when the venue code is not 1.
    if (r.minute < 110 || r.minute > 115 || !r.A || r.A->venue != 1) return 0;
    CmtSet<6> s;
    s.bit(0, r.L(0) == 13);
    s.bit(4, r.A->setupFlag != 0);
    s.bit(5, r.A->setupFlag == 0);
    return cmtSay(101, &s.set, 1);
}

int row21(CommentaryTask*) { return 0; }

int row22(CommentaryTask* t) {
    const Row r(t);
    FormationChangeMemo* m = cmtFormationMemo();
    // A change at minute 30 is taken up from minute 40. The casts keep the difference signed. The
    // pending mark is not cleared here; cmtSummaryReset does that, and the row itself goes off
    // once its line is said.
    if (!m->pending || m->minute == 255 || !(s32(r.minute) - s32(m->minute) > 9) || m->side > 1) return 0;
    const u32 Y = m->side;
    r.subject(Y);
    u32 M = 0;
    cmtSummaryChangeFlags(&M, Y);
    TeamShape shape{};
    cmtTeamShape(&shape, Y);
    const s32 K = shape.shape;
    CmtSet<31> s;
    // Shape codes map by their place in the list to bits 6 to 14: code 6 is the fourth entry and
    // sets bit 9. A code outside the list leaves bit 5 off, and with it bit 0.
    const s32 shapes[9] = {2, 3, 4, 6, 7, 8, 9, 10, 11};
    bool any = false;
    for (s32 i = 0; i < 9; ++i) {
        s.bit(6 + i, K == shapes[i]);
        any = any || K == shapes[i];
    }
    s.bit(5, any);
    const bool b17 = M & 0x80000000u, b18 = M & 0x40000000u;
    s.bits({17, 20, 29}, b17);
    s.bits({18, 24, 30}, b18);
    s.bit(16, b17 || b18);
    s.bit(21, M & 0x80000001u);
    s.bit(22, M & 0x80000002u);
    s.bit(23, M & 0x80000004u);
    s.bit(25, M & 0x40000001u);
    s.bit(26, M & 0x40000002u);
    s.bit(27, M & 0x40000004u);
    s.bit(0, players(Y) == 11 && any && s.has(16));
    return cmtSay(166, &s.set, 1);
}

int row23(CommentaryTask* t) {
    const Row r(t);
    FormationChangeMemo* m = cmtFormationMemo();
    // Says nothing itself. Each visit that finds a line value below kDeepLine adds one to that
    // team's count, and the team is checked because it indexes the array. The counts go on until a
    // full reset.
    for (u8 k : kKeepers)
        if (cmqGetSideLineXB(k) < kDeepLine) {
            const u8 team = cmqGetActorTeam(k);
            if (team < 2) m->deepCount[team]++;
        }
    if (m->deepCount[r.F] < kDeepLimit) return 0;
    // The line is said by a task of its own, with the side handed over in its first parameter.
    // Success returns 1, which switches this row off; if no task could be created, the row tries
    // again next round.
    CommentaryTask* n = cmtTaskCreate(kDeepLineTask, cmtSummaryDeepLine, t->priority, &kTag);
    if (!n) return 0;
    n->params[0] = s32(r.F);
    return 1;
}

int row24(CommentaryTask* t) {
    if (!cmtSummaryGate()) return 0;
    const Row r(t);
    // The mark in the foul record is what keeps this repeatable row from repeating. It is tested
    // after the gate, so it outlasts visits made while the gate is closed.
    if (!r.Fo || !r.Fo->deepLowLevel) return 0;
    r.subject(r.F);
    const u32 e = r.Fo->team;
    const s32 b = e < 2 ? r.Fo->foulMinute[e] : 255, m = s32(r.minute), S = r.S(r.F);
    CmtSet<20> s;
    // Five to ten minutes after the foul. Without a foul minute b is 255, the difference is
    // negative and the bit stays off.
    s.bit(0, cmtEventFlagA() && m - b >= 5 && m - b <= 10);
    s.bit(4, r.A && cmiIsSpotlightSide(r.A, r.F));
    s.bit(5, r.F == 0);
    s.bit(6, r.F == 1);
    s.bits({8, 12}, e == r.F);
    s.bits({9, 17}, e == r.O);
    s.bit(13, S > 13);
    s.bits({14, 18}, S < 13);
    s.bits({15, 19}, S == 13 && !r.D());
    // Used up before the line is offered, so a refused line is not tried again for the same mark.
    r.Fo->deepLowLevel = 0;
    return cmtSay(164, &s.set, 1);
}

int row25(CommentaryTask* t) {
    if (!cmtSummaryGate()) return 0;
    const Row r(t);
    if (!r.log) return 0;
    const u8 side = r.log->teamMark;
    s32 since = 0;
    const bool marked = side < 2 && r.zone && cmtSinceMark(&since, r.zone, 9, side);
    CmtSet<1> s;
    // cmtSinceMark runs only for a real side and an existing zone record; without a mark, since is
    // not used. More than cmtFrames(4.0f) has to have passed.
    s.bit(0, cmtEventFlagA() && marked && since > cmtFrames(4.0f) && r.A && cmiIsSpotlightSide(r.A, side));
    const int said = cmtSay(165, &s.set, 1);
    // Cleared only when the line was said, so a refused one is tried again on a later round,
    // unlike the mark in row24.
    if (said == 1) r.log->teamMark = 255;
    return said;
}

// The order is the rotation order, and the index is the row number. The last two fields are
// repeatable and enabled; enabled is live state that cmtSummaryStep clears and a full reset sets
// again. Rows 24 and 25 may repeat and rely on their own marks for restraint. Row 23 takes the
// wider ball test because it has to count, not speak.
SummaryRow gRows[kSummaryRows] = {
    {row0, cmtSummaryQuietMidfield, 0, 1},
    {row1, cmtSummaryQuietMidfield, 0, 1},
    {row2, cmtSummaryQuietMidfield, 0, 1},
    {row3, cmtSummaryQuietMidfield, 0, 1},
    {row4, cmtSummaryQuietMidfield, 0, 1},
    {row5, cmtSummaryQuietMidfield, 0, 1},
    {row6, cmtSummaryQuietMidfield, 0, 1},
    {row7, cmtSummaryQuietMidfield, 0, 1},
    {row8, cmtSummaryQuietMidfield, 0, 1},
    {row9, cmtSummaryQuietMidfield, 0, 1},
    {row10, cmtSummaryQuietMidfield, 0, 1},
    {row11, cmtSummaryQuietMidfield, 0, 1},
    {row12, cmtSummaryQuietMidfield, 0, 1},
    {row13, cmtSummaryQuietMidfield, 0, 1},
    {row14, cmtSummaryQuietMidfield, 0, 1},
    {row15, cmtSummaryQuietMidfield, 0, 1},
    {row16, cmtSummaryQuietMidfield, 0, 1},
    {row17, cmtSummaryQuietMidfield, 0, 1},
    {row18, cmtSummaryQuietMidfield, 0, 1},
    {row19, cmtSummaryQuietMidfield, 0, 1},
    {row20, cmtSummaryQuietMidfield, 0, 1},
    {row21, cmtSummaryQuietMidfield, 0, 1},
    {row22, cmtSummaryQuietMidfield, 0, 1},
    {row23, cmtSummaryBallInBand, 0, 1},
    {row24, cmtSummaryQuietMidfield, 1, 1},
    {row25, cmtSummaryQuietMidfield, 1, 1},
};

}  // namespace

SummaryRow* cmtSummaryRows() { return gRows; }
