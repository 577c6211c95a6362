/*
 * Finds the next leg of a bracket slot, enters its goals and names the team that goes through.
 * cupEnterLeg takes the leg from cupLegOfSlot and the result from cupTieWinner, then turns the
 * winning match side back into a bracket team index. Apart from that path, one pending tie passes
 * from cupTieSetNext to cupTieApply, which hands it to the match rules and the shoot-out.
 */
#include "competition/cup_tie.h"

#include "competition/cup_bracket.h"
#include "console/log.h"
#include "football/match_rules.h"
#include "overlays/game/game_shootout.h"

namespace {

// Score bytes of a slot: side 1 at 7 and 8 (first leg or the single match,
// second leg), 11 its shoot-out tally; side 2 at 9 and 10, 16.
constexpr u32 kLeg1A = 7, kLeg2A = 8, kPenA = 11, kLeg1B = 9, kLeg2B = 10, kPenB = 16;
constexpr u8 kNone = 255;

CupTie gNext{};
bool gHeld = false;

}  // namespace

int cupTieNeedsWinner(const CupTie& t) { return t.kind == CUP_TIE_SINGLE || t.kind == CUP_TIE_SECOND_LEG ? 1 : 0; }

int cupTieWinner(const CupTie& t, u32 goals0, u32 goals1) {
    if (!cupTieNeedsWinner(t)) return -1;
    s32 a = s32(goals0), b = s32(goals1);
    // After a 2-1 first leg, firstLeg is {1, 2}. A 1-0 home win now makes it 2-2, and with
    // awayGoals set side 0 wins by 1 to 0; without it the answer is -1.
    if (t.kind == CUP_TIE_SECOND_LEG) {
        a += t.firstLeg[0];
        b += t.firstLeg[1];
        // Side 0 plays at home now, so its first-leg goals were scored away.
        if (a == b && t.awayGoals) {
            a = t.firstLeg[0];
            b = s32(goals1);
        }
    }
    return a > b ? 0 : b > a ? 1 : -1;
}

CupLeg cupLegOfSlot(const u8* s, u32 awayGoals) {
    CupLeg leg{kNone, kNone, {}};
    if (!s || (s[22] & (CUP_DECIDED | CUP_BYE)) || s[5] == kNone || s[6] == kNone) return leg;
    leg.tie.awayGoals = awayGoals ? 1 : 0;
    if (!(s[22] & CUP_TWO_LEGS)) {
        leg = {s[5], s[6], {CUP_TIE_SINGLE, leg.tie.awayGoals, {0, 0}}};
    } else if (!(s[22] & CUP_FIRST_LEG)) {
        leg = {s[5], s[6], {CUP_TIE_FIRST_LEG, leg.tie.awayGoals, {0, 0}}};
    } else {
        // The teams change grounds, so home is byte 6 and the first-leg goals are swapped to
        // follow this match's sides.
        leg = {s[6], s[5], {CUP_TIE_SECOND_LEG, leg.tie.awayGoals, {s16(s[kLeg1B]), s16(s[kLeg1A])}}};
    }
    return leg;
}

u8 cupEnterLeg(u8* s, const u8* goals, const u8* shootout, u32 awayGoals) {
    const CupLeg leg = cupLegOfSlot(s, awayGoals);
    if (leg.tie.kind == CUP_TIE_NONE || !goals) return kNone;
    if (leg.tie.kind == CUP_TIE_FIRST_LEG) {
        s[kLeg1A] = goals[0];
        s[kLeg1B] = goals[1];
        s[22] |= CUP_FIRST_LEG;
        return kNone;
    }
    const bool second = leg.tie.kind == CUP_TIE_SECOND_LEG;
    // Side 1 of the slot is this match's away side in a second leg.
    s[second ? kLeg2A : kLeg1A] = goals[second ? 1 : 0];
    s[second ? kLeg2B : kLeg1B] = goals[second ? 0 : 1];
    int w = cupTieWinner(leg.tie, goals[0], goals[1]);
    // A shoot-out counts only when the goals leave the tie level and its tallies differ. Otherwise
    // the slot stays undecided and cupLegOfSlot offers the same leg again.
    if (w < 0 && shootout && shootout[0] != shootout[1]) {
        s[kPenA] = shootout[second ? 1 : 0];
        s[kPenB] = shootout[second ? 0 : 1];
        w = shootout[0] > shootout[1] ? 0 : 1;
    }
    if (w < 0) return kNone;
    s[22] |= CUP_DECIDED;
    return w == 0 ? leg.home : leg.away;
}

CupTieBytes cupTieSetUpBytes(const CupTie& t) {
    if (!cupTieNeedsWinner(t)) return {0, 0, 0};
    return {1, 0, 1};
}

void cupTieSetNext(const CupTie& t) {
    gNext = t;
    gHeld = true;
}

void cupTieApply() {
    const CupTie t = gHeld ? gNext : CupTie{};
    // Cleared so that a tie serves one match. A later call with nothing set still reaches
    // gmoShootoutOnDraw, with 0.
    gHeld = false;
    gNext = {};
    if (t.kind == CUP_TIE_FIRST_LEG || t.kind == CUP_TIE_SECOND_LEG) {
        const int second = t.kind == CUP_TIE_SECOND_LEG ? 1 : 0;
        mrlStartTwoLegTie(1, t.awayGoals, second, second ? t.firstLeg[0] : 0, second ? t.firstLeg[1] : 0, 1);
    }
    gmoShootoutOnDraw(cupTieNeedsWinner(t));
    if (t.kind != CUP_TIE_NONE)
        logf("setup: cup tie, kind %u%s", u32(t.kind), cupTieNeedsWinner(t) ? ": a level tie goes to a shoot-out" : "");
}
