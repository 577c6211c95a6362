#include "commentary/summary_record.h"

#include "commentary/time_marks.h"

namespace {
SummaryRotation R{26, {0, 0}, {0, 0}};
}

SummaryRotation* cmtSummaryRotation() { return &R; }

void cmtSummaryShares(u32 a, u32 b) {
    R.shares[0] = s32(a);
    R.shares[1] = s32(b);
}

void cmtSummaryShareMark(u32 a, u32 b) {
    R.shareMark[0] = s32(a);
    R.shareMark[1] = s32(b);
}

// The full reset starts the rotation over; the soft one keeps the shares.
void cmtSummaryReset(int how) {
    cmtTimeMarkUnblock();
    if (how != 1) return;
    R.rowCount = 26;
    R.shareMark[0] = R.shareMark[1] = 0;
}
