// Character set-up locks and handler calls that the camera's event scene uses.
#pragma once

#include "console/types.h"

void chrSetSetupLock(u32 character, int on);
int chrSetupLock(u32 character);
// Runs handler n of the character's handler table; nothing without a table.
void chrCallHandler(u32 character, int n);
