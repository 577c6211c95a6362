// Screen fades and the clear colour.
#pragma once

#include "console/types.h"
void fadeInit();
void fadeResetClearColor();
void fadeApplyClearColor();
void fadeRequestTask();   // task, priority 23
void fadeOverlayTask();   // task, priority 27
u32 fadeClearColor();
// Screen fade requests: direction 1 fades the picture out to black, 0 in.
// Fades here finish at once.
int fadeRequest(int direction, int step);  // 1 when the requested fade has finished
int fadeIsPictureClear();                  // 1 when the picture is not covered
void fadeResetRequest();                   // idle, picture fully visible
int fadeRequestIdle();                     // 1 when no fade runs
int fadeInFinished();                      // 1 when the current request is a finished fade-in
