// Match squad management: formation slots and position categories.
#pragma once

#include "console/types.h"

// The side's formation slot codes of line-up slots 0..17.
void sqaReadFormationSlots(int side, u8* out18);
u8 pabPositionCategory(u8 slotCode);
