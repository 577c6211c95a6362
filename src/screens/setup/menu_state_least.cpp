#include "screens/setup/menu_state.h"

// Least form until the main menu keeps its screens: screen 0, flag 0.
namespace {
s32 gScreen = 0;
u8 gFlagC = 0;
}  // namespace

s32 mstMenuScreen() { return gScreen; }
void mstSetMenuScreen(s32 screen) { gScreen = screen; }
u8 mstMenuFlagC() { return gFlagC; }
void mstSetMenuFlagC(u8 value) { gFlagC = value; }
