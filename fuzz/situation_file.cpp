// Fuzz target: the stored match data of a situation request as its load
// callback takes it: a 32-byte header, the statistics state, the event log
// block and the step counter.
#include "../tests/match/match_rig.h"

#include "football/match_situation.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    matchrig::boot();
    return matchrig::prepare(1) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    msitApplySituation(data, u32(size));
    return 0;
}
