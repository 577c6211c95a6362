// The match engine's sample looks of the 23 actors: a 44-byte appearance block
// (kit model id, then the appearance parameters) and 42 appearance options,
// until the players' own data unpack into the characters.
#pragma once
#include "console/types.h"

void gmoSampleAppearance(u32 actor, u8 block[44], u8 options[42]);
