/*
 * Reads and writes the main menu's own record; a screen number is cut to its low byte.
 */
#include "screens/setup/menu_state.h"

#include "screens/setup/main_menu.h"

s32 mstMenuScreen() { return mstMenuState()->screen; }
void mstSetMenuScreen(s32 screen) { mstMenuState()->screen = u8(screen); }
u8 mstMenuFlagC() { return mstMenuState()->flagC; }
void mstSetMenuFlagC(u8 value) { mstMenuState()->flagC = value; }
