// The library's waits: each ends at its event or, failing that, at its limit,
// and says which in the log.
#pragma once

#include "console/types.h"

inline constexpr u32 kNloWaitLimitMs = 60000;
inline constexpr u32 kNloWaitLimitCode = 8;

struct NloWait {
    u32 sinceMs;
    u8 on;   // 1 while it waits
    u8 pad[3];
};

enum NloWaitEnd { kNloWaiting = 0, kNloWaitDone = 1, kNloWaitLimit = 2 };

// One poll: the first starts the wait. `done` ends it (logged "net: WHAT after
// N ms"); short of that, the limit ends it (logged with code 8).
int nloWaitStep(NloWait* w, const char* what, bool done, u32 nowMs);
u32 nloNowMs();
