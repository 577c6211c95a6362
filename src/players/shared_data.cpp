/*
 * Requests six fixed lists of files and publishes the entries of the arrived blocks in the tables
 * that the accessors read. Lists A, B, D, E and F arrive packed: chrSharedRawDone keeps a packed
 * copy and installEntry expands it, so chrRestoreTextureLists can repeat the install from the
 * copies alone. List C arrives expanded, and chrSharedTableDone hands it to installTables. A file
 * that cannot be requested, fitted or installed raises gFailed, which stays up until the reset.
 * Loading, completion and restore begin with sync(), because the variables here outlive a cleared
 * console.
 */
#include "players/shared_data.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "players/character_light.h"
#include "players/character_pools.h"
#include "players/character_rebuild.h"
#include "players/character_resource.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"
#include "runtime/reloc_block.h"

#include <cstring>

namespace {

constexpr u32 kEnd = 0xFFFFFFFFu;
constexpr HeapId kListDHeap = 13;

SharedFileEntry gListA[] = {{0x104d9, 0, 0, 0}, {kEnd, 0, 0, 0}};
// The parameters space the files in the shared model table: they fill from slots 0, 2, 8 and 12. A
// file with more entries than its gap would write into the next file's slots.
SharedFileEntry gListB[] = {{0x10030, 0, 0, 0}, {0x118a5, 2, 0, 0}, {0x118a6, 8, 0, 0}, {0x10c5e, 12, 0, 0}, {kEnd, 0, 0, 0}};
// Here the parameter is no table index; it selects the case in installTables.
SharedFileEntry gListC[] = {{0x118ab, 0, 0, 0}, {0x118aa, 1, 0, 0}, {0x118a9, 2, 0, 0}, {0x118a8, 3, 0, 0},
                            {0x286, 4, 0, 0},   {kEnd, 0, 0, 0}};
SharedFileEntry gListD[] = {{0x1057a, 0, 0, 0}, {0x1057b, 0, 0, 0}, {0x1057c, 0, 0, 0}, {0x1057d, 0, 0, 0}, {kEnd, 0, 0, 0}};
SharedFileEntry gListE[] = {{0x11928, 0, 0, 0}, {0x11929, 0, 0, 0}, {0x1192a, 0, 0, 0}, {0x1192b, 0, 0, 0},
                            {0x1192c, 0, 0, 0}, {0x1192d, 0, 0, 0}, {0x1192e, 0, 0, 0}, {0x11933, 0, 0, 0},
                            {0x11934, 0, 0, 0}, {kEnd, 0, 0, 0}};
SharedFileEntry gListF[] = {{0x1192f, 0, 0, 0}, {0x11930, 0, 0, 0}, {0x11931, 0, 0, 0},
                            {0x11932, 0, 0, 0}, {0x11935, 0, 0, 0}, {kEnd, 0, 0, 0}};
// Indexed by ChrSharedList, so the order must follow that enum.
SharedFileEntry* const kLists[CHR_LISTS] = {gListA, gListB, gListC, gListD, gListE, gListF};

struct ByteTable {
    u32 at, length;
};

u32 gDefaultAnims[kChrDefaultAnimations];
u32 gModels[kChrSharedModels];
u32 gModelEnds[kChrSharedModels];   // the end of the block each entry lies in
ByteTable gTables[CHR_BYTE_TABLES];
ByteTable gShape{};
u32 gKitGroups = 0, gKitGroupCount = 0;
u32 gListDBytes = 0;
u8 gFailed = 0;
s32 gCharHeap = 1;

// The entries hold console addresses: a cleared console (a fresh start) clears them too.
void sync() {
    // The word lies in console memory and holds 1 until that memory is cleared. The first call
    // that finds another value sets it again and drops the old addresses.
    static u32* mark = static_cast<u32*>(mem::staticAlloc(4));
    if (mark && *mark == 1) return;
    if (mark) *mark = 1;
    chrResetSharedData();
}

u8* ptrOf(u32 a) { return mem::ptr(a); }
u32 rd32(u32 a) {
    u32 v;
    std::memcpy(&v, ptrOf(a), 4);
    return v;
}
void wr32(u32 a, u32 v) { std::memcpy(ptrOf(a), &v, 4); }

// Finds the list by the entry's own address, so a copy of an entry gives -1.
int listOf(const SharedFileEntry* e) {
    for (int l = 0; l < CHR_LISTS; ++l)
        for (const SharedFileEntry* p = kLists[l]; p->fileId != kEnd; ++p)
            if (p == e) return l;
    return -1;
}

u32 blockSize(const SharedFileEntry* e) {
    return e->packedCopy ? packOutputSize(mem::ptr<const PackedHeader>(e->packedCopy)) : 0;
}

void logInstalled(const SharedFileEntry* e, u32 out) {
    // The sum wraps at 32 bits; bytes 1 and 2 give 1 * 31 + 2 = 33. It is taken after the
    // relocation and covers the words as that left them.
    u32 sum = 0;
    for (u32 i = 0; i < out; ++i) sum = sum * 31 + ptrOf(e->data)[i];
    logf("chr: shared file 0x%05x installed, %u bytes, sum %08x", e->fileId, out, sum);
}

// Expands the entry's packed copy into its data block and installs the block.
void installEntry(SharedFileEntry* e) {
    const int list = listOf(e);
    const auto* h = mem::ptr<const PackedHeader>(e->packedCopy);
    const u32 packedLen = h->storedSize + kPackedHeaderSize;
    const u32 out = packOutputSize(h);
    // Only the first install allocates. A rebuild expands into the same place, which keeps
    // addresses already handed out valid.
    if (!e->data)
        e->data = mem::addrOf(list == CHR_LIST_F ? gfxVramAlloc(out) : gfxVolatileAllocBottom(out));
    // The order matters: there must be a block before the expansion, and the relocation works on
    // expanded bytes. A failure returns before the tables are touched.
    if (!e->data || packExpandInto(h, packedLen, ptrOf(e->data), out) != s64(out) ||
        !chrRelocate(e->data, out)) {
        logf("chr: shared file 0x%05x failed", e->fileId);
        gFailed = 1;
        return;
    }
    logInstalled(e, out);
    // List D's entries go into no table here; its blocks are reached through the data field of the
    // list entries.
    if (list == CHR_LIST_D) return;
    const s32 n = chrBlockCount(e->data);
    for (s32 i = 0; i < n; ++i) {
        const u32 entry = chrBlockEntry(e->data, i);
        // With parameter 8, the file's entry 3 goes to slot 11. The tests below drop what lies
        // past a table's end.
        const u32 at = e->parameter + u32(i);
        if (list == CHR_LIST_A && at < kChrDefaultAnimations) gDefaultAnims[at] = entry;
        if (list == CHR_LIST_B && at < kChrSharedModels) {
            gModels[at] = entry;
            gModelEnds[at] = e->data + out;
        }
        if ((list == CHR_LIST_E || list == CHR_LIST_F) && entry) {
            auto* t = mem::ptr<TexImage>(entry);
            // The subtraction is unsigned, so an entry in front of the block wraps to a large
            // value and fails the test. An id that is already registered is left alone, which lets
            // a rebuild pass here again.
            if (entry - e->data <= out && txmCheckImage(t, e->data + out - entry) && !txmFind(t->id)) txmRegister(t);
        }
    }
}

// Caller data: list << 8 | entry (the lists are not in console memory).
SharedFileEntry* entryOfCaller(const FileLoadResult* r) {
    // List 4 with entry 7 travels as 0x407. The walk below stops at the end mark, so an index past
    // the list gives null.
    const u32 w = chrCallerWord(r), list = w >> 8, i = w & 0xFF;
    if (list >= u32(CHR_LISTS)) return nullptr;
    for (SharedFileEntry* e = kLists[list]; e->fileId != kEnd; ++e)
        if (u32(e - kLists[list]) == i) return e;
    return nullptr;
}

void rawDone(const FileLoadResult* r) {
    if (SharedFileEntry* e = entryOfCaller(r)) chrSharedRawDone(e, ptrOf(r->data), r->size);
    else if (r->data) memFree(ptrOf(r->data));
}

void tableDone(const FileLoadResult* r) {
    SharedFileEntry* e = entryOfCaller(r);
    // Other lists are turned away because their parameters are slot numbers, which installTables
    // would take for case numbers. The arrived block then has no owner and is freed here.
    if (!e || listOf(e) != CHR_LIST_C) {
        if (r->data) memFree(ptrOf(r->data));
        return;
    }
    if (!r->data) {
        logf("chr: shared file 0x%05x did not arrive", e->fileId);
        gFailed = 1;
        return;
    }
    chrSharedTableDone(e, r->data, r->size);
}

// The raw form asks for the file unchanged, so it arrives packed; the other form lets the loader
// expand it. A request that cannot start raises the flag, and the rest of the list is still
// requested.
void load(int list, FileLoadCallback done, bool raw) {
    FileLoadOptions o{};
    o.flags = FILE_LOAD_UNCHANGED;
    for (SharedFileEntry* e = kLists[list]; e->fileId != kEnd; ++e) {
        const u32 self = u32(list) << 8 | u32(e - kLists[list]);
        if (!(raw ? fileLoadEx(e->fileId, done, &self, 4, &o) : fileLoad(e->fileId, done, &self, 4))) gFailed = 1;
    }
}

// Written with subtractions so that no sum can overflow: 4 bytes in a block of 16 pass at offsets
// 0 to 12. With bytes 0, the block's very end passes too.
bool inBlock(u32 at, u32 bytes, u32 base, u32 size) { return at >= base && bytes <= size && at - base <= size - bytes; }

// Entry i of a relocated block with the bytes to the next entry or the end.
// Entries never point back into the block's header or table, which the
// handlers' rewrites would otherwise change under them.
ByteTable entryOf(u32 block, u32 size, int i) {
    // The block's second word is the address of its entry table. The table's end is worked out in
    // 64 bits so that a large count cannot wrap it.
    const u32 at = chrBlockEntry(block, i), table = rd32(block + 4);
    const u64 tableEnd = u64(table) + 4 * u64(chrBlockCount(block));
    if (!at || !inBlock(at, 0, block, size) || at < tableEnd || (at < block + 8)) return {};
    u32 end = block + size;
    const u32 next = chrBlockEntry(block, i + 1);
    // An entry at 0x1020 followed by one at 0x1060 is 0x40 bytes long. A next entry that is lower
    // or outside the block is ignored, and the length then runs to the block's end.
    if (next > at && next <= end) end = next;
    return {at, end - at};
}

// Words that are offsets from `from` become addresses, when they land inside the block.
bool absolute(u32 word, u32 from, u32 block, u32 size) {
    // An offset of 0 stays 0 and counts as success. A word may be converted only once per load,
    // since a second pass would take the address for an offset.
    if (!inBlock(word, 4, block, size)) return false;
    const u32 off = rd32(word);
    if (off == 0) return true;
    if (!inBlock(from + off, 0, block, size) || from + off < from) return false;
    wr32(word, from + off);
    return true;
}

bool installTables(SharedFileEntry* e, u32 block, u32 size) {
    switch (e->parameter) {
    case 0: {
        gShape = entryOf(block, size, 0);
        const ByteTable light = entryOf(block, size, 1);
        // One offset that fails clears gShape, which also ends the loop through its condition, so
        // a half-converted table is never published.
        for (u32 i = 0; i < 6 && gShape.at; ++i)
            if (!absolute(gShape.at + 4 * i, gShape.at, block, size)) gShape = {};
        bool ok = light.at != 0;
        // Two words lead to a record each. A record's second word is also counted from the start
        // of the light table, not from the record.
        for (u32 i = 0; i < 2 && ok; ++i) {
            ok = absolute(light.at + 4 * i, light.at, block, size);
            const u32 record = ok ? rd32(light.at + 4 * i) : 0;
            if (ok && record) ok = absolute(record + 4, light.at, block, size);
        }
        // A failed table is passed on as 0 with length 0, which replaces whatever was set before.
        chrSetLightTable(ok ? light.at : 0, ok ? light.length : 0);
        return gShape.at != 0 && ok;
    }
    case 1:
        gTables[CHR_TABLE_MODEL_BYTES_0] = entryOf(block, size, 0);
        gTables[CHR_TABLE_ALT_MODEL] = entryOf(block, size, 1);
        return gTables[CHR_TABLE_MODEL_BYTES_0].at && gTables[CHR_TABLE_ALT_MODEL].at;
    case 2:
        gTables[CHR_TABLE_MODEL_BYTES_1] = entryOf(block, size, 0);
        return gTables[CHR_TABLE_MODEL_BYTES_1].at != 0;
    case 3:
        gTables[CHR_TABLE_BODY_VARIANT] = entryOf(block, size, 0);
        return gTables[CHR_TABLE_BODY_VARIANT].at != 0;
    case 4: {
        const ByteTable list = entryOf(block, size, 0);
        gKitGroups = list.at;
        gKitGroupCount = 0;
        // The last value that fits is never counted: 12 bytes hold six values, and at most five
        // count. Values 3, 5, 2, 0 give a count of 3, as the first value of 0 or less ends the
        // list.
        const u32 most = list.at && size - (list.at - block) >= 2 ? (size - (list.at - block)) / 2 - 1 : 0;
        while (gKitGroupCount < most) {
            s16 v;
            std::memcpy(&v, ptrOf(list.at + 2 * gKitGroupCount), 2);
            if (v <= 0) break;
            ++gKitGroupCount;
        }
        return list.at != 0;
    }
    }
    return false;
}

}  // namespace

// Takes over the raw buffer: each path frees it, so the caller must not use it afterwards.
void chrSharedRawDone(SharedFileEntry* e, const void* raw, u32 size) {
    sync();
    const auto* h = static_cast<const PackedHeader*>(raw);
    if (!raw || !packCheck(h, size)) {
        logf("chr: shared file 0x%05x did not arrive", e->fileId);
        gFailed = 1;
        if (raw) memFree(const_cast<void*>(raw));
        return;
    }
    const bool listD = listOf(e) == CHR_LIST_D;
    const u32 packedLen = h->storedSize + kPackedHeaderSize;
    // a later load reuses the copy; one that no longer fits it is refused
    if (e->packedCopy) {
        const auto* old = mem::ptr<const PackedHeader>(e->packedCopy);
        // Both sizes are compared because neither room is allocated again: the packed bytes must
        // fit the old copy and the expanded bytes the old data block.
        if (old->storedSize < h->storedSize || packOutputSize(old) < packOutputSize(h)) {
            gFailed = 1;
            memFree(const_cast<void*>(raw));
            return;
        }
    } else {
        e->packedCopy = mem::addrOf(listD ? memAllocAligned(kListDHeap, 16, packedLen) : gfxVolatileAllocTop(packedLen));
    }
    if (!e->packedCopy) {
        logf("chr: shared file 0x%05x has no room for its copy", e->fileId);
        gFailed = 1;
        memFree(const_cast<void*>(raw));
        return;
    }
    std::memcpy(ptrOf(e->packedCopy), raw, packedLen);
    memFree(const_cast<void*>(raw));
    if (listD) gListDBytes += packOutputSize(h);
    installEntry(e);
}

// Takes over the loader's block. A block from an earlier load is freed first, so pointers handed
// out from it end here. When the install fails, the new block stays with the entry until the next
// load frees it.
void chrSharedTableDone(SharedFileEntry* e, u32 block, u32 size) {
    sync();
    if (e->data) memFree(ptrOf(e->data));
    e->data = block;
    if (!chrRelocate(block, size) || !installTables(e, block, size)) {
        logf("chr: shared file 0x%05x failed", e->fileId);
        gFailed = 1;
        return;
    }
    logf("chr: shared file 0x%05x installed, %u bytes", e->fileId, size);
}

// Only starts the loads; the tables fill later, as the completions run. A caller that reads them
// straight away can still find zeros.
void chrLoadSharedData() {
    sync();
    chrSetCharHeap(1);
    load(CHR_LIST_A, rawDone, true);
    chrLoadResource(0);
    load(CHR_LIST_B, rawDone, true);
    load(CHR_LIST_E, rawDone, true);
    load(CHR_LIST_F, rawDone, true);
    load(CHR_LIST_C, tableDone, false);
    gListDBytes = 0;
    load(CHR_LIST_D, rawDone, true);
}

// List C is left out because it keeps no packed copy to expand. Entries without a copy are
// skipped, so this may run before all files have arrived.
void chrRestoreTextureLists() {
    sync();
    for (int l : {CHR_LIST_A, CHR_LIST_B, CHR_LIST_E, CHR_LIST_F})
        for (SharedFileEntry* e = kLists[l]; e->fileId != kEnd; ++e)
            if (e->packedCopy) installEntry(e);
    gListDBytes = 0;
    for (SharedFileEntry* e = gListD; e->fileId != kEnd; ++e)
        if (e->packedCopy) {
            gListDBytes += blockSize(e);
            installEntry(e);
        }
}

// Drops the addresses without freeing the blocks, as suits a console whose memory has been
// cleared. With live blocks, their memory would stay allocated with nothing pointing to it.
void chrResetSharedData() {
    for (SharedFileEntry* l : kLists)
        for (SharedFileEntry* e = l; e->fileId != kEnd; ++e) e->data = e->packedCopy = 0;
    std::memset(gDefaultAnims, 0, sizeof gDefaultAnims);
    std::memset(gModels, 0, sizeof gModels);
    std::memset(gModelEnds, 0, sizeof gModelEnds);
    std::memset(gTables, 0, sizeof gTables);
    gShape = {};
    gKitGroups = gKitGroupCount = 0;
    gListDBytes = 0;
    gFailed = 0;
    gCharHeap = 1;
    chrSetLightTable(0, 0);
}

const SharedFileEntry* chrSharedList(int list) {
    sync();
    return list >= 0 && list < CHR_LISTS ? kLists[list] : nullptr;
}
const SharedFileEntry* chrSharedListA() { return chrSharedList(CHR_LIST_A); }
const void* chrDefaultAnimation(u32 i) {
    sync();
    return i < kChrDefaultAnimations ? ptrOf(gDefaultAnims[i]) : nullptr;
}
u32 chrSharedModel(u32 i) {
    sync();
    return i < kChrSharedModels ? gModels[i] : 0;
}
u32 chrSharedModelBytes(u32 i) {
    if (i >= kChrSharedModels || !gModels[i]) return 0;
    u32 end = gModelEnds[i];
    // The next slot may belong to another file, so it counts only when it lies inside this block.
    // A model at 0x1000 in a block that ends at 0x1800 has 0x400 bytes when the next is at 0x1400,
    // and 0x800 when the next is at 0x2000.
    if (i + 1 < kChrSharedModels && gModels[i + 1] > gModels[i] && gModels[i + 1] <= end) end = gModels[i + 1];
    return end - gModels[i];
}
int chrSharedDataFailed() { return gFailed; }
u32 chrSharedListDBytes() { return gListDBytes; }
const u8* chrSharedByteTable(int table, u32* length) {
    sync();
    // An unknown table number reads as an empty table: length 0 and a null result.
    const ByteTable t = table >= 0 && table < CHR_BYTE_TABLES ? gTables[table] : ByteTable{};
    if (length) *length = t.length;
    return t.at ? ptrOf(t.at) : nullptr;
}
u32 chrBodyShapeTable(u32* length) {
    if (length) *length = gShape.length;
    return gShape.at;
}
const s16* chrKitBankGroups(u32* count) {
    // The values are read in place in list C's block, so the pointer lasts only until that file is
    // loaded again.
    if (count) *count = gKitGroupCount;
    return gKitGroups ? mem::ptr<const s16>(gKitGroups) : nullptr;
}
void chrSetCharHeap(s32 heap) { gCharHeap = heap; }
s32 chrCharHeap() { return gCharHeap; }
