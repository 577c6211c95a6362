#include "players/prefetch_list.h"

// The expressions and their prefetch list are not built yet: nothing is read
// ahead, so the caches always load their files themselves.
void chrPrefetchFile(u32) {}
u32 chrPrefetchedData(u32) { return 0; }
void chrPrefetchFreeAll() {}
void chrPrefetchCancelAll() {}
