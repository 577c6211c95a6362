// The in-match overlay's options entries, polled by the options menu of a
// paused match until they report non-zero.
#pragma once

#include "console/types.h"

int a9oOptionsEntry1(s32 a, s32 b, s32 c, s32 d);
int a9oOptionsEntry2(s32 a, s32 b, s32 c, s32 d);
int a9oOptionsEntry3(s32 a, s32 b, s32 c, s32 d);
