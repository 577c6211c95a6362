// Style bits for ranges of character codes.
#pragma once

#include "console/types.h"

void cflgSet(int font, u32 first, u32 last, u32 bits);  // font -1: every font
u32 cflgRangeCount();
