// Match camera: mode changes and the clock task.
#pragma once

#include "console/types.h"
using McmModeChangeFn = void (*)(int mode);
void mcmSetModeChangeHandler(McmModeChangeFn fn);
McmModeChangeFn mcmGetModeChangeHandler();
void mcmChangeMode(int mode);
void mcmClockTask();   // task, priority 21
