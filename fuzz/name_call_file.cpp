// Fuzz target: a name-call file, checked, read for every index in both
// columns, and filled into the match players from a copy in console memory.
#include "commentary/context.h"
#include "console/memory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    mem::init();
    const u32 n = u32(size);
    volatile u32 acc = 0;
    if (cmtNameCallBlockValid(data, n)) {
        for (u32 lang : {0u, 5u})
            for (u32 i = 0; i < kNameCallIndexCount; ++i) {
                s32 r[4];
                cmtNameCallRecord(data, n, lang, i, r);
                acc = acc + u32(r[0]) + u32(r[3]);
            }
    }
    static u8* copy = nullptr;
    if (!copy) copy = static_cast<u8*>(mem::staticAlloc(1u << 18));
    std::memcpy(copy, data, n);
    cmtNameCallFill(copy, n);
    return 0;
}
