// Fuzz target: the characters' data files as their caches take them. Byte 0
// picks the file kind (kit model, shared body parts, body file, skin part
// picture, player model, a lookup table) and byte 1 its id or slot; the rest
// is the file as the loader hands it over (packed, or expanded for the
// tables). Each completion checks it against its pool part and installs it.
#include "console/kernel.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "players/body_cache.h"
#include "players/character_pools.h"
#include "players/character_record.h"
#include "players/kit_model_cache.h"
#include "players/model_data_cache.h"
#include "players/shared_data.h"
#include "support/fuzz_console.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr u32 kHeapBase = 0x09000000, kHeapEnd = 0x09C00000, kMax = 1u << 20;

void boot() {
    fuzz::bootHeap(kHeapBase, kHeapEnd);
    kernel::boot();
    txmInit();
    gfxVolatileAcquire();
    gfxVramSetPool(mem::ptr<void>(mem::kEdramBase + 0x80000), 0x180000);
    chrAllocCacheBuffers();
}

void* copyOf(const uint8_t* data, size_t size) {
    void* p = memAlloc(1, u32(size));
    if (p) std::memcpy(p, data, size);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > kMax) return 0;
    static bool booted = (boot(), true);
    (void)booted;
    const u8 kind = data[0] % 6, which = data[1];
    data += 2;
    size -= 2;
    void* raw = copyOf(data, size);
    if (!raw) return 0;
    const u32 n = u32(size);
    switch (kind) {
    case 0: {
        KitModelEntry* e = chrKitModelEntry(which % 5);
        e->kitModelId = u16(which % 4 == 3 ? 257 : which);
        e->slot = u8(which % 5 == 4 ? 4 : which % 4);
        chrKitModelRawDone(e, raw, n);
        e->state = 0;
        break;
    }
    case 1:
        chrKitModelShared()->kitModelId = u16(1 + which % 2);
        chrKitModelSharedDone(chrKitModelShared(), raw, n);
        break;
    case 2: {
        BodyEntry* e = chrBodyEntry(which % 23);
        e->slot = u8(which % 23);
        chrBodyFileDone(e, raw, n, true);
        e->state = 0;
        break;
    }
    case 3: {
        // a part picture for slot 0's part `which`
        BodyPartRequest* r = const_cast<BodyPartRequest*>(chrBodyRequests());
        BodyEntry* e = chrBodyEntry(0);
        e->slot = 0;
        e->partsDone = 0;
        r->waiters = 1;
        chrBodyPartDone(r, raw, n, true);
        e->state = 0;
        break;
    }
    case 4: {
        PlayerModelEntry* e = chrModelDataEntry(which % 23);
        e->slot = u8(which % 23);
        e->variant = u8(which % 4);
        chrModelDataRawDone(e, raw, n, true);
        e->state = 0;
        break;
    }
    case 5: {
        SharedFileEntry* c = const_cast<SharedFileEntry*>(chrSharedList(CHR_LIST_C)) + which % 5;
        chrSharedTableDone(c, mem::addrOf(raw), n);
        break;
    }
    }
    return 0;
}
