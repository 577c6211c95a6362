// The competition programme overlay's answers about the current round.
#pragma once

int lpoEventFlag();
int lpoStageRound();
int lpoBracketRound();
int lpoRoundFlag();
