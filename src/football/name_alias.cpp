/*
 * Keeps one copy of the alias table in memory and answers name lookups by player id from it.
 * dbNameAliasLoad reserves the buffer and asks for the file; its callback hands the bytes to
 * dbNameAliasInstall, which checks them and marks the table loaded. The getters share one search,
 * then pick one of the two variants stored side by side in the record. Until an install succeeds
 * they find no record.
 */
#include "football/name_alias.h"

#include "commentary/commentary.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/players.h"
#include "runtime/heap.h"
#include "runtime/settings.h"

#include <algorithm>
#include <cstring>

namespace {

struct AliasState {
    u32 buffer;     // console address of the kept copy
    u32 capacity;
    u32 count;
    u32 keys;
    u32 records;
    u32 loaded;     // written last
};
AliasState gAlias{};

// Variant A for national-kind teams of players without the key, and for
// club-kind teams of players with it.
bool variantA(PlayerId id, u32 category) {
    const u8 key = dbPlayerAliasKey(id);
    return (category == 0 && key != 1) || (category == 3 && key == 1);
}

// Linear search over the 16-bit keys, which need not be sorted; the first match wins, and key i
// belongs to record i.
const u8* record(PlayerId id) {
    if (!gAlias.loaded || gAlias.count == 0) return nullptr;
    const u8* keys = mem::ptr<const u8>(gAlias.keys);
    for (u32 i = 0; i < gAlias.count; ++i)
        if (rdU16(keys + 2 * i) == id) return mem::ptr<const u8>(gAlias.records) + i * kAliasRecordSize;
    return nullptr;
}

}  // namespace

void dbNameAliasLoad(int heap) {
    if (gAlias.loaded || gAlias.buffer) return;
    const u32 size = fileGetSize(kNameAliasFileId);
    if (size == 0) {
        logf("alias: file 0x%05x not found; players keep their own names", kNameAliasFileId);
        return;
    }
    void* buf = memAlloc(heap, size);
    if (!buf) {
        logf("alias: no room for %u bytes on heap %d", size, heap);
        return;
    }
    // Kept before the load is requested, so a second call returns early and the install can reuse
    // this buffer.
    gAlias.buffer = mem::addrOf(buf);
    gAlias.capacity = size;
    const u32 word = gAlias.buffer;
    if (!fileLoadFlags(kNameAliasFileId, dbNameAliasLoaded, &word, 4, FILE_LOAD_UNCHANGED))
        logf("alias: load of 0x%05x refused", kNameAliasFileId);
}

void dbNameAliasLoaded(const FileLoadResult* r) {
    if (!r->data) {
        logf("alias: file 0x%05x did not load", r->fileId);
        return;
    }
    if (dbNameAliasInstall(mem::ptr<const u8>(r->data), r->size, 2)) logf("alias: %u player names", gAlias.count);
    memFree(mem::ptr<void>(r->data));
}

int dbNameAliasInstall(const u8* bytes, u32 size, int heap) {
    // Cleared first, so a refused image leaves the lookups empty instead of reading replaced bytes
    // through old table positions.
    gAlias.loaded = 0;
    if (!gAlias.buffer || gAlias.capacity < size) {
        if (gAlias.buffer) memFree(mem::ptr<void>(gAlias.buffer));
        void* buf = memAlloc(heap, size ? size : 1);
        gAlias.buffer = mem::addrOf(buf);
        gAlias.capacity = buf ? size : 0;
        if (!buf) return 0;
    }
    u8* b = mem::ptr<u8>(gAlias.buffer);
    std::memcpy(b, bytes, std::min(size, gAlias.capacity));
    // The count must fit the bytes that arrived; a file that lies about it
    // holds no usable names.
    const u32 n = size >= 12 ? rdU16(b + 8) : 0;
    // A record takes 130 bytes with its key, after a 12-byte header: 100 records need 12 + 13000 =
    // 13012 bytes.
    if (size < 12 || 12 + u64(n) * (2 + kAliasRecordSize) > size) {
        logf("alias: file of %u bytes with %u records refused", size, n);
        gAlias.count = 0;
        return 0;
    }
    gAlias.count = n;
    gAlias.keys = gAlias.buffer + 12;
    // With 100 records the keys fill bytes 12 to 211 and the records begin at 212.
    gAlias.records = gAlias.buffer + 12 + 2 * n;
    gAlias.loaded = 1;
    return 1;
}

int dbNameAliasIsLoaded() { return gAlias.loaded ? 1 : 0; }
u32 dbNameAliasCount() { return gAlias.loaded ? gAlias.count : 0; }

void dbNameAliasReset() {
    // A pointer for which no heap is reported is dropped, not freed.
    if (gAlias.buffer && memHeapOfPointer(mem::ptr<void>(gAlias.buffer)) >= 0) memFree(mem::ptr<void>(gAlias.buffer));
    gAlias = {};
}

const u8* dbNameAliasName(PlayerId id, u32 category) {
    const u8* r = record(id);
    return r ? r + (variantA(id, category) ? 0 : 46) : nullptr;
}

const char* dbNameAliasShirtName(PlayerId id, u32 category) {
    const u8* r = record(id);
    return r ? reinterpret_cast<const char*>(r + (variantA(id, category) ? 92 : 108)) : nullptr;
}

u16 dbNameAliasValue(PlayerId id, u32 category) {
    const u8* r = record(id);
    // 0xffff means no value, whether the record is absent or stores it; both cases fall back to
    // the default call.
    const u16 v = r ? rdU16(r + (variantA(id, category) ? 124 : 126)) : 0xffff;
    return v != 0xffff ? v : cmtDefaultNameCall(cfgGet(0), 0);
}
