// Movie playback.
#pragma once

#include "console/types.h"
void movAbort();
u32 movAbortCount();
