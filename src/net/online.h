// Online sessions and the ad hoc entry.
#pragma once

#include "console/types.h"

void onlFrame();     // flow modes 17 and 18
u8 onlIsOnline();
// Host control of the online flag (tests, later online work); no session
// start sets it yet.
void onlSetOnline(u8 on);
