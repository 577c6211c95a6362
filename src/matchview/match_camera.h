// Match camera: mode changes and the clock task.
#pragma once

#include "console/types.h"
using McmModeChangeFn = void (*)(int mode);
void mcmSetModeChangeHandler(McmModeChangeFn fn);
McmModeChangeFn mcmGetModeChangeHandler();
void mcmChangeMode(int mode);
void mcmClockTask();   // task, priority 21
void mcmUpdate();            // the match camera's update
u32 mcmUpdateCount();
void mcmSetPresetTable();    // points the camera at its preset table
void mcmReloadModeFrame();   // flow mode 11
