// The network library overlay's views as the ad hoc set-up sees them: the
// lobby view, the count-down view and the exit gate. The lobby and exit
// answers come at once on this build, so no wait on them can hang.
#pragma once

#include "console/types.h"

int nloLobbyReady();
int nloLobbyShown();
void nloLobbyShow(int on);
void nloCountdownStart(s32 seconds);
void nloCountdownStop();
void nloCountdownShow(int on);
void nloCountdownSetDepth(f32 depth);
void nloViewMode(int mode);
void nloViewEnable(int on);
int nloCountdownActive();     // non-zero while it counts
s32 nloCountdownSeconds();    // the seconds it was started with
int nloCountdownShownNow();
int nloExitReady();
void nloAuctionTick();
