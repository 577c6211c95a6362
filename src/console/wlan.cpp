/*
 * Answers for the wireless switch and MAC address; a switch setting of 0 or 1 wins over the ad hoc
 * instance.
 */
#include "console/wlan.h"

#include "console/netadhoc/netadhoc.h"

namespace {
int gSwitch = -1;
}

void wlanSetSwitch(int state) { gSwitch = state < 0 ? -1 : state ? 1 : 0; }

int sceWlanGetSwitchState() {
    if (gSwitch >= 0) return gSwitch;
    return netadhoc::instance() ? 1 : 0;
}

int sceWlanGetEtherAddr(u8* mac) {
    if (!mac) return SCE_NET_ADHOC_ERROR_INVALID_ARG;
    netadhoc::macOf(netadhoc::instance(), mac);
    return 0;
}
