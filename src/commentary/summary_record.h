// The summary rotation's record: the zone shares the presentation keeps at
// the breaks for the summary lines.
#pragma once

#include "console/types.h"

struct SummaryRotation {
    s32 rowCount;
    s32 shareMark[2];   // group 0's shares at the first break
    s32 shares[2];      // group 1's shares at the second break
};
SummaryRotation* cmtSummaryRotation();

void cmtSummaryShares(u32 a, u32 b);
void cmtSummaryShareMark(u32 a, u32 b);
