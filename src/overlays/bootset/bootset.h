// Boot-settings overlay (overlay 31, area 9).
#pragma once

#include "console/types.h"

inline constexpr s32 kBsoOverlay = 31;
inline constexpr s32 kBsoArea = 9;

// 1 once the boot settings have been applied, else 0.
int bsoRun();
