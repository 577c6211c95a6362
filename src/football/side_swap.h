// The home/away exchange of an exhibition tie, and the services beside it.
#pragma once

#include "console/types.h"

int mtdSwapAllowed();
// 0: apply a pending exchange (the first leg); 1: the second leg after a
// played first leg; 2: a plain exchange.
void mtdSwapSides(int kind);
void mtdResetSwapFlag();
u32 mtdSwapFlag();

// The two handler nodes the network block transfer calls: 12-byte records
// {callback, 0, 0} in console memory.
int mtdNetFlagHandler();      // the match run state's frame-mode byte = 1
int mtdNetSessionHandler();   // session step 9 and the library's command (5, 9)
u32 mtdNetFlagHandlerNode();
u32 mtdNetSessionHandlerNode();
