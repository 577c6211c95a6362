#include "stadium/object_tables.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "matchview/follow_camera.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/packed_file.h"
#include "runtime/reloc_block.h"

#include <cstring>
#include <utility>

namespace {

constexpr int kTempArea = 11, kTempBlocks = 3, kModelEntries = 40, kTexIds = 60, kTextures = 100;

ObjectTable gTables[kObjectTables];
u32 gBlockSize[kObjectTables];
u32 gTemp[kTempBlocks];          // starts of the blocks in area 11
u32 gTempSize[kTempBlocks];
u8 gHeap[2] = {1, 12};
// Bumped when a slot is freed: a load still on its way then finds its slot
// gone, and its block goes back at once instead of outliving the heap it is in.
u32 gSerial[kObjectTables];
const u32* gFileTable = nullptr;
u32 gFileCount = 0;

bool prefixed(u32 fileId) {
    return gFileTable && fileId && gFileCount > 97 && (fileId == gFileTable[96] || fileId == gFileTable[97]);
}

constexpr u32 kSerialMask = 0xFFFFFF;

// The slot a delivery is for; -1 when the slot was freed after the request.
int slotOf(const FileLoadResult* r) {
    u32 s;
    std::memcpy(&s, r->callerData, 4);
    const u32 slot = s & 0xFF;
    if (slot >= u32(kObjectTables)) return -1;
    if (s >> 8 != (gSerial[slot] & kSerialMask)) {
        logf("scene: table %u's file %05x came after the slot was freed; dropped", slot, r->fileId);
        return -1;
    }
    return int(slot);
}

void request(u32 fileId, int slot, FileLoadCallback cb, u32 flags, int readHeap, int targetHeap) {
    const u32 data = u32(slot) | (gSerial[slot] & kSerialMask) << 8;
    FileLoadOptions o{flags, 0, 0, readHeap, targetHeap};
    fileLoadEx(fileId, cb, &data, 4, &o);
}

// Gives the camera's path libraries the slot's entries: slot 4 library 0, slots 5 and 6 library 1.
void handEntries(int slot, u32 mode) { mcmSetPathEntries(mode, gTables[slot].entries, 60); }

void releaseBlock(u32 addr) {
    if (!addr) return;
    for (int i = 0; i < kTempBlocks; ++i)
        if (gTemp[i] == addr) {
            gTemp[i] = 0;
            gTempSize[i] = 0;
            return;
        }
    memFree(mem::ptr<void>(addr));
}

// The expansion of a stored packed file into a temporary block; null when damaged.
u8* expandRaw(const FileLoadResult* r, u32* size) {
    if (!r->data || r->size < sizeof(PackedHeader)) return nullptr;
    const auto* h = mem::ptr<const PackedHeader>(r->data);
    if (!packCheck(h, r->size)) return nullptr;
    const u32 out = packOutputSize(h);
    auto* dest = static_cast<u8*>(stsTempAlloc(out));
    if (!dest) return nullptr;
    if (packExpandInto(h, r->size, dest, out) != s64(out)) {
        stsTempFree(dest);
        return nullptr;
    }
    *size = out;
    return dest;
}

// A table block whose table lies after its two header words: relocated, its
// table read at the offset it had; every entry inside the block.
const u8* relocatedTable(u8* block, u32 size, s32* count) {
    if (size < 8) return nullptr;
    *count = s32(rdU32(block));
    const u32 tableOff = rdU32(block + 4);
    if (*count < 0 || tableOff < 8 || !fileRelocateBlock(block, size)) return nullptr;
    const u32 base = mem::addrOf(block);
    for (s32 i = 0; i < *count; ++i) {
        const u32 a = rdU32(block + tableOff + 4 * u32(i));
        if (a && (a < base || a - base >= size)) return nullptr;   // entries overlapping the table
    }
    return block + tableOff;
}

// The entries of a table block, up to `max` of them, into `out`.
int copyEntries(u8* block, u32 size, u32* out, u32 max) {
    s32 count = 0;
    const u8* tab = relocatedTable(block, size, &count);
    if (!tab) return 0;
    const u32 n = u32(count) < max ? u32(count) : max;
    for (u32 i = 0; i < n; ++i) out[i] = rdU32(tab + 4 * i);
    return 1;
}

}  // namespace

ObjectTable* stsTable(int slot) { return slot >= 0 && slot < kObjectTables ? &gTables[slot] : nullptr; }
int stsTableIsLoaded(int slot) { return slot >= 0 && slot < kObjectTables && gTables[slot].block ? 1 : 0; }

void stsTableLoad(u32 fileId, int slot) {
    if (slot < 0 || slot >= kObjectTables) return;
    stsTableFree(slot);
    gTables[slot].fileId = fileId;
    // With the temporary area as the final heap the file comes as stored and expands there.
    auto byHeaps = [&](FileLoadCallback raw, FileLoadCallback parse) {
        if (gHeap[1] == kTempArea) request(fileId, slot, raw, FILE_LOAD_UNCHANGED, gHeap[0], gHeap[0]);
        else request(fileId, slot, parse, 0, gHeap[0], gHeap[1]);
    };
    switch (slot) {
    case 0:
    case 1: byHeaps(stsTableOnRawTexLoaded, stsTableParseTex); break;
    case 5:
        handEntries(5, 1);
        if (prefixed(fileId)) {
            request(fileId, slot, stsTableParse, FILE_LOAD_UNCHANGED, gHeap[1], gHeap[1]);
            break;
        }
        [[fallthrough]];
    case 2:
    case 3:
    case 6: byHeaps(stsTableOnRawLoaded, stsTableParse); break;
    case 4:
        handEntries(4, 0);
        request(fileId, slot, stsTableParse, 0, 1, 1);
        break;
    default: break;
    }
}

int stsTableParseBlock(int slot, u8* block, u32 size) {
    ObjectTable* t = stsTable(slot);
    if (!t || !block) return 0;
    u8* data = block;
    u32 n = size;
    if (prefixed(t->fileId)) {
        if (size < 32) return 0;
        data += 32, n -= 32;
    }
    if (slot >= 4) {
        // The camera's libraries: checked, relocated, entry 0's table made an address.
        u32 entries[60] = {};
        const u32 lib = slot == 4 ? 0 : 1;
        if (mcmAnimLibParse(data, n, entries, 60) < 0) {
            logf("camera: library %u refused", lib);
            return 0;
        }
        std::memcpy(t->entries, entries, sizeof entries);
        logf("camera: library %u registered", lib);
    } else if (!copyEntries(data, n, t->entries, 60)) {
        return 0;
    }
    t->block = mem::addrOf(block);
    gBlockSize[slot] = size;
    return 1;
}

namespace {

int parseTex(ObjectTable* t, u8* block, u32 size) {
    s32 members = 0;
    const u8* tab = relocatedTable(block, size, &members);
    if (!tab) return 0;
    u32 m[2] = {};
    for (s32 i = 0; i < members && i < 2; ++i) m[i] = rdU32(tab + 4 * u32(i));
    // Each member: 32 bytes before its own table block, which runs to the next member or the end.
    auto extent = [&](int i) -> u32 {
        if (!m[i]) return 0;
        u32 end = mem::addrOf(block) + size;
        for (s32 k = 0; k < members; ++k) {
            const u32 a = rdU32(tab + 4 * u32(k));
            if (a > m[i] && a < end) end = a;
        }
        return end - m[i] > 32 ? end - m[i] - 32 : 0;
    };
    if (m[0]) {
        const u32 n = extent(0);
        if (!n || !copyEntries(mem::ptr<u8>(m[0] + 32), n, t->entries, kModelEntries)) return 0;
    }
    if (m[1]) {
        const u32 n = extent(1);
        u32 tex[kModelEntries] = {};
        u8* set = mem::ptr<u8>(m[1] + 32);
        if (!n || !copyEntries(set, n, tex, kModelEntries)) return 0;
        for (int i = 0; i < kModelEntries; ++i) {
            if (!tex[i]) continue;
            auto* img = mem::ptr<TexImage>(tex[i]);
            const u32 avail = mem::addrOf(set) + n - tex[i];
            if (!txmCheckImage(img, avail)) continue;
            t->entries[kTexIds + i] = img->id;
            t->entries[kTextures + i] = tex[i];
            txmRegister(img);
        }
    }
    return 1;
}

}  // namespace

int stsTableParseTexBlock(int slot, u8* block, u32 size) {
    ObjectTable* t = stsTable(slot);
    if (!t || slot > 1 || !block) return 0;
    // A refused block leaves no entry pointing into it.
    if (!parseTex(t, block, size)) {
        std::memset(t->entries, 0, sizeof t->entries);
        return 0;
    }
    t->block = mem::addrOf(block);
    gBlockSize[slot] = size;
    return 1;
}

void stsTableParse(const FileLoadResult* r) {
    if (!r->data) return;
    const int slot = slotOf(r);
    if (slot < 0 || !stsTableParseBlock(slot, mem::ptr<u8>(r->data), r->size)) memFree(mem::ptr<void>(r->data));
}

void stsTableParseTex(const FileLoadResult* r) {
    if (!r->data) return;
    const int slot = slotOf(r);
    if (slot < 0 || !stsTableParseTexBlock(slot, mem::ptr<u8>(r->data), r->size)) memFree(mem::ptr<void>(r->data));
}

void stsTableOnRawLoaded(const FileLoadResult* r) {
    const int slot = slotOf(r);
    u32 n = 0;
    u8* block = slot < 0 ? nullptr : expandRaw(r, &n);
    if (block && !stsTableParseBlock(slot, block, n)) stsTempFree(block);
    if (r->data) memFree(mem::ptr<void>(r->data));
}

void stsTableOnRawTexLoaded(const FileLoadResult* r) {
    const int slot = slotOf(r);
    u32 n = 0;
    u8* block = slot < 0 ? nullptr : expandRaw(r, &n);
    if (block && !stsTableParseTexBlock(slot, block, n)) stsTempFree(block);
    if (r->data) memFree(mem::ptr<void>(r->data));
}

void stsTableFree(int slot) {
    ObjectTable* t = stsTable(slot);
    if (!t) return;
    if (slot <= 1) {
        for (int i = 0; i < kModelEntries; ++i) {
            if (t->entries[kTextures + i]) {
                auto* img = mem::ptr<TexImage>(t->entries[kTextures + i]);
                if (txmFind(img->id) == img) txmUnregister(img);
            }
        }
        std::memset(t->entries, 0, sizeof t->entries);
    } else {
        std::memset(t->entries, 0, 60 * 4);
    }
    t->fileId = 0;
    ++gSerial[slot];
    releaseBlock(t->block);
    t->block = 0;
    gBlockSize[slot] = 0;
}

void stsTableFree01() {
    stsTableFree(0);
    stsTableFree(1);
}
void stsTableFree23() {
    stsTableFree(2);
    stsTableFree(3);
}
void stsTableFree56() {
    stsTableFree(5);
    stsTableFree(6);
}

// Keys name files by their place in the presentation file table.
void stsTableLoadByKeyInto(u32 key, int slot) {
    if (const u32 id = stsPropFileId(key)) stsTableLoad(id, slot);
}
void stsTableLoadByKey(u32 key) { stsTableLoadByKeyInto(key, 2); }
void stsTableLoadKey0(u32 key) { stsTableLoadByKeyInto(key, 0); }

// Whole slots change places: the file id, the block and all 140 entries.
void stsTableSwap(int a, int b) {
    if (a < 0 || b < 0 || a >= kObjectTables || b >= kObjectTables || a == b) return;
    std::swap(gTables[a], gTables[b]);
    std::swap(gBlockSize[a], gBlockSize[b]);
    if (a >= 4) handEntries(a, 1);
}

void stsTableForget(int slot) {
    if (ObjectTable* t = stsTable(slot)) {
        std::memset(t, 0, sizeof *t);
        gBlockSize[slot] = 0;
    }
}

void stsTablesResetForMatch() {
    for (int s = 0; s < kObjectTables; ++s) stsTableFree(s);
}

void* stsTempAlloc(u32 size) {
    const u32 base = marGetBase(kTempArea), areaSize = marGetSize(kTempArea);
    int freeSlot = -1, used = 0;
    u32 lowest = base + areaSize;
    for (int i = 0; i < kTempBlocks; ++i) {
        if (gTemp[i]) {
            ++used;
            if (gTemp[i] < lowest) lowest = gTemp[i];
        } else if (freeSlot < 0) {
            freeSlot = i;
        }
    }
    const u32 aligned = (size + 63) & ~63u;
    // A block that does not fit above the area's base goes to the heaps.
    if (!base || !areaSize || used == kTempBlocks || aligned > lowest - base || aligned < size)
        return memAllocAny(size);
    const u32 start = (lowest - aligned) & ~63u;
    if (start < base) return memAllocAny(size);
    gTemp[freeSlot] = start;
    gTempSize[freeSlot] = aligned;
    return mem::ptr<void>(start);
}

int stsTempBlocksInUse() {
    int n = 0;
    for (u32 t : gTemp) n += t != 0;
    return n;
}

void stsTempFree(void* p) {
    if (p) releaseBlock(mem::addrOf(p));
}

void stsPropSetRawHeap(int heap) { gHeap[0] = u8(heap); }
void stsPropSetFinalHeap(int heap) { gHeap[1] = u8(heap); }
int stsPropGetFinalHeap() { return gHeap[1]; }
void stsPropSetFileTable(const u32* table, u32 count) {
    gFileTable = table;
    gFileCount = table ? count : 0;
}
u32 stsPropFileId(u32 slot) { return gFileTable && slot < gFileCount ? gFileTable[slot] : 0; }
