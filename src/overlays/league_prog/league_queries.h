// The competition programme overlay's answers about the current round.
#pragma once

#include "overlays/league_prog/league_prog.h"   // lpoEventFlag

int lpoStageRound();
int lpoBracketRound();
int lpoRoundFlag();
int lpoStageRoundState();   // 1 at the stage's last round, 2 past it
u8 lpoStageInEvent();
int lpoStageLastRound();
int lpoBracketEntrants();
int lpoBracketSlotFlag();
int lpoUserSlotOwnRecord();
u8 lpoTeamPosition(u32 round, u32 competition, u32 teamSlot);
u8 lpoRoundResult(u32 teamSlot, u32 round);
