/*
 * Keeps the kit models that characters wear in a small set of slots, loading each from a memory
 * pack or from its file. chrKitModelGet finds a matching entry or claims a slot; a pack model is
 * ready on return, while a file model becomes ready in a callback. Both ways expand and relocate
 * the model, then installEntry links its parts, adds the shared body parts and applies the kit
 * design. Slots 0-3 have fixed buffers, slot 4 the special one, and slot 5 a heap block of its
 * own. Packed copies are kept so that chrRestoreKitModelCache can expand the models again.
 */
#include "players/kit_model_cache.h"

#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/model_data.h"
#include "players/character_pools.h"
#include "players/character_record.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

// For each pool, the room for one expanded model and for its packed copy. Slots 0-3 take four of
// the first pair.
constexpr u32 kBufBytes = 84992, kCopyBytes = 30720;
constexpr u32 kSpecialBytes = 68128, kSpecialCopyBytes = 18368;
constexpr u32 kSharedBytes = 67520, kSharedCopyBytes = 19456;
// Indexed by the shared variant, 1 or 2; 0 means no variant.
constexpr u32 kSharedFile[3] = {0, 0x10578, 0x104e0};

// refs holds, by character index, the address of the entry that character uses, or 0. counter is
// the slot freed last and is passed to chrReplacement when a slot must be given up.
struct KitCache {
    KitModelEntry entries[kKitModelSlots];
    KitModelEntry shared;
    u32 refs[27];
    u32 buffers, copies, sharedBuffer, sharedCopy, specialBuffer, specialCopy;
    u32 pack;
    u8 counter;
};

KitCache* cache() {
    static KitCache* c = mem::staticRecord<KitCache>();
    return c;
}

// Id 5 gives file 0x104e6, and ids 151-255 all use the file of id 1. Kind 1 marks the models that
// go into the special buffer. The list at the end covers ids 257-266; a larger kKitModelIds would
// index past it and fail to compile.
constexpr KitModelTableEntry tableEntry(u32 id) {
    if (id <= 150) return {0x104e1 + id, 0};
    if (id <= 255) return {0x104e2, 0};
    if (id == 256) return {0x104df, 0};
    constexpr KitModelTableEntry rest[10] = {{0x101cd, 1}, {0x101cb, 1}, {0x101cc, 1}, {0x101d0, 1}, {0x101c1, 0},
                                             {0x101c7, 0}, {0x101bf, 0}, {0x101e5, 0}, {0x118ad, 1}, {0x103ec, 0}};
    return rest[id - 257];
}
struct Table {
    KitModelTableEntry e[kKitModelIds];
    constexpr Table() : e{} {
        for (u32 i = 0; i < kKitModelIds; ++i) e[i] = tableEntry(i);
    }
};
constexpr Table kTable;

u8* kitBytes(const CharacterRecord* c) { return c->kitBlock ? mem::ptr(c->kitBlock) : nullptr; }

// Bytes 2-11 and 72, 73, 74, 78 of the kit block; zeros without one.
void designOf(const CharacterRecord* c, u8 key[10], u8 bytes[4]) {
    // A character without a kit block gets all zeros, which still counts as a design because d2 is
    // 0 and not above 28.
    std::memset(key, 0, 10);
    std::memset(bytes, 0, 4);
    if (const u8* k = kitBytes(c)) {
        std::memcpy(key, k + 2, 10);
        bytes[0] = k[72], bytes[1] = k[73], bytes[2] = k[74], bytes[3] = k[78];
    }
}

// The kind decides before the slot does. Slot 2 with an ordinary kit gives buffers + 2 * 84992; 0
// means that no pool buffer applies.
u32 slotBuffer(const KitModelEntry* e) {
    KitCache* k = cache();
    if (kTable.e[e->kitModelId].kind == 1) return k->specialBuffer;
    return e->slot < 4 && k->buffers ? k->buffers + e->slot * kBufBytes : 0;
}
u32 slotCapacity(const KitModelEntry* e) { return kTable.e[e->kitModelId].kind == 1 ? kSpecialBytes : kBufBytes; }
u32 slotCopy(const KitModelEntry* e, u32* capacity) {
    KitCache* k = cache();
    if (kTable.e[e->kitModelId].kind == 1) {
        *capacity = kSpecialCopyBytes;
        return k->specialCopy;
    }
    *capacity = kCopyBytes;
    return e->slot < 4 && k->copies ? k->copies + e->slot * kCopyBytes : 0;
}

// The state is left as it was, so a failed load keeps its slot and chrKitModelGet finds it again
// instead of asking for the file on every call.
void markFailed(KitModelEntry* e, const char* why) {
    logf("chr: kit model %u slot %u %s", e->kitModelId, e->slot, why);
    e->failed = 1;
}

// Called from both installEntry and installShared, because the kit and the body parts can arrive
// in either order and the later one makes the link. Ids above 256 use their own six parts. Id 256
// keeps its own parts 4 and 5, and variant 2 supplies just the first two.
void shareInto(KitModelEntry* e) {
    const KitModelEntry& s = cache()->shared;
    if (s.state != 2 || s.kitModelId == 0 || e->kitModelId > 256) return;
    e->parts[2] = s.parts[0];
    e->parts[3] = s.parts[1];
    if (e->kitModelId != 256 && s.kitModelId != 2) {
        e->parts[4] = s.parts[2];
        e->parts[5] = s.parts[3];
    }
}

// Part model i of a relocated block: a model whose offsets lie inside the block, else null.
const ModelData* blockPart(u32 block, u32 size, int i) {
    const u32 at = chrBlockEntry(block, i);
    // Testing at < block first keeps the subtraction from wrapping. The model is then checked
    // against the bytes left from its start to the block's end.
    if (!at || at < block || at - block >= size || !mdlCheckBlock(mem::ptr(at), block + size - at)) return nullptr;
    return mem::ptr<const ModelData>(at);
}

// Expects buffer and size to be set and the block relocated. Parts that fail the check stay null.
void installEntry(KitModelEntry* e) {
    const u32 b = e->buffer;
    for (auto& p : e->parts) p.set(nullptr);
    auto part = [&](int i) { return blockPart(b, e->size, i); };
    if (e->kitModelId < 256) {
        e->parts[1].set(part(0));
    } else if (e->kitModelId == 256) {
        e->parts[1].set(part(0));
        // One model serves as both part 4 and part 5.
        e->parts[4].set(part(1));
        e->parts[5].set(part(1));
    } else {
        for (int i = 0; i < kKitModelSlots; ++i) e->parts[i].set(part(i));
    }
    shareInto(e);
    if (e->kitModelId <= 256) {
        chrKitModelApplyDesign(e);
        // Part 0 becomes an alias of part 1 only after the design is applied. It is null until
        // then, so chrKitModelApplyDesign does not transform the same meshes twice.
        e->parts[0] = e->parts[1];
    }
}

void installShared() {
    KitCache* k = cache();
    KitModelEntry& s = k->shared;
    for (int i = 0; i < kKitModelSlots; ++i) s.parts[i].set(blockPart(s.buffer, s.size, i));
    // Must come before the loop, since shareInto does nothing until the shared entry is in state
    // 2.
    s.state = 2;
    for (KitModelEntry& e : k->entries)
        if (e.state != 0 && e.kitModelId <= 256) shareInto(&e);
}

void sharedCallback(const FileLoadResult* r) {
    chrKitModelSharedDone(mem::ptr<KitModelEntry>(chrCallerWord(r)), mem::ptr(r->data), r->size);
}
void kitCallback(const FileLoadResult* r) {
    chrKitModelRawDone(mem::ptr<KitModelEntry>(chrCallerWord(r)), mem::ptr(r->data), r->size);
}
// Slot 5: the loader has expanded the file; the model moves to the character heap.
void heapKitCallback(const FileLoadResult* r) {
    // The entry's address travels with the request as its caller word. The delivered data is freed
    // on each path once it exists, while a block that fails to relocate stays in e->buffer for
    // chrKitModelFree to release.
    auto* e = mem::ptr<KitModelEntry>(chrCallerWord(r));
    if (!r->data) return markFailed(e, "did not arrive");
    e->buffer = chrHeapBlock(r->size);
    if (!e->buffer) {
        memFree(mem::ptr(r->data));
        return markFailed(e, "has no heap block");
    }
    e->size = r->size;
    std::memcpy(mem::ptr(e->buffer), mem::ptr(r->data), r->size);
    memFree(mem::ptr(r->data));
    if (!chrRelocate(e->buffer, e->size)) return markFailed(e, "is damaged");
    // A PSP thread may use the vector unit only while it has this attribute, so it is switched on
    // around the install and off again afterwards.
    sceKernelChangeCurrentThreadAttr(0, PSP_THREAD_ATTR_VFPU);
    installEntry(e);
    sceKernelChangeCurrentThreadAttr(PSP_THREAD_ATTR_VFPU, 0);
    e->state = 2;
}

void requestShared(u8 variant) {
    KitModelEntry& s = cache()->shared;
    // A variant that is loading, ready or failed is not requested again.
    if (s.state != 0 && s.kitModelId == variant) return;
    // the other variant's request would land in the same buffers
    if (s.state == 1 && s.kitModelId != 0) fileCancel(kSharedFile[s.kitModelId]);
    s.kitModelId = variant;
    s.state = 1;
    s.failed = 0;
    FileLoadOptions o{};
    o.flags = FILE_LOAD_UNCHANGED;
    const u32 self = mem::addrOf(&s);
    if (!fileLoadEx(kSharedFile[variant], sharedCallback, &self, 4, &o)) s.failed = 1;
}

void acquire(CharacterRecord* c) {
    if (c->index >= 27) return;
    // The old reference is dropped before the new entry is asked for.
    chrDropRef<KitModelEntry>(cache()->refs, c, c->index);
    chrTakeRef(cache()->refs, c->index, chrKitModelGet(c));
}

// True means the pack had the model, even if unpacking failed and the entry is marked so; false
// sends the caller on to the file.
bool fromPack(KitModelEntry* e) {
    KitCache* k = cache();
    if (!k->pack) return false;
    const u32 count = mem::ptr<const u32>(k->pack)[0];
    if (e->kitModelId >= count) return false;
    // Word 0 of the pack is the count and the addresses follow, so id 5 is at word 6. A zero
    // address means the pack lacks that model.
    const u32 packed = mem::ptr<const u32>(k->pack)[1 + e->kitModelId];
    if (!packed) return false;
    // the pack's files sit in memory already: their length is what their header says
    const u32 len = chrPackedLength(packed);
    const u32 size = chrPackedSize(packed, len);
    // slot 4 takes the special kit buffer, as its loads do
    const bool pool = e->slot < 5;
    // Slot 5 gets a heap block of exactly the expanded size, and the capacity passed below is that
    // same size.
    const u32 buf = pool ? slotBuffer(e) : chrHeapBlock(size);
    e->buffer = buf;
    e->size = size;
    if (!size || !chrExpandRelocate(packed, len, buf, pool ? slotCapacity(e) : size)) {
        markFailed(e, "does not unpack from the pack");
        return true;
    }
    installEntry(e);
    // No packed copy is what tells chrRestoreKitModelCache to fill this entry from the pack again.
    e->packedCopy = e->packedLength = 0;
    e->state = 2;
    return true;
}

}  // namespace

const KitModelTableEntry* chrKitModelTable(u32 id) { return id < kKitModelIds ? &kTable.e[id] : nullptr; }

void chrKitModelSharedDone(KitModelEntry* s, const void* raw, u32 size) {
    KitCache* k = cache();
    if (!raw) return markFailed(s, "shared body parts did not arrive");
    // The packed bytes are copied into the pool before the delivered block is freed, and that copy
    // remains for later rebuilds.
    const u32 len = chrCopyPacked(k->sharedCopy, kSharedCopyBytes, raw, size);
    memFree(const_cast<void*>(raw));
    if (!len) return markFailed(s, "shared body parts do not fit their pool");
    s->packedCopy = k->sharedCopy;
    s->packedLength = len;
    s->buffer = k->sharedBuffer;
    s->size = chrExpandRelocate(s->packedCopy, len, s->buffer, kSharedBytes);
    if (!s->size) return markFailed(s, "shared body parts do not unpack into their pool");
    installShared();
    logf("chr: kit body parts variant %u file 0x%05x ready", s->kitModelId, kSharedFile[s->kitModelId]);
}

// Used for slots 0-4. It stores the packed copy first, then expands from that copy into the slot's
// buffer. A size of 0 stands for a failed expansion.
void chrKitModelRawDone(KitModelEntry* e, const void* raw, u32 size) {
    if (!raw) return markFailed(e, "did not arrive");
    u32 capacity = 0;
    const u32 copy = slotCopy(e, &capacity);
    const u32 len = chrCopyPacked(copy, capacity, raw, size);
    memFree(const_cast<void*>(raw));
    if (!len) return markFailed(e, "does not fit its copy pool");
    e->packedCopy = copy;
    e->packedLength = len;
    sceKernelChangeCurrentThreadAttr(0, PSP_THREAD_ATTR_VFPU);
    e->buffer = slotBuffer(e);
    e->size = chrExpandRelocate(copy, len, e->buffer, slotCapacity(e));
    if (e->size) installEntry(e);
    sceKernelChangeCurrentThreadAttr(PSP_THREAD_ATTR_VFPU, 0);
    // Tested after the thread attribute is restored, so the failure path does not leave it
    // switched on.
    if (!e->size) return markFailed(e, "does not unpack into its pool");
    e->state = 2;
    logf("chr: kit model %u slot %u file 0x%05x ready", e->kitModelId, e->slot, kTable.e[e->kitModelId].fileId);
}

KitModelEntry* chrKitModelGet(CharacterRecord* c) {
    KitCache* k = cache();
    const u32 id = c->kitModelId;
    if (id >= kKitModelIds) return nullptr;
    // Ordinary kits need shared variant 1 and id 256 needs variant 2; higher ids request none.
    if (id < 256) requestShared(1);
    else if (id == 256) requestShared(2);
    // Kinds 0 and 1 must match on the design bytes too. Other characters accept an entry with the
    // right id whatever its design.
    const bool player = c->kind == 0 || c->kind == 1;
    int first = 0, end = 4, searchEnd = 4;
    // The search starts at slot 0 in each case, so a character with index 23 or more can share a
    // model held in slots 0-4. New models for those characters go only into slot 5, and kind 1
    // models for the rest only into slot 4.
    if (c->index >= 23) first = 5, end = 6, searchEnd = 6;
    else if (kTable.e[id].kind == 1) first = 4, end = 5, searchEnd = 5;
    u8 key[10], bytes[4];
    designOf(c, key, bytes);
    for (int i = 0; i < searchEnd; ++i) {
        KitModelEntry& e = k->entries[i];
        if (e.state == 0 || e.kitModelId != id) continue;
        if (!player || (!std::memcmp(e.designKey, key, 10) && !std::memcmp(e.designBytes, bytes, 4))) return &e;
    }
    KitModelEntry* take = nullptr;
    for (int i = first; i < end && !take; ++i)
        if (k->entries[i].state == 0) take = &k->entries[i];
    if (!take) {
        // Reached when no slot in the range is free. The entry chosen is freed first, which
        // cancels its load if it is still pending.
        take = chrReplacement(k->entries, first, end, &k->counter, 2);
        if (!take) {
            logf("chr: kit model %u has no free slot", id);
            return nullptr;
        }
        chrKitModelFree(take);
    }
    KitModelEntry* e = take;
    const u8 slot = u8(e - k->entries);
    // Slots 0-4 keep their pool buffer address across the clear. Slot 5 does not, as its block
    // belongs to the model that was there.
    const u32 keepBuffer = slot == 5 ? 0 : e->buffer;
    std::memset(e, 0, sizeof *e);
    e->buffer = keepBuffer;
    if (player) {
        std::memcpy(e->designKey, key, 10);
        std::memcpy(e->designBytes, bytes, 4);
    }
    e->kitModelId = u16(id);
    e->state = 1;
    // Id, state and slot must be in place before the model is fetched, because slotBuffer,
    // slotCopy and the callbacks work from them.
    e->slot = slot;
    if (fromPack(e)) return e;
    // A load that cannot be queued still returns the entry, marked as failed.
    if (!chrLoadEntryFile(kTable.e[id].fileId, mem::addrOf(e), slot < 5, kitCallback, heapKitCallback))
        markFailed(e, "was not queued");
    return e;
}

// Can claim a slot and start a load just as chrKitModelGet does, and takes no reference.
KitModelEntry* chrKitModelLookup(CharacterRecord* c) { return chrKitModelGet(c); }

void chrKitModelAcquireAll() {
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get())
        if (c->modelState != 0) acquire(c);
}

void chrKitModelAcquire(CharacterRecord* c) {
    if (c) acquire(c);
}

// With freeUnused 0 an entry without users stays in its slot, where a later chrKitModelGet can
// find it without loading.
void chrKitModelRelease(CharacterRecord* c, int freeUnused) {
    KitModelEntry* e = c ? chrDropRef<KitModelEntry>(cache()->refs, c, c->index) : nullptr;
    if (e && e->users == 0 && freeUnused) chrKitModelFree(e);
}

void chrKitModelFree(KitModelEntry* e) {
    KitCache* k = cache();
    if (e->state == 1) {
        // A load left running could deliver into the slot after it went to another kit. References
        // to the unfinished entry are cleared for the same reason.
        fileCancel(kTable.e[e->kitModelId].fileId);
        for (u32& r : k->refs)
            if (r == mem::addrOf(e)) r = 0;
    }
    // Only slot 5 owns its memory; the other slots return to their pool buffers.
    if (e->slot == 5 && e->buffer) {
        memFree(mem::ptr(e->buffer));
        e->buffer = 0;
    }
    e->state = 0;
    e->failed = 0;
    e->users = 0;
    k->counter = e->slot;
}

void chrKitModelReset() {
    KitCache* k = cache();
    // Cleared before the entries are freed, so no character keeps a pointer to a freed slot.
    std::memset(k->refs, 0, sizeof k->refs);
    for (KitModelEntry& e : k->entries) chrKitModelFree(&e);
    KitModelEntry& s = k->shared;
    if (s.state == 1 && s.kitModelId) fileCancel(kSharedFile[s.kitModelId]);
    // Only a pending shared load is given up. Body parts that are ready stay and can serve the
    // next kits without a new request.
    if (s.state == 1) s.kitModelId = 0, s.state = 0;
    s.users = 0;
}

// Each pool is allocated only while its buffer address is 0, so calling this again does not
// allocate a second set.
void chrKitModelAllocBuffers() {
    KitCache* k = cache();
    if (!k->buffers) {
        k->buffers = chrPoolAlloc(CHR_POOL_VRAM, 4 * kBufBytes, "kit model buffers");
        k->copies = chrPoolAlloc(CHR_POOL_TOP, 4 * kCopyBytes, "kit model copies");
    }
    if (!k->sharedBuffer) {
        k->sharedBuffer = chrPoolAlloc(CHR_POOL_VRAM, kSharedBytes, "shared body parts");
        k->sharedCopy = chrPoolAlloc(CHR_POOL_TOP, kSharedCopyBytes, "shared body parts copy");
    }
    if (!k->specialBuffer) {
        k->specialBuffer = chrPoolAlloc(CHR_POOL_BOTTOM, kSpecialBytes, "special kit buffer");
        k->specialCopy = chrPoolAlloc(CHR_POOL_TOP, kSpecialCopyBytes, "special kit copy");
    }
}

// Expands the ready models again into their buffers. Slot 5 is left out because its model lives in
// the heap, and entries still loading are skipped.
void chrRestoreKitModelCache() {
    KitCache* k = cache();
    for (int i = 0; i < 5; ++i) {
        KitModelEntry& e = k->entries[i];
        if (e.state != 2) continue;
        if (!e.packedCopy) {
            // filled from the pack, which keeps the packed file
            fromPack(&e);
            continue;
        }
        e.buffer = slotBuffer(&e);
        e.size = chrExpandRelocate(e.packedCopy, e.packedLength, e.buffer, slotCapacity(&e));
        // The fresh expansion has its texture coordinates back as in the file, so the install has
        // to link the parts and apply the design anew.
        if (e.size) installEntry(&e);
        else markFailed(&e, "does not rebuild");
    }
    KitModelEntry& s = k->shared;
    // The shared parts come last; installShared then links them into the entries rebuilt above.
    if (s.state == 2 && s.packedCopy) {
        s.size = chrExpandRelocate(s.packedCopy, s.packedLength, s.buffer, kSharedBytes);
        if (s.size) installShared();
    }
}

KitModelEntry* chrKitModelEntry(int slot) {
    return slot >= 0 && slot < kKitModelSlots ? &cache()->entries[slot] : nullptr;
}
KitModelEntry* chrKitModelShared() { return &cache()->shared; }
// Null for an index out of range as well as for a character without a reference.
KitModelEntry* chrKitModelRef(u32 index) {
    return index < 27 && cache()->refs[index] ? mem::ptr<KitModelEntry>(cache()->refs[index]) : nullptr;
}
u8 chrKitModelCounter() { return cache()->counter; }
// Affects later fetches and rebuilds; models already installed are not touched.
void chrKitModelSetPack(u32 pack) { cache()->pack = pack; }
