/*
 * Answers both queries with a fixed "none", whatever argument is passed.
 */
#include "match/match_stats_least.h"

u8 mssPlayerMainRole(u8) { return 4; }
u32 mssFindAssist(u32) { return kMssNoEvent; }
