// System utilities: network-session words and the play-time clock.
#pragma once

#include "console/types.h"
int sysIsNetSession();
int sysNetSessionBegin(int flag, int value);
int sysNetSessionEnd();
void sysSetNetFrameMode(int value);
int sysGetNetFrameMode();

void rtcStampClock();
void rtcAccumulatePlayTime();
u32 rtcGetPlaySeconds();
void rtcSetPlaySeconds(u32 seconds);  // the play-time total, as stored
