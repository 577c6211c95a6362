// Condition builders of the opening's context lines: the competition and its
// round, the league table, the group and the league form.
#include "commentary/context.h"
#include "commentary/presentation.h"
#include "commentary/presentation_inputs.h"
#include "competition/career_clubs.h"
#include "overlays/league_prog/league_prog.h"
#include "players/special_match.h"
#include "runtime/game_work.h"

using namespace cpres;

namespace {

// Bits 129-138 and the competition bits of the career.
void careerCompetition(ConditionBitset* s, s32 C) {
    // The first byte drives both tables below, while the second only tells apart the two cases of
    // competition 20.
    const u8 s9 = mdaSeasonByte9(), s10 = mdaSeasonByte10();
    put(s, {129}, C == 0);
    // Each pair is a bit and the byte value that sets it. A value of 4 sets bit 132, and in
    // competition 2 also bit 28; a value above 4 sets none.
    const s32 phase[5][2] = {{130, 1}, {131, 0}, {132, 4}, {450, 2}, {451, 3}};
    for (const auto& p : phase) put(s, {p[0]}, s9 == p[1]);
    put(s, {466}, C == 20 && s10 == 3);
    put(s, {467}, C == 20 && s10 == 2);
    const s32 cup[5][2] = {{26, 0}, {27, 2}, {28, 4}, {29, 1}, {30, 3}};
    for (const auto& p : cup) put(s, {p[0]}, C == 2 && s9 == p[1]);
    put(s, {137}, C == 15);
    put(s, {138}, C == 16);
}

// The same bits in the other game modes, from the competition ids and the
// programme's phase kind.
void otherCompetition(ConditionBitset* s, s32 C) {
    // Each pair is a bit and a competition id. No id occurs twice here, so at most one of these
    // bits is on, but the lists below can add to it: id 6 sets both 25 and 23, and id 5 sets 23
    // and 24.
    const s32 single[][2] = {{7, 15},  {8, 18},  {9, 20},  {10, 22}, {11, 26}, {12, 24}, {129, 28},
                             {19, 9},  {20, 4},  {21, 3},  {22, 2},  {25, 6},  {26, 17}, {27, 21},
                             {28, 27}, {29, 19}, {30, 25}, {31, 23}, {32, 46}, {137, 38}, {138, 39}};
    for (const auto& p : single) put(s, {p[0]}, C == p[1]);
    put(s, {13}, cmtInList(C, {11, 13}));
    put(s, {23}, cmtInList(C, {5, 6}));
    put(s, {24}, cmtInList(C, {5, 8}));
    put(s, {33}, cmtInList(C, {14, 12}));
    // outside a competition the programme is away and no phase holds
    const u32 kind = lpoResident() ? u8(lpoPhaseKind(0)) : 255;
    // Same bits and values as the phase table in careerCompetition, so a change to one has to be
    // carried over to the other.
    const s32 phase[5][2] = {{130, 1}, {131, 0}, {132, 4}, {450, 2}, {451, 3}};
    for (const auto& p : phase) put(s, {p[0]}, kind == u32(p[1]));
}

}  // namespace

// Leaves the set untouched and returns 0 without match info. Otherwise it writes its own bits and
// then hands r to cmtBitsCompetitionRound, so one call fills both blocks. Two codes are in play: a
// comes straight from the task's parameters, r from the lead tracker.
int cmtBitsMatchContext(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    if (!in.A) return 0;
    const CommentaryMatchInfo& A = *in.A;
    const s32 K = A.kind, C = A.competition, L = A.leagueClass, R = A.koRound, N = A.roundName, c = in.c, a = in.a;
    const s32 obj = A.objective[in.t], r = in.z1(in.t), agg = aggOf(in.A, in.t);
    const bool u = K == kMatchLeague, w = a < 13, lvl = a == 13, hi = a > 13, sA = specialA3();
    const bool gm13 = careerMode(), restart = cmqGetRestartFlag() != 0, restartB = gwbGet()->run.restartFlagB != 0;
    const bool specialA = mmsGetSpecialFlagA() != 0, second = cmiIsSecondLegKind(K) != 0;
    // Any one of these vetoes the bit. A score of 10 still passes and 11 does not. closeFlag is
    // the value cmtBitsOpening stored last.
    put(s, {2}, !(K == 10 || in.sc[0] > 10 || in.sc[1] > 10 || restart || F(22) || cmtPresentationState()->closeFlag));
    put(s, {4}, c == 1);
    put(s, {5, 36, 80}, u);
    put(s, {6, 47}, hi);
    put(s, {15}, w);
    put(s, {16, 35}, lvl);
    put(s, {18}, cmtInList(K, {15, 12, 13}));
    put(s, {465, 458, 459}, sA);
    // Only one of the two may run. They share bits such as 26 to 30 and 129, and put clears as
    // well as sets, so a second call would wipe out the first.
    if (gm13) careerCompetition(s, C);
    else otherCompetition(s, C);
    const bool aim12 = c != 1 && (obj == 1 || obj == 2);
    put(s, {17}, w && aim12);
    put(s, {443}, aim12);
    put(s, {444}, w && cmiCompGroupG(&A));
    put(s, {445}, u && c == 9);
    // These four cross the code a with the value c, and bit 139 is set when any of them holds.
    // With a = 13 and c = 3, bits 144 and 139 go on; with a below 13 and c = 8, none does.
    const bool b140 = hi && c == 8, b141 = w && cmtInList(c, {2, 3, 4});
    const bool b144 = lvl && cmtInList(c, {2, 3, 4}), b147 = lvl && c == 8;
    put(s, {140}, b140);
    put(s, {141}, b141);
    put(s, {142, 145}, mmsGetSpecialFlagB() != 2 && cmiCompGroupC(&A) && c != 3);
    put(s, {144}, b144);
    put(s, {147}, b147);
    put(s, {139}, b140 || b141 || b144 || b147);
    put(s, {37}, L == 2);
    put(s, {39}, L == 6);
    put(s, {40, 61}, K == kMatchGroup && L == 2 && !cmiCompGroupA(&A));
    put(s, {41, 49}, cmiIsFirstLegKind(K));
    put(s, {42, 50}, in.t == 0);
    put(s, {43, 51}, in.t == 1);
    // Needs at least three goals each, so 3-3 is the lowest score that sets it.
    put(s, {44}, in.sc[0] == in.sc[1] && in.sc[0] > 2);
    put(s, {45}, in.bothGoalless());
    put(s, {48}, u && L == 2 && !cmiCompGroupE(&A));
    put(s, {468, 469}, specialA && R == 1);
    put(s, {470}, specialA && R == 4);
    put(s, {52}, u && L == 6);
    // Competition 22 of the career is kept out of bits 53 and 72.
    const bool gm13c22 = gm13 && C == 22;
    put(s, {53}, cmtInList(K, {12, 13}) && !gm13c22);
    // The round values jump from 4 to 8 and the bits from 54 to 57, so the pairs are listed
    // instead of computed.
    const s32 rounds[5][2] = {{54, 1}, {57, 2}, {58, 3}, {59, 4}, {60, 8}};
    for (const auto& p : rounds) put(s, {p[0]}, R == p[1]);
    put(s, {55}, N != 2);
    const s32 classes[5][2] = {{452, 2}, {62, 4}, {70, 5}, {71, 6}, {447, 8}};
    for (const auto& p : classes) put(s, {p[0]}, c == p[1]);
    put(s, {453}, cmiCompGroupE(&A));
    put(s, {454}, C == 36);
    put(s, {455}, cmtInList(C, {60, 61, 62}));
    put(s, {63}, cmiCompGroupB(&A));
    put(s, {64}, cmiCompGroupF(&A));
    put(s, {471}, sA);
    // In career mode these three bits are not written at all and keep whatever the set held
    // before.
    if (!gm13) {
        put(s, {460}, sA);
        put(s, {65}, C == 1);
        put(s, {66}, C == 7);
    }
    // The language decides only for competition 36 outside the career; in all other cases the bit
    // is on.
    put(s, {69}, gm13 || C != 36 || cmtLanguageIs(1, {5, 19}));
    put(s, {72}, second && hi && !restartB && !gm13c22);
    // Bits 73 to 78 cross the tracker's code with the first-leg state. aggOf gives 4 when there is
    // no such state, which turns all six off. The pairs without a bit here, such as r below 13
    // with state 2, have theirs in cmtBitsCompetitionRound.
    put(s, {73}, r > 13 && agg == 1);
    put(s, {76}, r > 13 && agg == 2);
    put(s, {77}, r > 13 && agg == 3);
    put(s, {74}, r < 13 && agg == 1);
    put(s, {75}, r == 13 && agg == 1);
    put(s, {78}, r == 13 && agg == 3);
    // leadTaker gives 255 without a tracker, which never equals a team.
    put(s, {81}, in.t == leadTaker(in));
    put(s, {82}, in.sc[0] + in.sc[1] == 1);
    // A code of 17 sets neither bit 83 nor bit 84.
    put(s, {83}, a == 16);
    put(s, {84}, a > 17);
    put(s, {85}, F(19));
    put(s, {86}, K != kMatchShootout);
    put(s, {87}, K == kMatchShootout);
    put(s, {446}, cmiCompGroupG(&A) && (c == 4 || obj == 10 || obj == 11));
    put(s, {448}, r < 13 && second);
    cmtBitsCompetitionRound(s, task, r);
    return 1;
}

// Builds its own In from the same task, so apart from r it depends on nothing the caller worked
// out. r has to be the in.z1 code of team t, as bits 108 to 113 combine it with that team's
// first-leg state.
int cmtBitsCompetitionRound(ConditionBitset* s, CommentaryTask* task, s32 r) {
    const In in(task);
    if (!in.A) return 0;
    const CommentaryMatchInfo& A = *in.A;
    const s32 K = A.kind, C = A.competition, L = A.leagueClass, R = A.koRound, c = in.c, a = in.a;
    const s32 obj = A.objective[in.t], agg = aggOf(in.A, in.t);
    const bool specialA = mmsGetSpecialFlagA() != 0, groupA = cmiCompGroupA(&A) != 0;
    put(s, {89}, a < 13);
    put(s, {90}, L == 2 && K == kMatchLeague && !cmiCompGroupE(&A));
    put(s, {91}, cmiIsFirstLegKind(K));
    put(s, {92}, in.t == 0);
    put(s, {93}, in.t == 1);
    put(s, {472, 473}, specialA && R == 1);
    put(s, {474}, specialA && R == 4);
    put(s, {94}, K == kMatchLeague && L == 6);
    put(s, {95}, cmtInList(K, {12, 13}));
    const s32 rounds[5][2] = {{96, 1}, {97, 2}, {98, 3}, {99, 4}, {102, 8}};
    for (const auto& p : rounds) put(s, {p[0]}, R == p[1]);
    put(s, {101}, cmiCompGroupD(&A) || C == 10);
    put(s, {103}, K == kMatchGroup && L == 2 && !groupA);
    if (!careerMode()) put(s, {457}, !groupA && (K == 7 || C == 36) && (c == 6 || c == 8));
    put(s, {104}, K == kMatchGroup && !groupA && (c == 6 || c == 8));
    put(s, {461}, specialA3());
    put(s, {105}, c == 5);
    put(s, {106}, c == 6);
    put(s, {107}, cmiIsSecondLegKind(K) && !F(19));
    put(s, {108}, agg == 1 && r < 13);
    put(s, {109}, agg == 2 && r > 13);
    put(s, {110}, agg == 2 && r < 13);
    put(s, {111}, agg == 2 && r == 13);
    put(s, {112}, agg == 3 && r < 13);
    put(s, {113}, agg == 3 && r == 13);
    put(s, {115}, K == kMatchLeague);
    // Unlike bit 81 this is a test for inequality, which the 255 of a missing tracker would pass,
    // so that value is ruled out first.
    put(s, {116}, leadTaker(in) != 255 && in.t != leadTaker(in));
    put(s, {117}, in.sc[0] + in.sc[1] == 1);
    // A code of 8 sets both 120 and 119, while 9 sets none of these three.
    put(s, {118}, a == 10);
    put(s, {120}, a == 8);
    put(s, {119}, a < 9);
    put(s, {122}, F(19));
    put(s, {123}, K != kMatchShootout);
    put(s, {124}, K == kMatchShootout);
    put(s, {449}, cmiCompGroupG(&A) && (c == 4 || obj == 10 || obj == 11));
    return 1;
}

int cmtBitsStandings(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    // Written before the checks, so this bit is valid even when the function returns 0.
    put(s, {409}, in.c != 1);
    if (!in.A) return 0;
    const CommentaryMatchInfo& A = *in.A;
    if (A.kind != kMatchLeague || A.leagueClass == 2 || A.leagueClass == 3 || gwbGameMode() == GAME_MODE_COMPETITION)
        return 0;
    const CmiStandingRow* row = cmiFindStandingRow(&A, cmiTeamId(&A, in.t));
    // The counts in the context are changed only after this point, so a rejected row leaves them
    // as they were.
    if (!row || !A.table.complete || row->tiedOthers != 0 || row->gap >= 16) return 0;
    const s32 p = row->position;
    const CmiStandingRow& own = A.table.ownRow[in.t];
    // A smaller position is a higher place. From 4 to 3 is up; staying at 4 with the gap going
    // from 2 to 5 is kept; a drop sets neither.
    const bool up = p < own.position, kept = p == own.position && own.gap != row->gap;
    CommentaryContext* ctx = cmtGetContext();
    ctx->countC = p;
    ctx->countA = ctx->countB = row->gap;
    put(s, {154}, in.c != 1);
    put(s, {155}, row->gap != 0);
    // Position bits are three apart because the two after each belong to the up and kept groups.
    // Third place reached by climbing sets 162 and 163, but also the up bits of the other places,
    // so an up bit means something only together with its position bit.
    const s32 top[5] = {156, 159, 162, 165, 168};
    for (s32 i = 0; i < 5; ++i) put(s, {top[i]}, p == i + 1);
    // Covers positions 15 to 20. Positions 6 to 14 have no bit of their own.
    const s32 bottom[6] = {171, 174, 177, 180, 183, 186};
    for (s32 i = 0; i < 6; ++i) put(s, {bottom[i]}, p == 15 + i);
    put(s, {157, 160, 163, 166, 169, 172, 175, 178, 181, 184, 187}, up);
    put(s, {158, 161, 164, 167, 170, 173, 176, 179, 182, 185, 188}, kept);
    return 1;
}

int cmtBitsGroup(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    if (!in.A || in.A->kind != kMatchGroup) return 0;
    const s32 a = in.a, round = in.A->round, lr = in.A->side[in.t].lastResult;
    // Adds 3, 1 or 0 to the side byte for a code above, at or below 13. A byte of 3 becomes 6 with
    // code 14 and sets bit 196; with code 13 it becomes 4 and sets 198 and 205.
    const s32 q = cmiRuleSideByte(in.t) + (a > 13 ? 3 : a == 13 ? 1 : 0);
    put(s, {194}, a > 13);
    put(s, {195, 209}, round == 1);
    put(s, {199, 210}, round == 2);
    put(s, {196}, q == 6);
    put(s, {197, 204}, q == 3);
    put(s, {198, 205}, q == 4);
    put(s, {200}, q == 9);
    put(s, {207}, q == 5);
    // Totals of 6 and 7 are split further by the last result. A 7 has no bit of its own, so with a
    // last result of 2 it sets nothing.
    put(s, {201}, q == 6 && lr == 2);
    put(s, {203}, q == 6 && lr == 1);
    put(s, {202}, q == 7 && lr == 3);
    put(s, {206}, q == 7 && lr == 1);
    return 1;
}

int cmtBitsLeague(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    if (!in.A || in.A->kind != kMatchLeague) return 0;
    const CommentaryMatchInfo& A = *in.A;
    const u32 t = in.t;
    const bool draw = A.drawFlag[t] != 0;
    const u8 run = A.winsSinceDefeat[t];
    put(s, {211}, in.a > 13);
    put(s, {212}, draw);
    // Two wins before the draw and none after it set bit 214.
    for (s32 n = 1; n <= 3; ++n) put(s, {212 + n}, A.winsBeforeDraw[t] == n && A.winsAfterDraw[t] == 0);
    for (s32 n = 1; n <= 4; ++n) put(s, {215 + n}, !draw && run == n);
    // Runs of 1 to 4 have their own bits 216 to 219. A run above 127 turns negative as s8 and
    // fails here, but still sets bit 221 through the unsigned comparison.
    put(s, {220}, !draw && s8(run) >= 5 && s8(run) <= 13);
    put(s, {221}, !draw && run > 13);
    return 1;
}
