// Condition builders of the presentation lines: the opening, the score line,
// the period's figures, the trend and summary of a break and the share of play.
#include "commentary/presentation.h"
#include "commentary/presentation_inputs.h"

#include "commentary/engine.h"
#include "commentary/context.h"
#include "commentary/goal.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "match/match_actors.h"
#include "players/special_match.h"
#include "runtime/game_work.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

using namespace cpres;

// Fills condition bits for one commentary task, reading the task through In and the rest of the
// match from queries and situation flags. Score codes are split around 13, which In also returns
// when there is no lead tracker. Bit numbers belong to their builder: 15, for example, tests
// different things in the opening and in the score line. A builder returns 1 after writing its
// bits, and 0 when it gives up before touching the set. The opening also stores closeFlag in the
// presentation state, which the match context and stakes builders read, so it has to run before
// them.
int cmtBitsOpening(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    const MatchRunState& r = gwbGet()->run;
    PresentationState* P = cmtPresentationState();
    const s32 V = in.A ? in.A->venue : 0, N = in.A ? in.A->roundName : 0, C = in.A ? in.A->competition : 0;
    // Written on every opening, cleared as well as set, so no value from an earlier opening
    // lingers. Without match info the venue is 0 and the flag is cleared.
    P->closeFlag = F(17) && V == 2 ? 1 : 0;
    const bool close = P->closeFlag != 0, restart = cmqGetRestartFlag() != 0, workB = cmqGetWorkByteB() != 0;
    const s32 v = in.z2(in.t);
    // 255 stands for no team. It equals neither in.o nor in.t, so bits 29 and 30 stay off when
    // there is no event log.
    u8 e = 255;
    bool third = false;
    if (in.log) {
        const u8 actor = in.log->events[0][4];
        e = cmqGetActorTeam(actor);
        // Indexes from 23 up never reach mchActor, and a null actor simply leaves third false.
        if (const MatchActor* m = actor < 23 ? mchActor(actor) : nullptr) {
            const f32 sf = f32(m->sideFactor);
            third = cmtInAttackThird(m->pos[0] * sf, m->pos[2] * sf) != 0;
        }
    }
    const bool spot = in.A && cmiHasSpotlightTeam(in.A);
    const u8 minute = cmqGetMatchMinute();
    put(s, {0}, in.K() != 19);
    put(s, {2}, in.c == 1 && !F(19));
    put(s, {3}, F(22));
    // The XOR equals 1 only when the forced side is the other team. A value outside 0 and 1 leaves
    // both bit 8 and bit 9 off.
    put(s, {8}, (in.t ^ r.forcedResultSide) == 1);
    put(s, {9}, in.t == r.forcedResultSide);
    put(s, {10}, F(19) && in.K() != 19);
    put(s, {11}, close || restart || (in.A && cmiCompGroupH(in.A) && F(18)));
    put(s, {12}, N == 5);
    put(s, {15}, N == 4);
    // A code of exactly 13 leaves both of these groups off.
    put(s, {13, 16, 20, 23, 26}, v > 13);
    put(s, {14, 17, 21, 24, 27}, v < 13);
    put(s, {19}, restart && !workB);
    put(s, {22}, close);
    put(s, {25}, restart && workB);
    put(s, {28}, spot && third);
    // Bits 29 and 30 compare the code with the team of the log's first event: above 13 it must be
    // the other team, below 13 team t itself.
    put(s, {29}, v >= 14 && e == in.o);
    put(s, {30}, v < 13 && e == in.t);
    put(s, {31}, spot && v > 13 && !F(22) && C != 46);
    // Minutes 105 to 119 set neither this bit nor bit 40.
    put(s, {39}, minute >= 90 && minute <= 104);
    put(s, {40}, minute > 119);
    put(s, {41}, mmsGetSpecialFlagA() != 0);
    put(s, {42}, mmsGetSpecialFlagB() == 2);
    return 1;
}

int cmtBitsScoreLine(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    const s32 f = in.z1(in.t);
    // At equal scores this falls back to team t, so g2 is then the same as f. At 2-1 with t = 1,
    // lead is 0: f is the code of team 1 and g2 that of team 0.
    const u32 lead = in.sc[0] > in.sc[1] ? 0 : in.sc[1] > in.sc[0] ? 1 : in.t;
    const s32 g2 = in.z1(lead);
    const s32 total = in.sc[0] + in.sc[1];
    const s32 obj = in.A ? in.A->objective[in.t] : 0;
    put(s, {0}, F(15));
    // Without a goal record in.g is 255 and in.m gives -1, so the test fails.
    put(s, {2}, in.m(in.g) > 42);
    put(s, {3}, g2 == 16 && in.Z && in.g == in.Z->aggTaker);
    put(s, {4}, f == 13 && total != 0);
    put(s, {5}, total == 1);
    put(s, {12}, in.A && cmiHasSpotlightTeam(in.A));
    put(s, {13}, in.A && in.A->leagueClass == 2);
    put(s, {14, 18, 22}, f == 13 && in.sc[0] != 0);
    put(s, {15, 19, 23, 25}, f > 13);
    put(s, {16, 20, 24, 26}, f < 13);
    put(s, {17}, obj == 13);
    put(s, {21}, obj == 14);
    // Bits 28 to 31 separate 16, 17, 18 and above, while 27 is the opposite of 32. A g2 of 14 or
    // 15 therefore sets bit 27 alone.
    put(s, {27}, g2 != 13);
    put(s, {28}, g2 == 16);
    put(s, {29}, g2 == 17);
    put(s, {30}, g2 == 18);
    put(s, {31}, g2 > 18);
    put(s, {32}, g2 == 13);
    put(s, {33}, in.bothGoalless());
    return 1;
}

int cmtBitsPeriodFigures(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    cmtGetContext()->subjectSide = s32(in.t);
    s32 s16v[2] = {0, 0}, s17v[2] = {0, 0};
    for (u32 x = 0; x < 2; ++x) {
        cmqGetTeamStat16(&s16v[x], x);
        cmqGetTeamStat17(&s17v[x], x);
    }
    const s32 s14 = cmqGetTeamStat14(0) + cmqGetTeamStat14(1), s15 = cmqGetTeamStat15(0) + cmqGetTeamStat15(1);
    s32 groups[3] = {};
    for (u32 grp = 0; grp < 3; ++grp) {
        s32 a = 0, b = 0;
        // Three passes cover the zone pairs 0-1, 2-3 and 4-5, keeping only team t's figure from
        // each.
        cmqSumZoneValues(&a, &b, 2 * grp, 2 * grp + 1, 0, 7);
        groups[grp] = in.t ? b : a;
    }
    // Figures of 50, 30 and 15 give a spread of 35 and set bit 482; 40, 30 and 20 give 20 and set
    // 497.
    const s32 spread = *std::max_element(groups, groups + 3) - *std::min_element(groups, groups + 3);
    const u32 sh = shareOf(in.t);
    const s32 e = in.z1(in.t);
    // Both teams need at least 3, so 3 and 3 pass while 6 and 1 fail.
    const bool b440 = s16v[0] + s16v[1] + s17v[0] + s17v[1] > 5 && s16v[0] + s17v[0] > 2 && s16v[1] + s17v[1] > 2;
    const bool b446 = s14 - s15 > 10;
    put(s, {437}, F(15));
    put(s, {440}, b440);
    put(s, {446}, b446);
    put(s, {452}, sh > 54);
    put(s, {467}, sh < 46);
    // Joins bits 452 and 467. Shares from 46 to 54 count as even, including the 50 that shareOf
    // starts from.
    put(s, {451}, sh > 54 || sh < 46);
    put(s, {453, 468, 483, 498}, e > 13);
    put(s, {457, 473, 488, 503}, e < 13);
    put(s, {462, 477, 492, 508}, e == 13);
    put(s, {482}, spread > 30);
    put(s, {497}, spread <= 30);
    // one of 440, 446, 451, 482 and 497 always holds: 482 and 497 cover every spread
    put(s, {439, 438}, true);
    return 1;
}

int cmtBitsTrend(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    const bool b = F(16), d = F(17), j = in.bothGoalless();
    const s32 f = in.z2(in.t), e = in.m(in.g);
    s32 v = 0;
    const bool k = cmqGetEventClass(&v) && v == 1;
    const s32 V = in.A ? in.A->venue : 0;
    // Two routes: a goal from minute 70 on with F(16), or one from minute 97 on with code 13 and
    // F(17). Without a goal e is -1 and both fail.
    const bool b206 = (e > 69 && b) || (f == 13 && e > 96 && d);
    put(s, {203}, b || d);
    put(s, {205, 218, 226}, k);
    put(s, {230}, !k);
    put(s, {206, 219}, b206);
    put(s, {225}, !b206);
    put(s, {207, 208}, in.g != 255);
    put(s, {209, 220}, in.t == in.g);
    put(s, {210, 221, 285}, in.g < 2 && (in.t ^ in.g) == 1);
    put(s, {211, 222}, d && j);
    put(s, {212, 227, 279, 289}, b);
    put(s, {213, 228}, d);
    put(s, {214}, V == 3 && f != 13);
    put(s, {223}, j);
    put(s, {280}, !j && f == 13);
    put(s, {281}, e > 69 && b && in.t == in.g);
    return 1;
}

int cmtBitsPlayShare(ConditionBitset* s, CommentaryTask* task) {
    const In in(task);
    if (gwbGet()->run.restartFlagB || F(22)) return 0;
    const s32 b = in.z2(in.t);
    // In a second leg the line is dropped when the two codes of team t differ, for example 13
    // against 16.
    if (cmiIsSecondLegKind(in.K()) && b != in.z1(in.t)) return 0;
    bool more = false, off = false, high = false, low = false;
    // With in.c equal to 1 all four stay false, which turns off every bit built on the comparison
    // of the teams.
    if (in.c != 1) {
        const u32 sh = shareOf(in.t);
        more = stat6(in.o) < stat6(in.t);
        high = sh > 54;
        low = sh < 46;
        off = high || low;
    }
    s32 best = 0;
    // Starting at -1 lets segment 0 win even with a count of zero, and the strict comparison keeps
    // the earliest of equal segments. Counts of 2, 5, 5 and 1 give segment 1.
    s16 most = -1;
    for (u32 seg = 0; seg < 4; ++seg) {
        s16 n = 0;
        cmqCountTeamStat6InSegment(&n, in.t, seg);
        if (n > most) {
            most = n;
            best = s32(seg);
        }
    }
    put(s, {1}, (more || off) && !cmtPresentationState()->endingFlag);
    put(s, {4}, more || off);
    put(s, {5}, off);
    put(s, {6, 30}, b > 13);
    put(s, {7, 16, 23}, high);
    put(s, {11}, more && b > 16);
    put(s, {12, 19, 26}, low);
    put(s, {15, 38}, b < 13);
    put(s, {22, 49}, b == 13);
    put(s, {29}, more);
    put(s, {33, 43, 52}, best == 0);
    put(s, {34, 44, 53}, best == 1);
    put(s, {35, 54}, best == 2);
    put(s, {36, 55}, best == 3);
    return 1;
}

int cmtBitsLateGoal(ConditionBitset* s, CommentaryTask* task, u32 team, s32 ch) {
    const In in(task);
    const u8 p = cmtPresentationState()->period;
    if (p == 0) return 0;
    // 255 means no goal. It would pass the limits below as a late minute, so b301 excludes it
    // explicitly.
    const s32 mt = in.G && team < 2 ? in.G->goalMinutes[team][0] : 255;
    // In period 2 a goal at 104 with ch 16 sets 301 alone, and one at 105 sets 301, 303 and 410.
    // Period 4 keeps fm at -1 and a limit no match minute reaches, so both stay off.
    s32 lim = 0, fm = -1;
    if (p == 1) lim = 88, fm = 90;
    else if (p == 2) lim = 103, fm = 105;
    else if (p == 3) lim = 118, fm = 120;
    else if (p == 4) lim = 10000;
    const bool b301 = ch == 16 && mt >= lim && mt != 255;
    const bool b303 = mt == fm;
    put(s, {301}, b301);
    put(s, {303}, b303);
    put(s, {306}, p == 3);
    put(s, {307}, p == 2);
    put(s, {308}, p == 1);
    put(s, {410}, b301 && b303);
    return 1;
}
