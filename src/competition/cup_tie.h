// Which cup matches must end with a winner, who wins a tie, and the tie of
// the next match held from the mode's choice to the match start, where the
// rules record and the match engine are told.
#pragma once

#include "console/types.h"

enum : u8 {
    CUP_TIE_NONE = 0,         // a league match or a friendly: a draw stands
    CUP_TIE_SINGLE = 1,       // a tie of one match (a final among them)
    CUP_TIE_FIRST_LEG = 2,    // the first of two legs: a draw stands
    CUP_TIE_SECOND_LEG = 3,   // the second leg: the aggregate decides
};

struct CupTie {
    u8 kind;
    u8 awayGoals;     // a level aggregate goes to the side with more goals away
    s16 firstLeg[2];  // second legs: the first-leg goals of this match's side 0 and side 1
};

int cupTieNeedsWinner(const CupTie& t);
// The side (0 home, 1 away) that wins the tie with this match's goals; -1 when
// the tie stays level (a shoot-out decides it) or the match decides nothing.
int cupTieWinner(const CupTie& t, u32 goals0, u32 goals1);

// A bracket slot's next leg: the first leg at the ground of the slot's side 1,
// the second at side 2's, a single match at side 1's. Its home and away
// bracket team indices (255 when absent) and its tie.
struct CupLeg {
    u8 home, away;
    CupTie tie;
};
CupLeg cupLegOfSlot(const u8* slot, u32 awayGoals);
// Enters a played leg's goals (home, away) into the slot and, on a deciding
// leg, the shoot-out's tallies (home, away); answers the bracket team index of
// the tie's winner once decided, 255 while it is open.
u8 cupEnterLeg(u8* slot, const u8* goals, const u8* shootout, u32 awayGoals);

// The match set-up's tie bytes for a tie, as the commentary reads them: a tie
// that needs a winner plays extra time, then a shoot-out (flag 1, kind 1, no
// further rule); a first leg, a league match or a friendly carries none.
struct CupTieBytes {
    u8 flag, value, kind;
};
CupTieBytes cupTieSetUpBytes(const CupTie& t);

// The next match's tie: set by the mode that sends it, applied and dropped by
// the match start (no tie held: none).
void cupTieSetNext(const CupTie& t);
void cupTieApply();
