// Ball trail.
#pragma once

#include "console/types.h"
void trlReset();
void trlUpdateTask();   // task, priority 15
void trlDrawTask();     // task, priority 20
