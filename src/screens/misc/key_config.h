// Game functions and the buttons a controller configuration assigns to them.
#pragma once

#include "console/types.h"

// The button number (0..15) of a game function (8..19), or -1 for another function.
int keyFunctionButton(const u8* record, int function);
