// The set-up screens' match start and the services the home/away exchange
// asks of them. The set-up road is not built yet: these are the least forms,
// with the sample menu's match as their caller.
#pragma once

#include "console/types.h"

// Rules reset, the team pair step, squads, players, both sides' tactics.
void mstMatchStart();
void mstTeamPairStep(u16 team0, u16 team1);
void mstMatchStep();
// The eight controller-selection entries of 52 bytes; byte 1 of each is its
// signed side (0 and 10 are not sides).
inline constexpr u32 kCtlSelEntrySize = 52;
inline constexpr u32 kCtlSelBufferSize = 8 * kCtlSelEntrySize;
void mstCtlSelRead(u8* out);
void mstCtlSelWrite(const u8* in);
// The sample match as the main menu starts it, after the game work reset:
// the match start, a pending exchange, each side's own formation record and
// the day's conditions.
void mstSampleMatchStart();
