// The home/away exchange of an exhibition tie, and the services beside it.
#pragma once

#include "console/types.h"

int mtdSwapAllowed();
// 0: apply a pending exchange (the first leg); 1: the second leg after a
// played first leg; 2: a plain exchange.
void mtdSwapSides(int kind);
void mtdResetSwapFlag();
u32 mtdSwapFlag();
