// Least forms of three match statistics queries the post-match records ask:
// a player's main role, the assist of a scoring event and the distance a
// player carried the ball. They answer "none" until the statistics keep them.
#pragma once

#include "console/types.h"

inline constexpr u32 kMssNoEvent = 0xffffffffu;

u8 mssPlayerMainRole(u8 key);              // 0-3, 4 none
u32 mssFindAssist(u32 event);              // the assisting event, kMssNoEvent none
f32 mssPlayerCarryDistance(u8 key);
