// Condition builders of the score state, the stage and the stakes of the
// opening, and the summary of a break.
#include "commentary/context.h"
#include "commentary/foul_watch.h"
#include "commentary/presentation.h"
#include "commentary/presentation_inputs.h"
#include "football/match_rules.h"
#include "players/special_match.h"
#include "runtime/game_work.h"

#include <cstdlib>

using namespace cpres;

namespace {

// Sets the bits for the score state, stage and stakes of a match and for the summary of a break.
// cmtBitsScoreState is the largest: it has cmtBitsSpecialRules, cmtBitsLineUp and cmtBitsLateGoal
// write into the same set, passing them the team and, where needed, its code. cmtBitsBreakSummary
// does the same with cmtBitsBreakSides. The presentation state supplies the keeper classes and
// closeFlag, and the line-up builder may change the subject side in the shared context.
s16 stat6From5(u32 team) {
    s16 n = 0;
    cmqCountTeamStat6(&n, team, 5, 5);
    return n;
}

}  // namespace

int cmtBitsSpecialRules(ConditionBitset* s, CommentaryTask* task, u32 t, s32 ch) {
    const In in(task);
    // -1 instead of 0, because 0 is a real competition id in the career list below.
    const s32 C = in.A ? in.A->competition : -1;
    const bool x = in.c == 1, gm13 = careerMode(), sA = specialA3();
    // In the languages this call matches, c == 1 is not enough: the match must also have special
    // rules or one of the listed competitions. The lists differ because the career uses its own
    // competition ids.
    if (cmtLanguageIs(1, {5, 19}))
        put(s, {223}, x && (sA || (gm13 ? cmtInList(C, {0, 15}) : cmtInList(C, {15, 18, 20, 22, 24, 26, 28, 38}))));
    else
        put(s, {223}, x);
    put(s, {475, 462, 463, 464}, sA);
    put(s, {228}, ch > 12);
    put(s, {229}, ch > 13 && in.sc[t ^ 1] == 0);
    // The same condition under two numberings: 15 in the career, 38 elsewhere, as for bit 137 of
    // the match context.
    put(s, {231}, C == (gm13 ? 15 : 38));
    const bool night = in.A && in.A->night;
    // Without match info the match counts as not being at night.
    put(s, {417}, !night);
    put(s, {418}, night);
    return 1;
}

int cmtBitsLineUp(ConditionBitset* s, CommentaryTask* task, u32 t) {
    const In in(task);
    const FoulRecord* fr = static_cast<const FoulRecord*>(task->data[6]);
    const u32 o = t ^ 1;
    // Both teams start from eleven and lose the players recorded for each period. Without a foul
    // record both stay at eleven, so bits 270, 272 and 275 are off.
    s32 n[2] = {11, 11};
    if (fr)
        for (u32 x = 0; x < 2; ++x)
            for (u8 lost : fr->lostByPeriod[x]) n[x] -= lost;
    const s32 f = in.z1(t);
    // Exactly ten against eleven: nine against eleven or ten against ten does not count.
    const bool b270 = n[t] == 10 && n[o] == 11;
    put(s, {270}, b270);
    // Otherwise the subject side keeps the value it had before.
    if (b270) cmtGetContext()->subjectSide = s32(t);
    put(s, {272}, fr && fr->lostByPeriod[t][0] == 1);
    put(s, {275}, fr && fr->lostByPeriod[t][1] == 1);
    put(s, {280, 284}, f > 13);
    put(s, {281, 285}, f == 13);
    put(s, {282, 288}, f < 13);
    put(s, {286}, cmqGetSideEntryIndexB(t) != 0);
    return 1;
}

int cmtBitsScoreState(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    // In a shootout none of the helpers runs either, and the set stays as it was.
    if (in.K() == kMatchShootout) return 0;
    const u32 t = in.t, o = in.o;
    // Two codes of the same team are kept apart: ch gives hi and lo, while f is paired with the
    // first-leg state. lead uses neither and compares the plain goals.
    const s32 ch = in.z2(t), f = in.z1(t), fs = gwbGet()->run.forcedResultSide;
    const bool lead = in.sc[o] < in.sc[t], hi = ch > 13, lo = ch < 13;
    const s32 sg = in.A ? in.A->strengthGap[t] : 0, L = in.A ? in.A->leagueClass : 0, agg = aggOf(in.A, t);
    const PresentationState* P = cmtPresentationState();
    const s32 kA = P->keeperClassA, kB = P->keeperClassB;
    const s32 total = in.sc[0] + in.sc[1];
    cmtBitsSpecialRules(s, task, t, ch);
    put(s, {233}, F(22));
    put(s, {238}, fs == s32(o));
    put(s, {239, 242}, lead);
    put(s, {241}, fs == s32(t));
    put(s, {245}, cmiIsSecondLegKind(in.K()) && !F(19));
    put(s, {246, 298, 315, 322, 340, 346, 372, 389, 393}, hi);
    put(s, {257, 299, 316, 323, 341, 347, 375, 390, 396}, lo);
    put(s, {247}, f < 13);
    put(s, {251}, ch == 10);
    put(s, {253, 266}, f == 13 && agg == 3);
    put(s, {258}, f >= 14 && agg == 2);
    put(s, {262}, f == 13 && agg == 2);
    put(s, {268}, cmqGetFirstLegGoals(o) != 0);
    cmtBitsLineUp(s, task, t);
    put(s, {289}, ch == 13 && in.sc[0] == 0);
    put(s, {294}, gwbGet()->run.restartFlagB != 0);
    // The result is ignored on purpose: in period 0 the helper writes nothing and the other bits
    // are still wanted.
    cmtBitsLateGoal(s, task, t, ch);
    put(s, {310}, total == 1);
    put(s, {311}, cmqGetPeriodGoals(0, 0) + cmqGetPeriodGoals(1, 0) == 1);
    put(s, {318}, cmqGetPeriodGoals(0, 1) + cmqGetPeriodGoals(1, 1) == 1);
    put(s, {325}, t == leadTaker(in));
    // Team t is below 13 yet ahead in both the counted stat and the share. Without F(16) the bit
    // is not written at all.
    if (F(16)) put(s, {331}, lo && stat6From5(o) < stat6From5(t) && shareOf(o) < shareOf(t));
    // The limits lie evenly around 13: codes up to 8 or from 18 on, at least five away. With L
    // equal to 2, a code of 18 sets 336, 412 and 342, and a code of 8 only 336 and 342.
    put(s, {336}, L == 2 && (ch < 9 || ch > 17));
    put(s, {412}, ch > 17 && L == 2);
    put(s, {342}, ch < 9 || ch > 17);
    put(s, {349}, ch == 16 && total != 1);
    put(s, {353}, hi && sg == 5);
    // Applies only when the scoring team is known and differs from the previous scorer. Otherwise
    // bits 358, 362 and 363 are left unwritten.
    if (in.g < 2 && in.G && in.g != in.G->prevScorerTeam) {
        const s32 m = in.m(in.g);
        // Uses the scoring team's own code, which need not be team t's: a goal between minutes 45
        // and 90 that still leaves the scorers below 13.
        put(s, {358}, in.z2(in.g) < 13 && m >= 45 && m <= 90);
        put(s, {362}, hi);
        put(s, {363}, lo);
    }
    // 3 is the middle value of the gap. Without match info sg is 0, which sets this bit and the
    // group below 3.
    put(s, {365}, sg != 3);
    put(s, {373, 376, 379}, sg < 3);
    put(s, {374, 377, 380}, sg > 3);
    put(s, {378}, ch == 13);
    put(s, {382}, ch != 13 && kB != kA);
    // Equal classes fall into the second group, and bit 382 is then off.
    put(s, {394, 397}, kB < kA);
    put(s, {395, 398}, kB >= kA);
    put(s, {401}, in.c != 1);
    return 1;
}

int cmtBitsStage(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    if (!in.A) return 0;
    const CommentaryMatchInfo& A = *in.A;
    const s32 C = A.competition, L = A.leagueClass, N = A.roundName, c = in.c, a = in.a;
    const u8 ns = A.nextOpponentSlot[in.t];
    const bool other = !careerMode();
    const bool b11 = L == 2;
    const bool b26 = a > 13 && N == 5, b27 = a > 13 && N == 4;
    const bool b29 = other && (c == 4 || A.objective[in.t] == 11) && C == 44 && L == 6;
    const bool b30 = other && c == 4 && (C == 41 || C == 43);
    // These four cross t with the next opponent's slot, each zero or not, so exactly one holds: t
    // = 1 with slot 0 gives b15. What decides b14 is therefore L and C.
    const bool b15 = in.t != 0 && ns == 0, b16 = in.t == 0 && ns != 0;
    const bool b17 = in.t == 0 && ns == 0, b18 = in.t != 0 && ns != 0;
    const bool b14 = (b15 || b16 || b17 || b18) && L != 6 && C == 41;
    put(s, {4}, cmiHasSpotlightTeam(&A));
    put(s, {6}, other && c == 4 && cmtInList(C, {41, 43, 44}));
    // Written as off so that no earlier value of these bits survives.
    put(s, {7, 12, 13}, false);
    put(s, {26}, b26);
    put(s, {27}, b27);
    put(s, {28}, a > 13 && N == 3);
    put(s, {29}, b29);
    put(s, {30}, b30);
    put(s, {11}, b11);
    put(s, {15}, b15);
    put(s, {16}, b16);
    put(s, {17}, b17);
    put(s, {18}, b18);
    put(s, {14}, b14);
    // Bits 10 and 5 sum up the special cases. Bits 4, 6 and 28 are not among them and can be on
    // while these are off.
    put(s, {10, 5}, b11 || b14 || b26 || b27 || b29 || b30);
    return 1;
}

int cmtBitsStakes(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    if (!in.A) return 0;
    const CommentaryMatchInfo& A = *in.A;
    const s32 K = A.kind, C = A.competition, L = A.leagueClass, N = A.roundName, c = in.c, a = in.a;
    const s32 f = in.z1(in.t), fr = aggOf(&A, in.t);
    // The check is made with the score as it stands now. Its result goes to bit 40 when gE holds
    // and otherwise to bit 35, unless spec rules that out.
    const bool hit4 = mrlCallSlotCheck(int(in.t), 4, in.sc[0], in.sc[1]) != 0, gE = cmiCompGroupE(&A) != 0;
    const bool spec = careerMode() ? C == 14 : (C == 37 || C == 1);
    const bool lng = K == kMatchShootout || F(19), late = F(18) && cmiCompGroupH(&A);
    const bool close = cmtPresentationState()->closeFlag != 0, restart = cmqGetRestartFlag() != 0;
    const bool second = cmiIsSecondLegKind(K) != 0, workB = cmqGetWorkByteB() != 0;
    put(s, {21}, cmiIsFinal(&A));
    put(s, {22}, second);
    put(s, {23}, K == kMatchShootout);
    put(s, {24}, !F(22));
    put(s, {25}, !F(22) && !lng);
    put(s, {32}, K == kMatchLeague || K == kMatchGroup);
    put(s, {33}, c == 1);
    put(s, {34}, a > 13 && L == 2);
    put(s, {35}, hit4 && !gE && !spec);
    put(s, {36}, a > 13 && c == 4);
    put(s, {37, 49, 58}, a > 13);
    put(s, {38, 57}, a == 13);
    put(s, {39}, c == 4 && gE);
    put(s, {40}, hit4 && gE);
    put(s, {41}, a > 13 && (K == 12 || K == 13));
    // Bit 43 is skipped, so the pairs cannot be replaced by an offset from N.
    const s32 names[5][2] = {{42, 2}, {44, 3}, {45, 4}, {46, 5}, {47, 6}};
    for (const auto& p : names) put(s, {p[0]}, N == p[1]);
    put(s, {48}, second && !F(19));
    // Bits 50 and 54 divide the codes above 13 by first-leg state: state 1 goes to 50, everything
    // else, including the 4 of a match without one, to 54.
    put(s, {50}, fr == 1 && f > 13);
    put(s, {51, 55}, f == 13);
    put(s, {52}, f < 13);
    put(s, {53, 75}, a < 13);
    put(s, {54}, f > 13 && fr != 1);
    put(s, {56}, f < 13 && fr == 2);
    put(s, {59}, close);
    put(s, {60, 63, 77}, workB);
    put(s, {62}, a > 13 && restart);
    put(s, {65}, a == 16 && in.t == leadTaker(in));
    // Codes 16 to 19 map to bits 66 to 69, so 17 sets bit 67. Higher codes share bit 70.
    for (s32 n = 0; n < 4; ++n) put(s, {66 + n}, a == 16 + n);
    put(s, {70}, a > 19);
    const bool derby = cmiIsDerbyPair(&A, 0) != 0, level2 = mrlDerbyLevel() == 2;
    put(s, {72}, derby);
    put(s, {73}, level2);
    put(s, {71}, derby || level2);
    put(s, {76}, a == 7);
    put(s, {78}, close || late);
    put(s, {79}, restart || late);
    return 1;
}

// The caller supplies y, while b is worked out here from the tracker, so the two may differ. Z and
// A may both be null: b is then 13 and agg 4, which turns off every bit that needs a first-leg
// state.
int cmtBitsBreakSides(ConditionBitset* s, const LeadTracker* Z, const CommentaryMatchInfo* A, s32 y, u32 t) {
    const s32 b = Z ? cmtLeadScoreCode(Z, t) : 13, agg = aggOf(A, t);
    put(s, {16}, A && cmiIsSecondLegKind(A->kind));
    put(s, {22}, y == 13);
    put(s, {23, 36}, agg == 2);
    put(s, {26}, agg == 1);
    put(s, {32}, y > 13);
    put(s, {33}, b > 13 && agg == 1);
    put(s, {39}, agg == 3);
    put(s, {42}, agg == 3 && b == 13);
    // b < 14 takes in 13 as well, so with agg 1 this covers all that bit 33 leaves out.
    put(s, {45}, agg == 1 && b < 14);
    put(s, {48}, b < 13);
    put(s, {49}, b == 13);
    put(s, {50}, y < 13);
    put(s, {51}, b > 13 && agg == 2);
    put(s, {54}, b < 13 && agg == 1);
    put(s, {57}, b < 13 && agg == 2);
    // Joins the cases of bits 61 and 62.
    put(s, {60}, (b < 13 && agg == 3) || (b == 13 && agg == 2));
    put(s, {61}, b < 13 && agg == 3);
    put(s, {62}, b == 13 && agg == 2);
    put(s, {65}, b == 13 && y == 11);
    return 1;
}

int cmtBitsBreakSummary(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    const u32 t = in.t, o = in.o;
    const s32 f = in.z2(t), e = in.m(in.g);
    const s32 s6[2] = {stat6(0), stat6(1)};
    const s32 st = in.sc[t];
    const bool gi = in.g < 2;
    put(s, {15}, F(15));
    cmtBitsBreakSides(s, in.Z, in.A, f, t);
    put(s, {68}, in.bothGoalless());
    put(s, {69}, in.log && in.log->keeperTouched[o]);
    put(s, {70}, in.log && in.log->attemptMark[t]);
    put(s, {75}, s6[t] == 0 && s6[o] != 0);
    put(s, {76}, s6[o] == 0 && s6[t] != 0);
    put(s, {79}, s6[0] + s6[1] > 10);
    put(s, {87}, in.sc[0] + in.sc[1] == 1);
    // e is the minute of the scoring team's latest goal, or -1. Minutes 35 to 41 set 243, 42 to 44
    // set 252 and 45 sets this bit; 139 starts at 44 and so overlaps the last two.
    put(s, {88}, e == 45);
    put(s, {89}, e >= 35 && gi && in.A && cmiIsSpotlightOpponent(in.A, in.g));
    // gi has to be tested before the gap is read, since in.g is 255 without a goal and would index
    // outside the array.
    put(s, {92}, gi && t == in.g && in.A && in.A->strengthGap[in.g] == 1);
    // Off only when t is the spotlight side and its code is 13 or more; without match info it is
    // on.
    put(s, {95}, !(in.A && cmiIsSpotlightSide(in.A, t)) || f < 13);
    put(s, {105}, st == 1);
    put(s, {108, 148, 156}, st == 0);
    put(s, {147, 153}, st != 0);
    put(s, {243}, e >= 35 && e <= 41);
    put(s, {252}, e >= 42 && e <= 44);
    put(s, {114}, f == 13 && in.sc[0] == 1);
    put(s, {115}, std::abs(s6[0] - s6[1]) > 5);
    put(s, {122}, s6[o] < s6[t]);
    put(s, {123}, s6[t] < s6[o]);
    put(s, {124}, t == in.g);
    // Two goals, both by one team: 2-0 or 0-2, but not 1-1.
    put(s, {138}, in.sc[0] + in.sc[1] == 2 && std::abs(in.sc[0] - in.sc[1]) == 2);
    put(s, {139}, e > 43);
    put(s, {143}, in.Z && in.Z->goallessMinuteMark);
    const bool own = in.G && in.G->ownGoalSeen[t];
    put(s, {150}, in.G && in.G->quickGoal[t]);
    put(s, {159}, in.G && (in.G->ownGoalSeen[0] || in.G->ownGoalSeen[1]));
    put(s, {160}, f > 13 && own);
    put(s, {164}, f < 13 && own);
    // Both teams have at least two and are no more than one apart: 2-2 and 3-2 count, 3-1 does
    // not.
    put(s, {168}, in.sc[0] > 1 && in.sc[1] > 1 && std::abs(in.sc[0] - in.sc[1]) < 2);
    put(s, {172, 180}, f > 13);
    put(s, {173}, f == 13);
    put(s, {179}, f != 13);
    put(s, {183}, f < 13);
    put(s, {174}, f > 16);
    // Without a tracker gl is false, so bit 178 is the one that goes on.
    const bool gl = in.Z && in.Z->goalless[o];
    put(s, {177}, gl);
    put(s, {178}, !gl);
    put(s, {189}, f == 13 && !(in.Z && in.Z->goalless[t]));
    put(s, {190}, e >= 35 && t == in.g);
    return 1;
}
