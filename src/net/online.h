// Online sessions and the ad hoc entry.
#pragma once

#include "console/types.h"

void onlFrame();     // flow modes 17 and 18
u8 onlIsOnline();
void onlSetOnline(u8 on);   // the online session sets it while it runs
void adhEntry();     // the ad hoc entry of the debug menu
