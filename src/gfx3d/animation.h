// Animation time base.
#pragma once

#include "console/types.h"
void anmResetTimeBase();
f32 anmTimeBase();
