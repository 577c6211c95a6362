// The player-change line (event 56): the change record, the score and
// overlay state, the two players and the outgoing player's match, in 159
// condition bits; then the wait until the change is over.
#include "commentary/break_lines.h"
#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/line_set.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "football/match_team_data.h"
#include "match/match_players.h"
#include "overlays/game/break_answers.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {

const u32 kTag = 0x43484e47;
// Turns the low three bits of a plan byte into a code from 1 to 5. Codes 2 to 5 set bits 105 to
// 108, so byte value 1 gives code 5 and bit 108, while 0 gives code 1 and none of them.
constexpr u8 kStrategy[8] = {1, 5, 3, 4, 1, 1, 1, 1};

u8 lineOf(u32 registered) {
    u8 l = 0;
    cmqLineOfRegisteredPosition(&l, registered);
    return l;
}

// The line built for a change that waits for the kick-off.
CmtSet<159> gHeld;
// Kept beside the bits because say needs both, and the set built in cmtChangeLine is a local that
// is gone by the later pass.
bool gHeldKind2 = false;

void say(CmtSet<159>& s, bool kind2) {
    cmtSayEvent1(kind2);
    cmtSay(56, &s.set, 1);
}

bool modeBit0(u32 side, u32 slot) { return cmqGetPlayerModeBit0(side, slot) != 0; }

u8 class33(u32 side, u32 slot) {
    u8 c = 0;
    cmqGetPlayerAbility33Class(&c, side, slot);
    return c;
}

// The line of the player coming on in a side's second kind of change: the
// registered position in the high four bits of his base ability byte 1.
u8 lineS(const ChangeRecord& r, u32 e) {
    if (r.sideCodeB[r.side] != 2) return 4;
    u8 s = 0, at = 0;
    cmqGetSideEntryByteA(&s, 1, r.side);
    cmqGetSideEntryByteA(&at, 0, r.side);
    (void)e;
    if (at == r.slotB) s = at;
    const MatchPlayer* p = mchPlayer(r.side, s);
    return p ? lineOf(p->baseAbilities.bytes[1] >> 4) : 4;
}

}  // namespace

// Collects the change into one record, lets cmtChangeProfile work on it, turns the result into
// condition bits, then speaks or holds the line. A change of kind 1 sets bit 0 and skips the other
// conditions.
int cmtChangeLine(CommentaryTask* t) {
    BreakLineState& B = *cmtBreakState();
    CmtSet<159> s;
    ChangeRecord r{};
    for (u32 i = 0; i < 2; ++i) {
        r.sideCodeA[i] = gmoSideCodeA(i);
        r.sideCodeB[i] = gmoSideCodeB(i);
    }
    r.minute = cmqGetMatchMinute();
    cmqGetEventSide(&r.side);
    // The side indexes two-element arrays from here on, so it is cut to 0 or 1 first.
    r.side &= 1;
    CommentaryContext* ctx = cmtGetContext();
    ctx->subjectSide = ctx->sideFlag = r.side;
    cmqGetEventTacticByteA(&r.slotA);
    cmqGetEventTacticByteB(&r.slotB);
    cmqGetOverlayEventByteD(&r.positionD);
    cmqGetOverlayEventByteC(&r.positionC);
    const LeadTracker* z = static_cast<const LeadTracker*>(t->data[2]);
    const s32 a = z ? cmtLeadAggCode(z, r.side) : 13;
    u32& F = r.stateFlags;
    // Exactly one of three flags is set: 0x20 above 13, 0x1 at 13, 0x2 below it. Without a lead
    // tracker the code is 13, so 0x1 is set.
    F |= a > 13 ? 0x20 : a == 13 ? 0x1 : 0x2;
    if (z && cmtLeadBothGoalless(z)) F |= 0x8;
    if (gmoChangeFlagA() == 1) F |= 0x10;
    if (gmoChangeFlagB() || gmoChangeFlagC()) F |= 0x4;
    if (modeBit0(r.side, r.slotB)) F |= 0x40;
    cmtChangeProfile(&r);
    u32 e = 0;
    cmqGetSideEntryIndex(&e, r.side);
    // P is a copy, so it has to be taken after cmtChangeProfile has had the record. The has helper
    // reads the state flags by reference instead.
    const u32 side = r.side, A = r.slotA, Bs = r.slotB, P = r.profileFlags;
    const u8 lineD = lineOf(r.positionD), lineC = lineOf(r.positionC);
    auto has = [&](u32 f) { return (F & f) != 0; };
    s.bit(0, B.changeKind == 1);
    if (!s.has(0)) {
        const MatchSetup* ms = mstSetup();
        s.bit(1, B.changeKind == 2);
        s.bit(2, (r.sideCodeA[0] & r.sideCodeA[1]) != 0);
        s.bit(151, r.sideCodeA[0] >= 2 && r.sideCodeA[1] >= 2);
        s.bit(152, r.sideCodeA[0] == 1 && r.sideCodeA[1] == 1);
        s.bit(153, ms && e == ms->subFlag);
        const s8 cb = r.sideCodeB[side];
        s.bit(154, cb >= 3);
        s.bit(155, cb == 2);
        s.bit(156, cb == 1 && e == 2);
        s.bit(157, cb == 1 && e == 1);
        s.bit(3, r.minute < 26 && B.changeCount == 1);
        s.bits({4, 5}, has(0x10));
        s.bit(6, ms && ms->matchCondition[0] + ms->matchCondition[1] >= 5 && r.sideCodeA[0] != 0);
        s.bit(7, !has(0x10));
        s.bit(8, B.changeSide == B.previousChangeSide);
        s.bit(10, (has(0x1) || has(0x2)) && !has(0x4));
        s.bit(11, has(0x1));
        s.bit(12, cmqHasSidePairEvents(0, side) == 0 && cmqGetSideEntryIndexB(side) != 0 &&
                      cmqGetSideEntryIndexB(side ^ 1) == 0 && cmqGetPeriod() == 1);
        s.bit(13, has(0x8));
        s.bit(15, lineD == 2 || lineD == 3);
        s.bit(16, has(0x2) && lineD == 3);
        s.bits({17, 18}, lineD == 3 && lineC == 2);
        s.bit(19, cb == 2 && lineS(r, e) == 3 && lineD == 3);
        TeamShape shape{};
        cmtTeamShape(&shape, side);
        // One bit for each count: others equal to 1, 2 or 3 sets bit 20, 21 or 22, and another
        // count sets none.
        for (u32 k = 1; k <= 3; ++k) s.bit(s32(19 + k), shape.others == k);
        s.bit(25, r.minute >= 80);
        s16 goalsA = 0;
        cmqGetPlayerGoals(&goalsA, side, A);
        // 255 counts as no goals. Left as it is, it would pass the test for four or more and set
        // bits 54 and 56. After this, 2 goals set bits 54 and 57, 3 set 54 and 55, and 5 set 54
        // and 56.
        if (goalsA == 255) goalsA = 0;
        s.bit(32, has(0x20));
        s.bit(64, cmqGetPeriod() == 1 && r.changeClass == 2 && r.positionD >= 1 && r.positionD <= 4);
        s.bit(33, !has(0x10));
        s.bit(34, modeBit0(side, A));
        s.bit(51, cmqIsGameMode4() && modeBit0(side, Bs) && (class33(side, A) >= 3 || has(0x10)));
        s.bit(54, goalsA != 0);
        s.bit(56, goalsA >= 4);
        s.bit(55, goalsA == 3);
        s.bit(57, goalsA < 3);
        s16 stat18 = 0;
        cmqGetPlayerStat18(&stat18, side, A);
        s.bit(58, stat18 != 0 && stat18 != 255);
        s.bit(59, class33(side, A) >= 3);
        s.bit(61, class33(side, Bs) >= 3);
        // The mask covers the nine flags from 0x100000 to 0x10000000. Any of them sets bits 38 and
        // 40, and the loop adds one bit for each: 0x400000 is k = 2 and sets bit 43.
        s.bits({38, 40}, (P & 0x1ff00000u) != 0);
        for (u32 k = 0; k < 9; ++k) s.bit(s32(41 + k), (P & (0x100000u << k)) != 0);
        s.bits({62, 63}, modeBit0(side, A) && has(0x10));
        s.bit(67, has(0x4));
        s.bit(68, gmoChangeFlagB() != 0);
        s.bit(69, gmoChangeFlagC() != 0);
        u32 countA = 0, countB = 0;
        cmqGetPlayerCountA(&countA, side, A);
        cmqGetPlayerCountB(&countB, side, A);
        s.bit(73, countA == 1 || countB != 0);
        s.bit(74, countB != 0);
        s.bit(75, lineD == 0);
        s.bit(76, lineD == 1);
        s.bit(77, lineD == 3);
        s.bit(78, countA == 1);
        // The ranges overlap: minute 4 sets bits 79, 82 and 83, minute 7 only 79 and 83.
        s.bits({79, 83}, r.minute < 10);
        s.bit(82, r.minute < 5);
        s.bit(84, lineD != 0 && lineC != 0);
        s.bits({86, 90}, lineD == 3);
        s.bits({87, 94, 97}, lineD == 1);
        s.bits({88, 91, 96}, lineD == 2);
        s.bit(92, r.positionD == 9);
        u8 ab = 0;
        cmqGetPlayerAbility2(&ab, side, Bs);
        s.bit(98, ab >= 85);
        cmqGetPlayerAbility6(&ab, side, Bs);
        s.bit(99, ab >= 85);
        // Reads bits 51 and 32 back from the set, so it must stay below the lines that set them.
        s.bit(27, has(0x40) && !(s.has(51) && s.has(32)));
        s.bit(30, class33(side, Bs) >= 3);
        s.bit(100, s8(gmoEventFlag()) != 0);
        u8 U = 0;
        cmtUserSide(&U, 2, 255);
        // O is masked wherever it is used as an index, so it stays 0 or 1 whatever cmtUserSide
        // writes.
        const u32 O = U ^ 1;
        u32 w = 0;
        cmqGetSideOverlayWord(&w, O & 1);
        const SideTeamRecord* team = mtdSideTeam(int(O & 1));
        // A missing team or a word past the seven plans gives 0, which leads to code 1 and so to
        // none of bits 105 to 108.
        const u8 v = team && w < 7 ? team->subPlans[w][4] : 0;   // byte 4 of that entry
        const u8 c = kStrategy[v & 7];
        s.bit(104, (side ^ U) == 1);
        s.bit(105, c == 2);
        s.bit(106, c == 3);
        s.bit(107, c == 4);
        s.bit(108, c == 5);
        // The class and profile bits are left clear when the lead code is above 13.
        if (!has(0x20)) {
            const s32 k = r.changeClass;
            s.bit(112, (P & classMaskOf(k)) != 0);
            s.bits({114, 129}, countA == 1);
            s.bits({115, 130}, countA == 0);
            // Pairs a condition bit with the profile flag that sets it. A flag may serve two bits:
            // 0x40 sets both 127 and 134.
            const struct {
                s32 bit;
                u32 flag;
            } prof[] = {{118, 0x1},    {119, 0x2},    {122, 0x4},     {123, 0x8},     {124, 0x10},   {125, 0x20},
                        {127, 0x40},   {128, 0x80},   {131, 0x4000},  {132, 0x100},   {134, 0x40},   {135, 0x200},
                        {136, 0x100},  {138, 0x400},  {139, 0x800},   {141, 0x1000},  {142, 0x2000}, {143, 0x200},
                        {144, 0x80000}, {146, 0x20000}, {147, 0x10000}, {148, 0x8000}, {149, 0x40000}};
            for (const auto& pb : prof) s.bit(pb.bit, (P & pb.flag) != 0);
            s.bit(121, k == 1);
            s.bit(126, k == 2);
            s.bit(133, k == 3);
            s.bit(140, k == 4);
            s.bit(145, k == 5);
        }
        const bool five = cmtLanguageIs(1, {5, 19}) != 0;
        // Outside the two languages bit 9 equals bit 1. Within them it also needs side code 1, or
        // bits 16 and 19 together, so it is set after those two.
        s.bit(9, five ? B.changeKind == 2 && (cb == 1 || (s.has(19) && s.has(16))) : B.changeKind == 2);
    }
    if (cmtGetSituation(2)) {
        // A change made while the kick-off is awaited is told once it is taken.
        std::memcpy(gHeld.words, s.words, sizeof gHeld.words);
        gHeldKind2 = B.changeKind == 2;
        cmtTaskSetNext(t, cmtChangeLineHeld, &kTag);
        return 1;
    }
    say(s, B.changeKind == 2);
    cmtTaskSetNext(t, cmtChangeLineWait, &kTag);
    return 1;
}

// Comes back on later passes until situation 2 is over, then speaks the saved set as it was built,
// without asking the match again.
int cmtChangeLineHeld(CommentaryTask* t) {
    if (cmtGetSituation(2)) return 0;
    say(gHeld, gHeldKind2);
    cmtTaskSetNext(t, cmtChangeLineWait, &kTag);
    return 1;
}

// Keeps the task alive while the change is still going on; for kind 1 both sides' tests must clear
// as well.
int cmtChangeLineWait(CommentaryTask* t) {
    BreakLineState& B = *cmtBreakState();
    if (gmoChangeCondA()) return 0;
    if (B.changeKind == 1 && (gmoSideTestA(0) || gmoSideTestA(1))) return 0;
    // Kind 3 matches neither the test for 1 nor the test for 2 in cmtChangeLine. The flags word is
    // cleared before the task ends.
    B.changeKind = 3;
    if (s32* flags = static_cast<s32*>(t->data[3])) *flags = 0;
    cmtTaskEnd(t);
    return 1;
}
