// Least form of the multi-console session data's two flag bytes; the session
// work replaces it.
#pragma once

#include "console/types.h"

const u8* sessDataFlags();   // two consecutive flag bytes, 0 without a session
void sessSetDataFlags(u8 first, u8 second);
