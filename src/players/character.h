// Character models: shared skeletons and the character frame task.
#pragma once

#include "console/types.h"
void chrBuildSkeletons();
void chrFrameTask();   // task, priority 9
