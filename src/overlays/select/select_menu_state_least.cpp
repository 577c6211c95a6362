#include "overlays/select/select_menu_state.h"

// Least form until the menu's network rows come: state -1, variant 0.
namespace {
s32 gState = -1, gVariant = 0;
}  // namespace

s32 sloMenuState() { return gState; }
s32 sloMenuVariant() { return gVariant; }
void sloSetMenuState(s32 state, s32 variant) {
    gState = state;
    gVariant = variant;
}
