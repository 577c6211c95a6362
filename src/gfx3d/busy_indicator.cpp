#include "gfx3d/busy_indicator.h"

namespace { int gOn = 0; }
void gfxBusyIndicatorOn() { gOn = 1; }
int gfxBusyIndicatorIsOn() { return gOn; }
