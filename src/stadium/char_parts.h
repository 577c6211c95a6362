// Which model parts of a presentation character's part slot are shown.
#pragma once

#include "console/types.h"

// Part `part` of part slot `slot` of the listed character of that index.
int stsCharPartShown(u32 character, u32 slot, u32 part);
