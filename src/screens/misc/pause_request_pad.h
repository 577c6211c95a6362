// The pad noted by the pause request: the user who paused the match.
#pragma once

#include "console/types.h"

u8& pauseRequestPad();
