// The library's waits: each ends at its event or, failing that, at its limit,
// and says which in the log.
#pragma once

#include "console/types.h"

inline constexpr u32 kNloWaitLimitMs = 60000;
inline constexpr u32 kNloWaitLimitCode = 8;

struct NloWait {
    u32 sinceMs, lastMs;
    u8 on;   // 1 while it waits
    u8 pad[3];
};
// A wait not polled for this long was left by its caller: the next poll
// starts a new one.
inline constexpr u32 kNloWaitStaleMs = 1000;

enum NloWaitEnd { kNloWaiting = 0, kNloWaitDone = 1, kNloWaitLimit = 2 };

// True when the next poll starts a new wait.
bool nloWaitFresh(const NloWait* w, u32 nowMs);
// One poll: the first starts the wait. `done` ends it (logged "net: WHAT after
// N ms"); short of that, the limit ends it (logged with code 8).
int nloWaitStep(NloWait* w, const char* what, bool done, u32 nowMs);
u32 nloNowMs();
