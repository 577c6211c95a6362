#pragma once

#include "console/types.h"

// The ladder screen's set-up for a session stage; non-zero when finished.
int s1oLadderSetup(const s32* values);
