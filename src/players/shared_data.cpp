#include "players/shared_data.h"

#include "console/log.h"
#include "gfx3d/volatile_memory.h"
#include "players/character_rebuild.h"
#include "players/character_resource.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"
#include "runtime/reloc_block.h"

#include <cstring>

namespace {

constexpr u32 kEnd = 0xFFFFFFFFu;
SharedFileEntry gListA[] = {{0x104d9, 0, 0, 0}, {kEnd, 0, 0, 0}};
u32 gDefaultAnims[kChrDefaultAnimations];
u8 gFailed = 0;
s32 gCharHeap = 1;

u8* ptrOf(u32 a) { return reinterpret_cast<u8*>(static_cast<std::uintptr_t>(a)); }
u32 addrOf(const void* p) { return u32(reinterpret_cast<std::uintptr_t>(p)); }

// Expands the entry's packed copy into its data block and fills the table.
void installEntry(SharedFileEntry* e, u32* table, u32 tableSize) {
    const auto* h = reinterpret_cast<const PackedHeader*>(ptrOf(e->packedCopy));
    const u32 packedLen = h->storedSize + kPackedHeaderSize;
    const u32 out = packOutputSize(h);
    if (!e->data) e->data = addrOf(gfxVolatileAllocBottom(out));
    if (!e->data || packExpandInto(h, packedLen, ptrOf(e->data), out) != s64(out) ||
        !fileRelocateBlock(ptrOf(e->data), out)) {
        logf("chr: shared file 0x%05x failed", e->fileId);
        gFailed = 1;
        return;
    }
    u32 sum = 0;
    for (u32 i = 0; i < out; ++i) sum = sum * 31 + ptrOf(e->data)[i];
    logf("chr: shared file 0x%05x installed, %u bytes, sum %08x", e->fileId, out, sum);
    const auto* block = reinterpret_cast<const RelocBlock*>(ptrOf(e->data));
    const u32* entries = reinterpret_cast<const u32*>(ptrOf(block->tableOffset));
    for (s32 i = 0; i < block->count; ++i)
        if (e->parameter + u32(i) < tableSize) table[e->parameter + i] = entries[i];
}

constexpr u32 kListACount = sizeof gListA / sizeof gListA[0] - 1;

// caller data: the entry's number in its list (the lists are not in console memory)
void rawDoneA(const FileLoadResult* r) {
    u32 e;
    std::memcpy(&e, r->callerData, 4);
    if (e < kListACount) chrSharedRawDone(&gListA[e], ptrOf(r->data), r->size);
    else if (r->data) memFree(ptrOf(r->data));
}

void rawLoad(SharedFileEntry* list, FileLoadCallback done) {
    FileLoadOptions o{};
    o.flags = FILE_LOAD_UNCHANGED;
    for (SharedFileEntry* e = list; e->fileId != kEnd; ++e) {
        const u32 self = u32(e - list);
        if (!fileLoadEx(e->fileId, done, &self, 4, &o)) gFailed = 1;
    }
}

}  // namespace

void chrSharedRawDone(SharedFileEntry* e, const void* raw, u32 size) {
    const auto* h = static_cast<const PackedHeader*>(raw);
    if (!raw || !packCheck(h, size)) {
        gFailed = 1;
        if (raw) memFree(const_cast<void*>(raw));
        return;
    }
    const u32 packedLen = h->storedSize + kPackedHeaderSize;
    // a later load reuses the copy; one that no longer fits it is refused
    if (e->packedCopy) {
        const auto* old = reinterpret_cast<const PackedHeader*>(ptrOf(e->packedCopy));
        if (old->storedSize < h->storedSize || packOutputSize(old) < packOutputSize(h)) {
            gFailed = 1;
            memFree(const_cast<void*>(raw));
            return;
        }
    } else {
        e->packedCopy = addrOf(gfxVolatileAllocTop(packedLen));
    }
    if (!e->packedCopy) {
        gFailed = 1;
        memFree(const_cast<void*>(raw));
        return;
    }
    std::memcpy(ptrOf(e->packedCopy), raw, packedLen);
    memFree(const_cast<void*>(raw));
    installEntry(e, gDefaultAnims, kChrDefaultAnimations);
}

void chrLoadSharedData() {
    chrSetCharHeap(1);
    rawLoad(gListA, rawDoneA);
    chrLoadResource(0);
}

void chrRestoreTextureLists() {
    for (SharedFileEntry* e = gListA; e->fileId != kEnd; ++e)
        if (e->packedCopy) installEntry(e, gDefaultAnims, kChrDefaultAnimations);
}

void chrResetSharedData() {
    for (SharedFileEntry* e = gListA; e->fileId != kEnd; ++e) e->data = e->packedCopy = 0;
    for (u32& a : gDefaultAnims) a = 0;
    gFailed = 0;
    gCharHeap = 1;
}
const SharedFileEntry* chrSharedListA() { return gListA; }
const void* chrDefaultAnimation(u32 i) { return i < kChrDefaultAnimations ? ptrOf(gDefaultAnims[i]) : nullptr; }
int chrSharedDataFailed() { return gFailed; }
void chrSetCharHeap(s32 heap) { gCharHeap = heap; }
s32 chrCharHeap() { return gCharHeap; }
