// The main menu's current screen and its third flag byte, as other
// subsystems read them.
#pragma once

#include "console/types.h"

s32 mstMenuScreen();
void mstSetMenuScreen(s32 screen);
u8 mstMenuFlagC();
void mstSetMenuFlagC(u8 value);
