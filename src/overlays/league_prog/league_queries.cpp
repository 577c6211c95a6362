#include "overlays/league_prog/league_queries.h"

int lpoStageRound() { return 0; }
int lpoBracketRound() { return 0; }
int lpoRoundFlag() { return 0; }
int lpoStageRoundState() { return 0; }
u8 lpoStageInEvent() { return 0; }
