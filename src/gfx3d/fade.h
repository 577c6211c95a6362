// Screen fades and the clear colour.
#pragma once

#include "console/types.h"
void fadeInit();
void fadeResetClearColor();
void fadeApplyClearColor();
void fadeRequestTask();   // task, priority 23
void fadeOverlayTask();   // task, priority 27
u32 fadeClearColor();
