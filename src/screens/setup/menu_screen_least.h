// Least form of the main menu's current screen number, as the network set-up
// reads it. The main menu mode replaces it.
#pragma once

#include "console/types.h"

u8 mstMenuScreen();
void mstSetMenuScreen(u8 screen);
