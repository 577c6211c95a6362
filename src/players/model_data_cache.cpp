/*
 * Keeps player models ready for drawing, shared between characters that need the same file bent
 * for the same body variant. A lookup returns a matching entry, or claims a slot and fills it from
 * a ready twin, prefetched data or a queued file. Each of the last two ends in the same install
 * step, which checks the block, copies the model, builds its textures and bends it. Pool entries
 * also keep their packed file, from which they can be rebuilt without loading. References are
 * counted per character index, and an entry without users stays cached until it is freed or
 * replaced.
 */
#include "players/model_data_cache.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_draw.h"
#include "gfx3d/texture_manager.h"
#include "players/body_cache.h"
#include "players/character_pools.h"
#include "players/character_record.h"
#include "players/prefetch_list.h"
#include "players/shared_data.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <cstring>

namespace {

// A large block holds 128 x 128 = 16384 one-byte pixels and 64 bytes more; a small one holds 64 x
// 64 = 4096 and 1088 more, its palette included.
constexpr u32 kModelBytes = 11392, kLargeBytes = 16448, kSmallBytes = 5184, kPackedBytes = 23552;
constexpr int kPoolSlots = 23;
// The option byte that asks for the alternative player model.
constexpr int kAltModelOption = 3;

// entries 0 to 22 own fixed parts of the four pools, whose base addresses are kept here. refs is
// indexed by character, not by slot, and holds the address of the entry that character uses, 0 for
// none.
struct ModelCache {
    PlayerModelEntry entries[kModelDataSlots];
    u32 refs[27];
    u32 models, larges, smalls, packed;
    u32 releaseFlag;
    u8 counter;
};

ModelCache* cache() {
    static ModelCache* c = mem::staticRecord<ModelCache>();
    return c;
}

// The vertices the body variants move: base, variant 0, variant 1.
constexpr s16 kBend[3][16][3] = {
    {{-23, -486, -517}, {-23, -486, 517}, {66, -240, -437}, {66, -240, 437}, {117, -524, -517}, {117, -524, 517},
     {5949, -5709, 31713}, {5948, -5708, -31713}, {7864, -8478, 30659}, {7864, -8478, -30659}, {3638, -7998, 31567},
     {3638, -7998, -31567}, {-753, -7473, 31895}, {-753, -7473, -31895}, {-1277, -4717, 32401}, {-1277, -4717, -32401}},
    {{-23, -550, -517}, {-23, -550, 517}, {66, -304, -437}, {66, -304, 437}, {117, -588, -517}, {117, -588, 517},
     {5025, -5911, 31836}, {5025, -5910, -31836}, {6753, -8271, 30979}, {6753, -8271, -30979}, {1508, -8393, 31638},
     {1508, -8393, -31638}, {-818, -6550, 32096}, {-818, -6550, -32096}, {-1768, -6486, 32070}, {-1768, -6486, -32070}},
    {{-23, -614, -517}, {-23, -614, 517}, {66, -368, -437}, {66, -368, 437}, {117, -652, -517}, {117, -652, 517},
     {4031, -6499, 31862}, {4032, -6498, -31863}, {5776, -8074, 31227}, {5776, -8074, -31227}, {-720, -9797, 31260},
     {-720, -9797, -31260}, {-2097, -5800, 32182}, {-2097, -5800, -32182}, {-2819, -10294, 30980}, {-2819, -10294, -30980}},
};

// Reads the slot field, so that must be set before an entry goes to buffers, load or twinCopy.
bool pool(const PlayerModelEntry* e) { return e->slot < kPoolSlots; }

// Leaves the state alone: an entry that failed while loading stays at 1, so later lookups return
// it instead of queueing the file again, and freeing it cancels nothing.
void markFailed(PlayerModelEntry* e, const char* why) {
    logf("chr: player model 0x%05x slot %u %s", e->key, e->slot, why);
    e->failed = 1;
}

// A pool slot that is installed again has its textures at the same addresses, so a registration it
// already made still holds.
void registerIfNew(TexImage* t) {
    if (t && !txmFind(t->id)) txmRegister(t);
}
void unregisterIfOurs(u32 id) {
    if (TexImage* t = txmFind(id)) txmUnregister(t);
}

// Buffers of the entry: the slot's pool parts, or character heap blocks.
bool buffers(PlayerModelEntry* e, bool textures) {
    ModelCache* k = cache();
    if (pool(e)) {
        // Fails until chrModelDataAllocBuffers has run. After that a slot's part is found by
        // multiplying: slot 2's model starts 22784 bytes into the pool.
        if (!k->models) return false;
        e->model = k->models + e->slot * kModelBytes;
        if (textures) {
            e->large.set(mem::ptr<TexImage>(k->larges + e->slot * kLargeBytes));
            e->small.set(mem::ptr<TexImage>(k->smalls + e->slot * kSmallBytes));
        }
        // A pool part has a fixed size, so a model above 11392 bytes is refused; a heap entry gets
        // a block of the size it needs.
        return e->modelSize <= kModelBytes;
    }
    e->model = chrHeapBlock(e->modelSize);
    if (textures) {
        e->large.set(mem::ptr<TexImage>(chrHeapBlock(kLargeBytes)));
        e->small.set(mem::ptr<TexImage>(chrHeapBlock(kSmallBytes)));
    }
    return e->model && (!textures || (e->large.get() && e->small.get()));
}

// Takes an expanded block of three parts (model, large picture, small picture) or one with just
// the model. All checks come before the copy, so a damaged block never reaches the entry's model
// buffer.
bool install(PlayerModelEntry* e, u32 block, u32 blockSize) {
    const bool three = chrBlockCount(block) == 3;
    const u32 m = chrBlockEntry(block, 0), pic = chrBlockEntry(block, 1), small = chrBlockEntry(block, 2);
    if (!m) return false;
    if (three) {
        // The parts must lie in rising order, because the model's size is the distance to the
        // picture: a model at offset 0x40 and a picture at 0x2040 give 0x2000 bytes. In the wrong
        // order the unsigned subtraction would wrap.
        if (pic <= m || !small || small <= pic) return false;
        e->modelSize = pic - m;
        const auto* big = mem::ptr<const TexImage>(pic);
        const auto* sm = mem::ptr<const TexImage>(small);
        if (!txmCheckImage(big, block + blockSize - pic) || !txmCheckImage(sm, block + blockSize - small)) return false;
    } else {
        // With no pictures behind it the model runs to the end of the block.
        e->modelSize = block + blockSize - m;
        e->large.set(nullptr);
        e->small.set(nullptr);
    }
    // the model is used as it is: its own offsets and counts are checked first
    if (!mdlCheckBlock(mem::ptr(m), e->modelSize) || !buffers(e, three)) return false;
    std::memcpy(mem::ptr(e->model), mem::ptr(m), e->modelSize);
    if (three) {
        TexImage* large = txmCreateNoClut(e->large.get(), 1400 + e->slot, kTexKindT8, 128, 128);
        txmCopyPixels(large, mem::ptr<const TexImage>(pic));
        TexImage* sm = txmCreate(e->small.get(), 1450 + e->slot, kTexKindT8, 64, 64);
        txmCopyPixels(sm, mem::ptr<const TexImage>(small));
        // The small texture takes its palette from the large picture, not from its own; the large
        // texture is created without one.
        txmCopyClut(sm, mem::ptr<const TexImage>(pic));
        registerIfNew(large);
        registerIfNew(sm);
    }
    // Variant 0 moves the base vertices to row 1 of kBend and variant 1 to row 2. From 2 up the
    // model stays as filed, which also keeps the index inside the table.
    if (e->variant < 2) mdlMoveVertices(mem::ptr<const ModelData>(e->model), &kBend[0][0][0], &kBend[1 + e->variant][0][0], 16);
    return true;
}

// Expands a packed file into a scratch block, installs it and frees the block.
bool installAt(void* x, u32 b, u32 n) { return install(static_cast<PlayerModelEntry*>(x), b, n); }
bool installPacked(PlayerModelEntry* e, u32 packed, u32 len) { return chrWithExpanded(packed, len, installAt, e); }

// Passes true because the loaded buffer is handed over and has to be freed once it is copied or
// installed.
void rawCallback(const FileLoadResult* r) {
    chrModelDataRawDone(mem::ptr<PlayerModelEntry>(chrCallerWord(r)), mem::ptr(r->data), r->size, true);
}

void heapCallback(const FileLoadResult* r) {
    auto* e = mem::ptr<PlayerModelEntry>(chrCallerWord(r));
    if (const char* why = chrInstallHeapFile(r, installAt, e)) return markFailed(e, why);
    e->state = 2;
}

// Prefetched data is installed at once, so the entry can be ready on return. It is passed with
// freeRaw false, since the block still belongs to the prefetch list. Otherwise the file is queued
// with one callback for pool entries, which keep the packed bytes, and another for heap entries.
void load(PlayerModelEntry* e) {
    if (const u32 pre = chrPrefetchedData(e->key)) {
        const u32 len = chrPackedLength(pre);
        if (pool(e)) chrModelDataRawDone(e, mem::ptr(pre), len, false);
        else if (installPacked(e, pre, len)) e->state = 2;
        else markFailed(e, "is damaged");
        return;
    }
    if (!chrLoadEntryFile(e->key, mem::addrOf(e), pool(e), rawCallback, heapCallback)) markFailed(e, "was not queued");
}

u8 variantOf(CharacterRecord* c) { return chrBodyModelVariant(c); }

// Dropping a reference also points the counter at the dropped entry.
PlayerModelEntry* dropRef(CharacterRecord* c) {
    PlayerModelEntry* e = chrDropRef<PlayerModelEntry>(cache()->refs, c, c->index);
    if (e) cache()->counter = e->slot;
    return e;
}

// Drops the old reference before looking up the new entry. The drop does not free the entry, so a
// character whose model is unchanged finds it again. The index check keeps refs in bounds.
void acquire(CharacterRecord* c) {
    if (c->index >= 27) return;
    dropRef(c);
    chrTakeRef(cache()->refs, c->index, chrModelDataGet(c));
}

// Fills an entry from a ready one with the same key and variant, which saves a load.
// chrModelDataGet has already searched the entry's own range, so this serves a heap entry whose
// model is ready in the pool.
bool twinCopy(PlayerModelEntry* e) {
    ModelCache* k = cache();
    for (PlayerModelEntry& t : k->entries) {
        if (&t == e || t.state != 2 || t.key != e->key || t.variant != e->variant) continue;
        // Heap entries hold no packed file, and a pool entry needs one to be rebuilt.
        if (pool(e) && !pool(&t)) continue;
        e->modelSize = t.modelSize;
        const bool tex = t.large.get() != nullptr;
        if (tex) {
            // registerIfNew leaves a taken id alone, so the slot's two ids are freed first;
            // otherwise the table would go on pointing at the earlier textures.
            unregisterIfOurs(1400 + e->slot);
            unregisterIfOurs(1450 + e->slot);
        }
        if (!buffers(e, tex)) return false;
        if (tex) {
            TexImage* large = txmCreateNoClut(e->large.get(), 1400 + e->slot, kTexKindT8, 128, 128);
            txmCopyPixels(large, t.large.get());
            TexImage* sm = txmCreate(e->small.get(), 1450 + e->slot, kTexKindT8, 64, 64);
            txmCopyImage(sm, t.small.get());
            registerIfNew(large);
            registerIfNew(sm);
        } else {
            e->large.set(nullptr);
            e->small.set(nullptr);
        }
        // The twin's vertices are already bent for this variant, so they are not moved again.
        std::memcpy(mem::ptr(e->model), mem::ptr(t.model), e->modelSize);
        if (pool(e) && pool(&t) && t.packedCopy) {
            e->packedCopy = k->packed + e->slot * kPackedBytes;
            e->packedLength = t.packedLength;
            std::memcpy(mem::ptr(e->packedCopy), mem::ptr(t.packedCopy), t.packedLength);
        }
        e->state = 2;
        return true;
    }
    return false;
}

}  // namespace

// For a pool entry the packed bytes are first copied into the slot's own part and the model is
// expanded from there, so that chrRestoreModelData can repeat the step later.
void chrModelDataRawDone(PlayerModelEntry* e, const void* raw, u32 size, bool freeRaw) {
    ModelCache* k = cache();
    if (!raw) return markFailed(e, "did not arrive");
    // The pool's copies have no room of a heap slot: it installs from the file as it came.
    if (!pool(e)) {
        if (!chrInstallRawFile(raw, size, freeRaw, installAt, e)) return markFailed(e, "is damaged");
        e->state = 2;
        logf("chr: player model 0x%05x slot %u ready", e->key, e->slot);
        return;
    }
    e->packedCopy = k->packed ? k->packed + e->slot * kPackedBytes : 0;
    e->packedLength = chrCopyPacked(e->packedCopy, kPackedBytes, raw, size);
    // Can go before the install, which reads the entry's copy and not the raw buffer.
    if (freeRaw) memFree(const_cast<void*>(raw));
    if (!e->packedLength) {
        // Cleared so that chrRestoreModelData passes over this entry.
        e->packedCopy = 0;
        return markFailed(e, "does not fit its pool");
    }
    if (!installPacked(e, e->packedCopy, e->packedLength)) return markFailed(e, "does not unpack into its pool");
    // Set last, after model and textures are in place, because state 2 is what twinCopy and the
    // rebuild take as ready.
    e->state = 2;
    logf("chr: player model 0x%05x slot %u ready", e->key, e->slot);
}

// Can change the record: a selector other than 0 or 1 becomes 0 with model id 1, and id 0 becomes
// 1 unless the selector is 1. Id 5 gives 0x123ad with selector 1 and 0x12b96 with selector 0.
u32 chrModelDataKey(CharacterRecord* c) {
    u8& s = chrModelSelector(c);
    if (s == 1) return 0x123a8 + chrModelId(c);
    if (s != 0) {
        s = 0;
        chrSetModelId(c, 1);
    }
    if (chrModelId(c) == 0) chrSetModelId(c, 1);
    const u16 m = chrModelId(c);
    // Kinds 0 and 9 are the ones mmsApplyLook gives to keepers. The table maps the model id to a
    // file, so a byte of 4 gives 0x11894.
    if (c->options[kAltModelOption] && (c->kind == 0 || c->kind == 9)) {
        u32 len = 0;
        const u8* alt = chrSharedByteTable(CHR_TABLE_ALT_MODEL, &len);
        // an id past the table takes the ordinary model
        if (alt && m < len) return 0x11890 + alt[m];
    }
    return 0x12b91 + m;
}

// Gives 0 when the table is absent or the id lies past its end. The id is read as it stands,
// without the corrections chrModelDataKey makes.
u8 chrModelDataByte(CharacterRecord* c) {
    u32 len = 0;
    const u8* t = chrSharedByteTable(chrModelSelector(c) == 1 ? CHR_TABLE_MODEL_BYTES_1 : CHR_TABLE_MODEL_BYTES_0, &len);
    const u16 m = chrModelId(c);
    return t && m < len ? t[m] : 0;
}

// Character indices below 23 use the pool slots and the rest the heap slots, so index 24 searches
// 23 to 26. The returned entry may still be loading or have failed, and it gains no user here.
PlayerModelEntry* chrModelDataGet(CharacterRecord* c) {
    ModelCache* k = cache();
    const u32 key = chrModelDataKey(c);
    const u8 variant = variantOf(c);
    const int first = c->index < 23 ? 0 : 23, end = c->index < 23 ? 23 : 27;
    for (int i = first; i < end; ++i) {
        PlayerModelEntry& e = k->entries[i];
        if (e.state == 0 || e.key != key || e.variant != variant) continue;
        // State 4 is what chrModelDataReleaseAll leaves behind: key and slot still hold, so the
        // file is loaded again into the same entry.
        if (e.state == 4) {
            e.state = 1;
            e.failed = 0;
            load(&e);
        }
        return &e;
    }
    PlayerModelEntry* take = nullptr;
    for (int i = first; i < end && !take; ++i)
        if (k->entries[i].state == 0) take = &k->entries[i];
    // With no free slot an entry is replaced; if none can be, the caller gets null and nothing is
    // loaded.
    if (!take) {
        take = chrReplacement(k->entries, first, end, &k->counter, 2);
        if (!take) {
            logf("chr: player model 0x%05x has no free slot", key);
            return nullptr;
        }
        // Cancels a load still pending for the old key and returns heap blocks before the fields
        // are overwritten.
        chrModelDataFree(take);
    }
    PlayerModelEntry* e = take;
    e->key = key;
    e->state = 1;
    e->failed = 0;
    e->slot = u8(e - k->entries);
    e->variant = variant;
    if (twinCopy(e)) return e;
    load(e);
    return e;
}

PlayerModelEntry* chrModelDataLookup(CharacterRecord* c) { return chrModelDataGet(c); }

// Works out the keys first and sorts by them, so characters that share a model are acquired one
// after another. Characters with model state 0 are left out, and the list stops at 27.
void chrModelDataAcquireAll() {
    CharacterRecord* list[27];
    s32 keys[27];
    int n = 0;
    for (CharacterRecord* c = chrListHead(); c && n < 27; c = c->next.get())
        if (c->modelState != 0) {
            list[n] = c;
            keys[n++] = s32(chrModelDataKey(c));
        }
    chrExchangeSort(list, keys, n);
    for (int i = 0; i < n; ++i) acquire(list[i]);
}

void chrModelDataAcquire(CharacterRecord* c) {
    if (c) acquire(c);
}

// Without freeUnused the entry stays cached after its last user leaves, and a later lookup with
// the same key and variant finds it.
void chrModelDataRelease(CharacterRecord* c, int freeUnused) {
    PlayerModelEntry* e = c ? dropRef(c) : nullptr;
    if (e && e->users == 0 && freeUnused) chrModelDataFree(e);
}

// Zeroes the user count but does not touch refs, so references should be dropped beforehand. Pool
// parts are fixed and stay where they are; heap textures and the heap model are given back.
void chrModelDataFree(PlayerModelEntry* e) {
    if (e->state == 1 && !e->failed) fileCancel(e->key);
    if (!pool(e)) {
        for (Ptr32<TexImage>* t : {&e->large, &e->small}) {
            chrFreeTexture(t->get());
            t->set(nullptr);
        }
        if (e->model) memFree(mem::ptr(e->model));
    }
    e->model = 0;
    e->state = 0;
    e->failed = 0;
    e->users = 0;
    cache()->counter = e->slot;
}

// Does nothing unless the release flag is set. Pool entries that are ready go to state 4 but keep
// key, slot and users, so the next lookup reloads them in place; entries still loading are left
// alone.
void chrModelDataReleaseAll() {
    ModelCache* k = cache();
    if (!k->releaseFlag) return;
    for (int i = 0; i < kPoolSlots; ++i) {
        PlayerModelEntry& e = k->entries[i];
        if (e.state == 2 && e.small.get()) {
            // Unregisters only if the id still leads to this very texture, since another one may
            // hold it.
            if (txmFind(e.small->id) == e.small.get()) txmUnregister(e.small.get());
            e.small.set(nullptr);
        }
        if (e.state == 2 || e.state == 3) e.state = 4;
    }
}

u32 chrModelDataReleaseFlag() { return cache()->releaseFlag; }
void chrModelDataSetReleaseFlag(u32 on) { cache()->releaseFlag = on; }
void chrModelDataPrefetch(CharacterRecord* c) { chrPrefetchFile(chrModelDataKey(c)); }
// Comes to -2024: from 0x12b91, the base for selector 0, to 0x123a9, the selector 1 key of model
// id 1.
s32 chrModelDataKeyOffset() { return s32(0x123a9) - s32(0x12b91); }

void chrModelDataAllocBuffers() {
    ModelCache* k = cache();
    // A second call returns here, so the pools are not allocated twice.
    if (k->models) return;
    k->models = chrPoolAlloc(CHR_POOL_VRAM, kPoolSlots * kModelBytes, "player models");
    k->larges = chrPoolAlloc(CHR_POOL_BOTTOM, kPoolSlots * kLargeBytes, "player model textures");
    k->smalls = chrPoolAlloc(CHR_POOL_BOTTOM, kPoolSlots * kSmallBytes, "player model small textures");
    k->packed = chrPoolAlloc(CHR_POOL_TOP, kPoolSlots * kPackedBytes, "packed player models");
}

// Expands the kept packed files again, which also rebuilds the textures and the bend without any
// file access. Entries still loading are skipped, as their own completion installs them.
void chrRestoreModelData() {
    ModelCache* k = cache();
    for (int i = 0; i < kPoolSlots; ++i) {
        PlayerModelEntry& e = k->entries[i];
        if (e.state != 2 || !e.packedCopy) continue;
        if (!installPacked(&e, e.packedCopy, e.packedLength)) markFailed(&e, "does not rebuild");
    }
}

PlayerModelEntry* chrModelDataEntry(int slot) {
    return slot >= 0 && slot < kModelDataSlots ? &cache()->entries[slot] : nullptr;
}
// Takes a character index, where chrModelDataEntry takes a slot; null when that character holds no
// reference.
PlayerModelEntry* chrModelDataRef(u32 index) {
    return index < 27 && cache()->refs[index] ? mem::ptr<PlayerModelEntry>(cache()->refs[index]) : nullptr;
}
