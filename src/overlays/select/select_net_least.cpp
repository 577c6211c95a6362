#include "overlays/select/select_net_least.h"

namespace {
u8 gState = 0, gVariant = 0;
}

u8 sloMenuState() { return gState; }
u8 sloVariant() { return gVariant; }
void sloSetMenuState(u8 state, u8 variant) {
    gState = state;
    gVariant = variant;
}
u32 sloHeaderTitle() { return 0; }
