#include "console/wlan.h"

#include "console/netadhoc/netadhoc.h"

int sceWlanGetSwitchState() { return netadhoc::instance() ? 1 : 0; }

int sceWlanGetEtherAddr(u8* mac) {
    if (!mac) return SCE_NET_ADHOC_ERROR_INVALID_ARG;
    netadhoc::macOf(netadhoc::instance(), mac);
    return 0;
}
