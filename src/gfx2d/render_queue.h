// The 2D render queue: start-up, frame nodes and the four layer passes.
#pragma once

#include "console/types.h"
void rqInit();
void rqRunFrameNodes();   // task, priority 6
void rqDrawLayer0();      // task, priority 22
void rqDrawLayer1();      // task, priority 28
void rqDrawLayer2();      // task, priority 17
void rqDrawLayer3();      // task, priority 26
