// One colour slot of a team's kit, as the kit choice and the menus read it.
#pragma once

#include "console/types.h"

// 1 and out = (red, green, blue, 255) when slot 0-5 of the kit (0-3) applies
// to its design, searched from design list 0-2; 0 and out untouched otherwise.
int aprGetKitColour(u8* out, u16 team, int kit, int slot, int designList);
