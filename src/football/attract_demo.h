// The attract demonstration (flow mode 13). No demonstration is built yet: the
// mode ends at once and hands back to the start hub.
#pragma once

#include "console/types.h"

void flowModeAttract();
