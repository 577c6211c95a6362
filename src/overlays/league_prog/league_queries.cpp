#include "overlays/league_prog/league_queries.h"

int lpoEventFlag() { return 0; }
int lpoStageRound() { return 0; }
int lpoBracketRound() { return 0; }
int lpoRoundFlag() { return 0; }
