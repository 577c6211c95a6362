// The rules module's mode word, cleared as the main menu is entered.
#pragma once

#include "console/types.h"

void mrlSetModeWord(u32 value);
u32 mrlModeWord();
