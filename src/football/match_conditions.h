// Match conditions: the match flag and the built-in climate and stadium tables.
#pragma once

#include "console/types.h"

void cndSetMatchFlag(u8 value);
u8 cndGetMatchFlag();
void cndInstallClimateTable();
void cndInstallStadiumTable();
