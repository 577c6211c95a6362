// Entrance and in-match screens (overlay 29, area 9).
#pragma once

#include "console/types.h"

inline constexpr s32 kEnoOverlay = 29;
inline constexpr s32 kEnoArea = 9;

void enoKickoffSetup();
void enoPeriodStart();
void enoStart();
