// Fuzz target: the body shape data as the tables file 0x118ab brings it
// (expanded, member 0 the shape, member 1 the light table). Bytes 0-43 are a
// character's look; the rest is the file. The look is applied and the body
// shaped through whatever tables the file holds.
#include "console/kernel.h"
#include "gfx3d/texture_manager.h"
#include "players/body_shape.h"
#include "players/character_record.h"
#include "players/shared_data.h"
#include "support/fuzz_console.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr u32 kHeapBase = 0x09000000, kHeapEnd = 0x09C00000, kMax = 1u << 20, kLook = 44;

void boot() {
    fuzz::bootHeap(kHeapBase, kHeapEnd);
    kernel::boot();
    txmInit();
    chrResetList();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kLook + 8 || size > kMax) return 0;
    static bool booted = (boot(), true);
    (void)booted;
    void* file = memAlloc(1, u32(size - kLook));
    if (!file) return 0;
    std::memcpy(file, data + kLook, size - kLook);
    chrSharedTableDone(const_cast<SharedFileEntry*>(chrSharedList(CHR_LIST_C)), mem::addrOf(file), u32(size - kLook));
    static CharacterRecord* c = chrCreate(3);
    if (!c) return 0;
    chrSetAppearance(c, data);
    std::memcpy(c->detailBytes, data + 30, sizeof c->detailBytes);
    chrUpdateBodyShape(c);
    (void)chrBodyMinWeight(f32(data[11]));
    (void)chrBodyMaxWeight(f32(data[12]) * 3);
    return 0;
}
