// The series bytes of a shoot-out that the engine does not keep yet, and its
// readiness test.
#pragma once

#include "console/types.h"

struct GmoShootoutBytes {
    u8 keeperZone;   // 0-5
    u8 aimCode;      // 0x10 ... 0xc0, 0 none
    u8 kickFlag;
    u8 kicker;       // actor number
};
GmoShootoutBytes* gmoShootoutBytes();
// Non-zero while the series is not ready for its lines.
int gmoShootoutWaitCond();
