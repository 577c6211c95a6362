// The network library overlay's views as the ad hoc set-up sees them: the
// lobby view, the count-down view and the exit gate.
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
// Non-zero while it counts: from its start for the seconds it was given.
int nloCountdownActive();
s32 nloCountdownSeconds();    // the whole seconds left, 0 once over
int nloCountdownShownNow();
// 1 once the library lets the set-up leave: at its next tick, at once with no
// peer left in the group, or at the wait's limit (code 8).
int nloExitReady();
void nloAuctionTick();
// Per side: 1 when the side plays a career league team from a card.
void nloSetCareerTeam(int side, u32 word);
u32 nloCareerTeam(int side);
// The link test of the online set-up screens: 0 when the link is down.
s32 nloLinkTest();
void nloSetLinkTest(s32 value);
