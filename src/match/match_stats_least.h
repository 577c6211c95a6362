// Least forms of two match statistics queries the post-match records ask:
// a player's main role and the assist of a scoring event. They answer "none"
// until the statistics keep them.
#pragma once

#include "console/types.h"

inline constexpr u32 kMssNoEvent = 0xffffffffu;

u8 mssPlayerMainRole(u8 key);              // 0-3, 4 none
u32 mssFindAssist(u32 event);              // the assisting event, kMssNoEvent none
