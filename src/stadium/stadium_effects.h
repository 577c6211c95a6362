// Stadium effects.
#pragma once

#include "console/types.h"
void stfxInit();
