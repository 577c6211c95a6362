// The player-profile lines: a phrase item's remark about the subject player
// of the line being spoken, from what the commentary remembers of him, said
// as a nested line. They read the commentary's own match information.
#include "commentary/profile_lines.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/line_set.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"

namespace {

// The lane class of a line-up position code.
u32 laneClass(u32 code) {
    // Codes 0, 5 and above 40 get class 4, which position() never tests, so a player without a
    // usable code sets no lane bit. A negative code arrives here as a huge unsigned number and
    // also ends up as 4.
    if (code == 0 || code == 5 || code > 40) return 4;
    if (cmtInList(s32(code), {6, 9, 13, 16, 20, 23, 27, 30, 34, 39})) return 1;
    if (cmtInList(s32(code), {2, 8, 11, 15, 18, 22, 25, 29, 32, 37})) return 2;
    // The codes left over, such as 1 or 40, share class 3, which position() does not test either.
    return 3;
}

u8 lineOf(u32 code) {
    u8 l = 255;
    cmqLineOfPositionCode(&l, code);
    return l;
}

template <s32 N>
int sayNested(u32 event, CmtSet<N>& s) {
    // Reduces the say's result to a phrase-item result: exactly 1 becomes 3, and anything else
    // counts as nothing said.
    return cmtSay(event, &s.set, 2) == 1 ? 3 : 1;
}

int scoringRun(const CommentaryMatchInfo* info, u8 s) {
    s32 R = cmiPlayerScoringRun(info, s);
    // 255 stands for no figure, so the run is not extended when the query has none to give.
    s16 G = 255;
    cmqGetActorGoals(&G, s);
    // Any number of goals lengthens the run by one only: a remembered run of 2 with G = 3 makes R
    // = 3, which sets bits 0 and 2.
    if (G != 0 && G != 255) ++R;
    CmtSet<8> b;
    b.bit(0, R >= 2);
    for (s32 k = 2; k <= 7; ++k) b.bit(k - 1, R == k);
    // The top step also needs a known goal figure; R = 9 with G = 255 sets bit 0 alone.
    b.bit(7, R >= 8 && G != 255);
    return sayNested(137, b);
}

int stats(const CommentaryMatchInfo* info, u8 s) {
    const s32 B = cmiPlayerLastStatB(info, s), C = cmiPlayerLastStatC(info, s);
    CmtSet<12> b;
    // Bits 2 to 8 split B into exact values 0 to 5 and "6 or more", so at most one of them is set.
    // B = 255 matches none.
    b.bit(2, B == 0);
    for (s32 k = 1; k <= 5; ++k) b.bit(2 + k, B == k);
    b.bit(8, B >= 6 && B != 255);
    b.bit(9, C != 0 && C != 255);
    // Whole-number division, so 3 of 5 gives 60 and fails, while 2 of 3 gives 66 and passes. The
    // zero test has to come before the division.
    b.bit(10, B != 0 && B >= 3 && 100 * C / B > 60);
    b.bit(11, C == B && B >= 2);
    bool any = false;
    for (s32 k = 2; k <= 8; ++k) any = any || b.has(k);
    // Bits 0 and 1 only say that B was known, so they can be set only after bits 2 to 8 are
    // filled.
    b.bits({0, 1}, any);
    return sayNested(136, b);
}

int afterResult(const CommentaryMatchInfo* info, u8 s, s32 result, u32 event) {
    s32 r = 0;
    cmiLastResult(&r, info, cmqGetActorTeam(s));
    const s32 x = cmiPlayerLastGoals(info, s);
    CmtSet<6> b;
    // r starts at 0, which is neither of the results 1 and 2 the callers pass, so an unanswered
    // query leaves this bit clear.
    b.bit(0, r == result);
    for (s32 k = 1; k <= 5; ++k) b.bit(k, x == k);
    return sayNested(event, b);
}

int position(const CommentaryMatchInfo* info, u8 s) {
    u8 team = 0, slot = 0, p = 0;
    cmqGetActorTeamSlot(&team, &slot, s);
    const s32 c = cmiPlayerLineupCodeAt(info, team, slot);
    cmqGetActorPositionCode(&p, s);
    // kc and lc come from the remembered line-up code, kp and lp from the position he holds now;
    // the bits below compare the two.
    const u32 kc = laneClass(u32(c)), kp = laneClass(p);
    const u8 lc = lineOf(u32(c)), lp = lineOf(p);
    // Code 238 is kept out of the "line was different" bits 9, 12 and 15. Its lane class is 4, so
    // the lane bits stay clear as well.
    const bool n = c == 238;
    CmtSet<17> b;
    b.bit(3, kc == 2 && kp == 1);
    b.bit(4, kc == 1 && kp == 2);
    // The summary bits read bits already set, so the order runs from special to general: kc = 2
    // with kp = 1 sets 3, then 2, then 1.
    b.bit(2, b.has(3) || b.has(4));
    b.bit(6, kc == 1 && kp == 1);
    b.bit(7, kc == 2 && kp == 2);
    b.bit(5, b.has(6) || b.has(7));
    b.bit(1, b.has(2) || b.has(5));
    b.bit(8, lp == 3);
    b.bit(9, lc != 3 && !n);
    b.bit(11, lp == 2);
    b.bit(12, lc != 2 && !n);
    b.bit(14, lp == 1);
    b.bit(15, lc != 1 && !n);
    return sayNested(134, b);
}

int flagLine(const CommentaryMatchInfo* info, u8 s, u32 bit, u32 event) {
    CmtSet<1> b;
    b.bit(0, cmiPlayerFlagsRuled(info, s, 1u << bit) != 0);
    return sayNested(event, b);
}

int condition(const CommentaryMatchInfo* info, u8 s) {
    CmtSet<5> b;
    b.bit(0, cmqGetActorMotionFlag(s) != 0);
    b.bit(2, cmiPlayerFlagsRuled(info, s, 1u << 8) != 0);
    b.bit(4, (cmqGetActorAbility20Flag(s) & 1) && cmqIsActorAbility29High(s));
    return sayNested(133, b);
}

int ranking(const CommentaryMatchInfo* info, u8 s) {
    u8 team = 0, slot = 0;
    cmqGetActorTeamSlot(&team, &slot, s);
    const CmiPlayerMemo* m = cmiPlayerMemoAt(info, team, slot);
    // With no memo for the player every flag reads as clear, so the selection below falls to 0.
    auto F = [&](u32 bit) { return m && (m->flags >> bit & 1); };
    CmtSet<26> b;
    bool second = false, first = false;
    for (u32 k = 0; k < 7; ++k) {
        // Memo flags 9-15 go to set bits 3-9 and flags 16-22 to bits 11-17; flag 10, for instance,
        // becomes bit 4.
        b.bit(s32(3 + k), F(9 + k));
        b.bit(s32(11 + k), F(16 + k));
        second = second || F(9 + k);
        first = first || F(16 + k);
    }
    b.bit(2, second);
    b.bit(10, first);
    b.bit(1, second || first);
    CommentaryContext* ctx = cmtGetContext();
    bool e = false;
    // The first group wins when both have flags. The selection lives in the shared context, so it
    // is also written when it is 0, or an earlier line's choice would remain. Bits 19 and 20 read
    // it back, so it must be set before them.
    if (second) {
        ctx->overrideSelect = 1;
        e = F(27);
    } else if (first) {
        ctx->overrideSelect = 2;
        e = F(28);
    } else {
        ctx->overrideSelect = 0;
    }
    b.bit(19, ctx->overrideSelect != 0);
    b.bit(20, (ctx->overrideSelect == 1 && b.has(4) && ctx->stageWordA && ctx->overrideNameA != -1) ||
                  (ctx->overrideSelect == 2 && b.has(12) && ctx->stageWordB && ctx->overrideNameB != -1));
    b.bits({21, 25}, e);
    b.bit(22, info->kind == 6);
    b.bit(23, cmiIsKnockoutKind(info) != 0);
    b.bit(24, b.has(22) || b.has(23));
    return sayNested(128, b);
}

}  // namespace

int cmtProfileLine(u32 op, const ConditionBitset* outer) {
    const CommentaryMatchInfo* info = cmiGet();
    // Without an outer set the subject is 255, which most actor queries read as actor 1 but
    // cmqGetActorTeam answers with 255.
    const u8 s = outer ? outer->subject : 255;
    switch (op) {
    case 15: return ranking(info, s);
    case 16: return flagLine(info, s, 24, 129);
    case 17: return flagLine(info, s, 25, 130);
    case 18: return flagLine(info, s, 26, 131);
    case 19: return flagLine(info, s, 7, 132);
    case 20: return condition(info, s);
    case 21: return position(info, s);
    case 22: return afterResult(info, s, 1, 135);
    case 23: return afterResult(info, s, 2, 173);
    case 24: return stats(info, s);
    case 25: return scoringRun(info, s);
    default: return 1;
    }
}
