// Wireless LAN driver: the switch and the MAC address.
#pragma once

#include "console/types.h"

int sceWlanGetSwitchState();     // 1 while an ad hoc instance is set, unless set below
// The switch as a setting: 0 off, 1 on, -1 (the start) following the ad hoc instance.
void wlanSetSwitch(int state);
int sceWlanGetEtherAddr(u8* mac);  // the instance's MAC, as sceNetGetLocalEtherAddr gives it
