// The event index at which a player entered play; a least form until the
// match statistics give it.
#pragma once

#include "console/types.h"

s32 mssPlayerStartIndex(u8 key);   // -1 none
