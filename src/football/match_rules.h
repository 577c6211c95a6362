// The match rules record.
#pragma once

#include "console/types.h"

void mrlSetWord340(u32 value);
u32 mrlGetWord340();
