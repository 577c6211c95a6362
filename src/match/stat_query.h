// The match statistics query of the match runtime services (match_stats.cpp).
#pragma once

#include "console/types.h"

// Count of a player's events of one statistic in a period of the match's event
// log (period 10: the whole match).
u32 statPlayerQuery(u32 team, u32 slot, u32 statistic, u32 period, u32 flags);
