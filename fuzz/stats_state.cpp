// Fuzz target: the saved statistics state of a match situation as the resume
// reads it: the state block, then the event log block right after it, then
// summaries counted over whatever log was taken.
#include "../tests/match/match_rig.h"

#include "match/match_stats.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    matchrig::boot();
    return matchrig::prepare(1) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const u32 n = u32(size);
    const u8* q = mssLoadState(data, n);
    if (!q) return 0;
    if (q < data || q > data + n) __builtin_trap();
    const u8* end = mssLoadLogBlock(q, u32(data + n - q));
    if (end && (end < q || end > data + n)) __builtin_trap();
    if (end) {
        MatchSummary pair[2];
        mssBuildSummary(&pair[0], 0);
        mssBuildSummary(&pair[1], 1);
        mssRefreshZoneMaps();
    }
    return 0;
}
