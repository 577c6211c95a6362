/*
 * Gives neutral answers, an emptied pair list or zero, to four queries, while the zone and total
 * queries are passed on to mssGetZoneInfluence and mssQueryValue.
 */
#include "match/stat_queries_least.h"

#include "match/match_stats.h"

int mssCollectSidePairs(StatSidePairs* out, u32, u32) {
    if (out) out->count = 0;
    return 0;
}
s32 mssCountFilteredA(u32, u32, u32, StatEventFilter) { return 0; }
s32 mssCountFilteredB(u32, u32, u32, StatEventFilter) { return 0; }
u8 mssGetCurrentPlayerKey() { return 0; }
// The accumulated zone values are the influence maps.
void mssGetZoneValues(s32 out[48], u32 side) { mssGetZoneInfluence(out, side); }
f32 mssQueryTotal(const StatQueryKey* key) { return mssQueryValue(key, 0, 0); }
