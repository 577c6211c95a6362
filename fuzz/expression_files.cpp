// Fuzz target: an expression file as the loader hands it over (packed), then
// the expression step of a character driven by a motion header. Byte 0 picks
// the file (0-3) and the character's kind; bytes 1-28 are the motion header;
// the rest is the file.
#include "console/kernel.h"
#include "gfx3d/curve_player.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "matchview/motion.h"
#include "players/character_record.h"
#include "players/extra_pose.h"
#include "players/shared_data.h"
#include "support/fuzz_console.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr u32 kHeapBase = 0x09000000, kHeapEnd = 0x09800000, kListDEnd = 0x09C00000, kMax = 1u << 20, kHeader = 29;

CharacterRecord* gChar = nullptr;

void boot() {
    fuzz::bootHeap(kHeapBase, kHeapEnd);
    memCreateHeap(13, kHeapEnd, kListDEnd);   // the expression files' packed copies
    kernel::boot();
    txmInit();
    gfxVolatileAcquire();
    crvResetPool();
    chrResetList();
    gChar = chrCreate(5);
    ModelInstance* in = mdiCreate(0, 6, 3, 0, 0);
    const int channels[3] = {6, 9, 9};
    for (int s = 0; s < 3; ++s) in->morphs.get()[s].curves.set(crvAlloc(channels[s]));
    mdiDestroy(gChar->instance.get());
    gChar->instance.set(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader + 8 || size > kMax) return 0;
    static bool booted = (boot(), true);
    (void)booted;
    // each input starts from empty lists and a fresh volatile block
    for (const SharedFileEntry* e = chrSharedList(CHR_LIST_D); e->fileId != 0xFFFFFFFFu; ++e)
        if (e->packedCopy) memFree(mem::ptr(e->packedCopy));
    chrResetSharedData();
    gfxVolatileReset();
    gfxVolatileAcquire();
    void* raw = memAlloc(1, u32(size - kHeader));
    if (!raw) return 0;
    std::memcpy(raw, data + kHeader, size - kHeader);
    auto* list = const_cast<SharedFileEntry*>(chrSharedList(CHR_LIST_D));
    chrSharedRawDone(&list[data[0] & 3], raw, u32(size - kHeader));
    alignas(4) static u8 header[28];
    std::memcpy(header, data + 1, sizeof header);
    // a motion's own group would lie in the motion: the header holds none
    header[22] = header[23] = 0;
    gChar->kind = data[0] >> 4 & 1;
    gChar->expressionState = data[0] >> 2 & 7;
    gChar->expressionFace = header[16];
    gChar->handPose = header[17];
    for (int frame = 0; frame < 8; ++frame)
        chrCounterStateStep(gChar, reinterpret_cast<const MotionHeader*>(header), frame * 7, frame & 1);
    return 0;
}
