#include "football/match_conditions.h"

#include "runtime/game_work.h"

void cndSetMatchFlag(u8 value) { gwbGet()->matchFlag = value; }
u8 cndGetMatchFlag() { return gwbGet()->matchFlag; }
void cndInstallClimateTable() {}
void cndInstallStadiumTable() {}
