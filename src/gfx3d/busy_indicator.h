// Busy indicator shown while the boot resources load.
#pragma once

#include "console/types.h"

void gfxBusyIndicatorOn();
int gfxBusyIndicatorIsOn();
