// Stadium scene: the scene tasks of the frame.
#pragma once

#include "console/types.h"
void stsUpdateTask();       // task, priority 4
void stsDrawTaskFirst();    // task, priority 5
void stsDrawTaskStands();   // task, priority 16
void stsDrawTaskLast();     // task, priority 19
void stsEmptyTask();        // task, priority 25
