#include "runtime/sys_utils.h"

namespace {
int gNetFrameMode = 0, gSession = 0, gWordB = 0, gWordC = 0;
u32 gPlaySeconds = 0;
}  // namespace

int sysIsNetSession() { return gSession; }
int sysNetSessionBegin(int flag, int value) {
    gSession = flag;
    gWordB = gWordC = value;
    return 0;
}
int sysNetSessionEnd() {
    gSession = gWordB = gWordC = 0;
    return 0;
}
void sysSetNetFrameMode(int value) { gNetFrameMode = value; }
int sysGetNetFrameMode() { return gSession ? gNetFrameMode : 0; }

void rtcStampClock() {}
void rtcAccumulatePlayTime() {}
u32 rtcGetPlaySeconds() { return gPlaySeconds; }

void rtcSetPlaySeconds(u32 seconds) { gPlaySeconds = seconds; }
