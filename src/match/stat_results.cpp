// Scores and results: result codes with the two-legged tie rules, the deciding
// score, what each goal did to the result, the deciding goal, goal descriptions.
#include "match/match_stats.h"

#include "console/codemap.h"
#include "football/match_rules.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"

namespace {

constexpr u32 kNone = kMssNone;

// 0 means side 0 is ahead, 1 means side 1 is, and 2 means level.
u32 result(s32 A, s32 B) { return B < A ? 0 : A < B ? 1 : 2; }

// The side a scoring event counts for: the actor's, the other one for kind 4.
u32 scoringSide(u32 e) {
    const u32 s = gmoEvActor(e) >> 5 & 1;
    return gmoEvKind(e) == 4 ? s ^ 1 : s;
}

// Periods 2 and 3 are extra time, the same split that summaryGoals makes.
bool extraPeriod(u32 e) {
    const u32 p = gmoPeriodOfTime(mssTimeByteOf(e));
    return p == 2 || p == 3;
}

u32 scoringPred(u32 i) { return gmoEvKindScoring(i); }

struct Split {
    s32 regular[2], extra[2];
};

// The summary pair's goals; false before a pair exists.
bool summaryGoals(Split* s) {
    const MatchSummary* pair = gmoMatchResultPtr();
    if (!pair) return false;
    for (u32 t = 0; t < 2; ++t) {
        s->regular[t] = pair[t].periodGoals[0] + pair[t].periodGoals[1];
        s->extra[t] = pair[t].periodGoals[2] + pair[t].periodGoals[3];
    }
    return true;
}

// Replays the goals up to g and keeps the last three results. Codes: 0 lead taken after having
// been behind, 1 lead regained after an equaliser, 2 equaliser, 3 first goal giving a lead, 4
// result unchanged, 5 anything else. With goals by sides 1, 0, 0 the results run 2, 1, 2, 0, so
// the second goal is code 2 and the third code 0.
u32 goalEffect(u32 g, u32 (*compare)(s32, s32, s32, s32)) {
    if (g == kNone || !gmoEvKindScoring(g)) return 5;
    Split c{};
    u32 after = compare(0, 0, 0, 0), before = after, before2 = after;
    const u32 pred = codemap::resident(&scoringPred);
    for (u32 i = gmoEvFindIf(gmoEvBegin(), gmoEvEnd(), pred); i != kNone && i <= g;
         i = gmoEvFindIf(i + 1, gmoEvEnd(), pred)) {
        const u32 s = scoringSide(i);
        (extraPeriod(i) ? c.extra : c.regular)[s]++;
        before2 = before;
        before = after;
        after = compare(c.regular[0], c.regular[1], c.extra[0], c.extra[1]);
    }
    const u32 code = c.regular[0] + c.regular[1] + c.extra[0] + c.extra[1] == 1 ? 3 : 5;
    if (after == before) return 4;
    if (after == 2) return 2;
    if (after == before2) return 1;
    if (before == before2 || before != 2) return code;
    return 0;
}

}  // namespace

u32 mssCompareScores(s32 a, s32 b, s32 c, s32 d) { return result(a + c, b + d); }

u32 mssCompareTwoLegged(s32 a, s32 b, s32 c, s32 d) {
    const s32 e0 = mrlFirstLegGoals(0), e1 = mrlFirstLegGoals(1);
    s32 A = e0 + a + c, B = e1 + b + d;
    // Side 0 was away in the first leg and side 1 is away now, so on level totals those goals are
    // doubled. First leg 1-2 and now 1-0 give 2-2, then 3-2, and side 0 wins.
    if (mrlAwayGoalRule() && A == B) {
        A = a + c + 2 * e0;
        B = e1 + 2 * (b + d);
    }
    return result(A, B);
}

u32 mssCompareResult(s32 a, s32 b, s32 c, s32 d) {
    return mrlIsSecondLeg() ? mssCompareTwoLegged(a, b, c, d) : mssCompareScores(a, b, c, d);
}

s16 mssDecisiveScore(u32 side) {
    Split s{};
    if (!summaryGoals(&s)) return 0;
    side &= 1;
    if (!mrlIsSecondLeg()) return s16(s.regular[side] + s.extra[side]);
    const s32 e0 = mrlFirstLegGoals(0), e1 = mrlFirstLegGoals(1);
    const s32 A = e0 + s.regular[0], B = e1 + s.regular[1];
    s32 v[2];
    if (!mrlAwayGoalRule()) {
        v[0] = A + s.extra[0];
        v[1] = B + s.extra[1];
    } else if (A != B) {
        // Regular time settled the tie, so extra goals are left out.
        v[0] = A;
        v[1] = B;
    } else {
        // Away goals are tried first; extra goals are added when those leave the sides level too.
        const s32 A2 = s.regular[0] + 2 * e0, B2 = e1 + 2 * s.regular[1];
        v[0] = A2 != B2 ? A2 : A2 + s.extra[0];
        v[1] = A2 != B2 ? B2 : B2 + s.extra[1];
    }
    return s16(v[side]);
}

s16 mssSideGoals(u32 side, u32 mode) {
    const MatchSummary* pair = gmoMatchResultPtr();
    if (!pair) return 0;
    s32 g = pair[side & 1].goals;
    if (mode == 1) g += mrlFirstLegGoals(side & 1);
    return s16(g);
}

// Bit 7 of the time code pulls the index back by one: a marked minute 45 gives 3 - 1 = 2, a plain
// 45 gives 3.
u8 mssQuarterHourIndex() {
    const u8 t = gmoMatchTimeCode();
    return u8((t & 127) / 15 - (t >> 7));
}

u32 mssGoalEffect(u32 g) { return goalEffect(g, mssCompareResult); }
u32 mssGoalEffectPlain(u32 g) { return goalEffect(g, mssCompareScores); }

// Takes goals off the final score from the last backwards until the result changes; the goal
// removed then is the deciding one. With goals by sides 0, 1, 0, 0 the score goes 3-1, 2-1, 1-1,
// so the third goal is returned. First-leg goals are not counted.
u32 mssDecidingGoal() {
    Split s{};
    if (!summaryGoals(&s)) return kNone;
    const u32 w = mssCompareScores(s.regular[0], s.regular[1], s.extra[0], s.extra[1]);
    if (w == 2) return kNone;
    for (u32 e = gmoEvFindPrevIn(gmoEvEnd(), 0); e != kNone; e = gmoEvFindPrevIn(e, 0)) {
        const u32 side = scoringSide(e);
        (extraPeriod(e) ? s.extra : s.regular)[side]--;
        if (mssCompareScores(s.regular[0], s.regular[1], s.extra[0], s.extra[1]) != w) return e;
    }
    return kNone;
}

void mssFillGoalInfo(GoalInfo* out, u32 e) {
    const u8* d = gmoEvData(e);
    if (!out || !d) return;
    // This is the actor's own side, also for kind 4, where the goal counts for the other one.
    out->side = u8(d[1] >> 5 & 1);
    out->player = u8(d[1] & 31);
    out->secondPlayer = d[5] == 255 ? 255 : u8(d[5] & 31);
    const u8 t = mssTimeByteOf(e);
    out->minute = u8(t & 127);
    out->flag = t & 128 ? 1 : 0;
    switch (d[0]) {
    case 3: out->kindCode = 0; break;
    case 5: out->kindCode = 1; break;
    case 4: out->kindCode = 2; break;
    default: break;
    }
    out->event = e;
}

// When there is no n-th goal, out stays unchanged, so the caller must set it up beforehand.
void mssGetGoalInfo(GoalInfo* out, u32 side, u32 n) {
    if (!out) return;
    const u32 e = mssFindTeamStat(0, 255, side, 0, n);
    if (e != kNone) mssFillGoalInfo(out, e);
}

u32 mssSecondPlayerEvent(u32 e) {
    const u8* d = gmoEvData(e);
    if (!d || d[0] != 3 || d[5] == 255) return kNone;
    const u8 q = d[5];
    // Walks back from the goal to the second player's nearest event; a class-G event on the way,
    // even his own, ends the search with nothing.
    for (u32 j = e; j > gmoEvBegin();) {
        j = gmoEvPrev(j);
        if (j == kNone || gmoEvKindClassG(gmoEvKind(j))) return kNone;
        if (gmoEvActor(j) == q) return j;
    }
    return kNone;
}
