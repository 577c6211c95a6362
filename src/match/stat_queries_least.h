// Statistics questions the commentary asks that the statistics module does
// not answer yet: least forms with neutral answers.
#pragma once

#include "console/types.h"

struct StatQueryKey;

struct StatSidePairs {
    u8 count;
    u8 pairs[11][2];   // two player indexes, 5 bits each
};
using StatEventFilter = int (*)(u32 eventIndex);

int mssCollectSidePairs(StatSidePairs* out, u32 count, u32 side);
s32 mssCountFilteredA(u32 fromMinute, u32 toMinute, u32 team, StatEventFilter filter);
s32 mssCountFilteredB(u32 fromMinute, u32 toMinute, u32 team, StatEventFilter filter);
u8 mssGetCurrentPlayerKey();
void mssGetZoneValues(s32 out[48], u32 side);
f32 mssQueryTotal(const StatQueryKey* key);
