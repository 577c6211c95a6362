// The set-up screens' match start and the services the home/away exchange
// asks of them. The set-up road is not built yet: these are the least forms,
// with the sample menu's match as their caller.
#pragma once

#include "console/types.h"

// Rules reset, the team pair step, squads, players, both sides' tactics.
void mstMatchStart();
void mstTeamPairStep(u16 team0, u16 team1);
void mstMatchStep();
void kitChooseAll();
// The eight controller-selection entries: one signed side byte each.
void mstCtlSelRead(s8* out8);
void mstCtlSelWrite(const s8* in8);
// The sample match as the main menu starts it, after the game work reset:
// the match start, a pending exchange, each side's own formation record and
// the day's conditions.
void mstSampleMatchStart();
