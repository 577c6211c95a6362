#include "overlays/league_prog/league_queries.h"

int lpoStageRound() { return 0; }
int lpoBracketRound() { return 0; }
int lpoRoundFlag() { return 0; }
int lpoStageRoundState() { return 0; }
u8 lpoStageInEvent() { return 0; }
int lpoStageLastRound() { return 0; }
int lpoBracketEntrants() { return 0; }
int lpoBracketSlotFlag() { return 0; }
int lpoUserSlotOwnRecord() { return 0; }
u8 lpoTeamPosition(u32, u32, u32) { return 0; }
u8 lpoRoundResult(u32, u32) { return 0; }
