// Voice clock.
#pragma once

#include "console/types.h"
void vcqTick();
u32 vcqClock();
