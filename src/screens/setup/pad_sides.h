// The match set-up's pad side table: one signed byte per pad, negative the
// left team (side 0), positive the right team (side 1), 0 not taking part.
#pragma once

#include "console/types.h"

inline constexpr u32 kPadSideCount = 8;

s8* mstPadSideTable();   // in console memory
void mstPadSidesClear();
// A match from the menu: the one user on pad 0 plays side 0.
void mstPadSidesSingleUser();
