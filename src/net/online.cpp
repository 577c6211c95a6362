#include "net/online.h"

void onlFrame() {}
namespace {
u8 gOnline = 0;
}

u8 onlIsOnline() { return gOnline; }
void onlSetOnline(u8 on) { gOnline = on ? 1 : 0; }
void adhEntry() {}
