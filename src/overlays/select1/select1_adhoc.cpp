#include "overlays/select1/select1_adhoc.h"

namespace {
int gCount = 0;
}

void s1oAmReceive3C(const u8*) { gCount++; }
void s1oAmReceiveTeamId(const u8*) { gCount++; }
void s1oAmReceive42(const u8*) { gCount++; }
int s1oAmReceivedCount() { return gCount; }
