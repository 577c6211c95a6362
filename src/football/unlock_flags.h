// The user's unlock flags by number.
#pragma once

#include "console/types.h"

int unlIsUnlocked(u32 flag);   // 1 when the flag is set
