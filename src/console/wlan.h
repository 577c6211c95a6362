// Wireless LAN driver: the switch and the MAC address.
#pragma once

#include "console/types.h"

int sceWlanGetSwitchState();     // 1 while an ad hoc instance is set
int sceWlanGetEtherAddr(u8* mac);  // the instance's MAC, as sceNetGetLocalEtherAddr gives it
