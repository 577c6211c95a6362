// The standard completion callbacks and the small helpers beside them.
#include "runtime/file_loader.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "runtime/reloc_block.h"

#include <cstring>

namespace {

u32 callerWord0(const FileLoadResult* r) { return rdU32(r->callerData); }

// Stores the block address at the caller's address, when there is one.
void storeAt(u32 where, u32 value) {
    // A zero address means the caller wants no result stored.
    if (!where) return;
    if (!mem::contains(where, 4)) {
        logf("file: result address %08x outside console memory; not stored", where);
        return;
    }
    wrU32(mem::ptr(where), value);
}

// A block that cannot be relocated is damaged: it is dropped and the caller
// gets null.
bool relocate(const FileLoadResult* r) {
    if (!r->data) return false;
    if (fileRelocateBlock(mem::ptr<void>(r->data), r->size)) return true;
    logf("file: block of 0x%08x cannot be relocated; dropped", r->fileId);
    memFree(mem::ptr<void>(r->data));
    return false;
}

}  // namespace

void fileOnTextureSet(const FileLoadResult* r) {
    if (!relocate(r)) {
        // The block is already freed or was never loaded, so the caller must see 0 and not a stale
        // address.
        storeAt(callerWord0(r), 0);
        return;
    }
    txmRegisterLoadedSet(mem::ptr<void>(r->data), r->size);
    storeAt(callerWord0(r), r->data);
}

void fileOnTexture(const FileLoadResult* r) {
    if (!r->data) return;
    auto* loaded = mem::ptr<TexImage>(r->data);
    // Checked against the loaded size before any pixel or colour table is copied from it.
    if (!txmCheckImage(loaded, r->size)) {
        logf("file: texture block 0x%08x is damaged; dropped", r->fileId);
        memFree(loaded);
        return;
    }
    // With a destination image the block is only a source and is freed after both copies; without
    // one the block itself is registered and stays allocated.
    if (u32 dst = callerWord0(r)) {
        txmCopyPixels(mem::ptr<TexImage>(dst), loaded);
        txmCopyClut(mem::ptr<TexImage>(dst), loaded);
        memFree(loaded);
    } else {
        txmRegister(loaded);
    }
}

void fileOnRelocBlock(const FileLoadResult* r) {
    bool ok = relocate(r);
    storeAt(callerWord0(r), ok ? r->data : 0);
}

// Stores the block as loaded, with no relocation; a load without data stores 0.
void fileOnStorePointer(const FileLoadResult* r) { storeAt(callerWord0(r), r->data); }

void* fileOffsetPointer(void* block) {
    if (!block) return nullptr;
    // The word at byte 8 is an offset from the block's start: 0x40 there gives block + 0x40.
    return static_cast<u8*>(block) + rdU32(static_cast<u8*>(block) + 8);
}

void mdiDestroyArray(u32* instances, const u32* countAt) {
    if (!instances || !countAt) return;
    for (u32 i = 0, n = *countAt; i < n; i++) {
        // Zero entries are empty slots.
        if (!instances[i]) continue;
        auto* m = mem::ptr<MdiInstance>(instances[i]);
        // The instance must leave its layer while it still exists, so this comes before
        // mdiDestroy.
        mdiRemoveFromLayer(m);
        mdiDestroy(m);
    }
}

// Returns null when the ids are equal, the source is not found, newId is already taken or the
// allocation fails. The copy is not registered here.
TexImage* txmCloneAs(u32 srcId, u32 newId) {
    if (srcId == newId) return nullptr;
    TexImage* src = txmFind(srcId);
    if (!src || txmFind(newId)) return nullptr;
    // At least a whole TexImage is allocated and copied, even when totalSize is smaller, so the id
    // written below lies inside the block.
    u32 size = src->totalSize < sizeof(TexImage) ? u32(sizeof(TexImage)) : src->totalSize;
    auto* copy = static_cast<TexImage*>(memAllocAligned(memGetCurrentHeap(), 16, size));
    if (!copy) return nullptr;
    std::memcpy(copy, src, size);
    // The copied header still carries the source's id, so it is replaced after the copy.
    copy->id = newId;
    return copy;
}
