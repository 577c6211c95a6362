// The set-up screens' overlay picture the demonstration shows over its
// loading. Least forms until the set-up screens land: the mode is kept.
#pragma once

#include "console/types.h"

void mstOverlayPicCreateB();
void mstOverlayPicSetMode(s32 mode);
void mstOverlayPicDelete();
int mstOverlayPicExists();
