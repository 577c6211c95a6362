// Per-language data: seven files of relocatable blocks whose entries are packed
// sub-blocks, expanded into the destinations callers set before each load.
#include "football/database.h"
#include "football/match_team_data.h"

#include "console/log.h"
#include "console/memory.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"
#include "runtime/reloc_block.h"

#include <array>

namespace {

// File f owns sub-blocks kFirstSub[f] up to kFirstSub[f + 1] - 1, so file 4 has 24-32. The extra
// last entry closes file 6 and must equal the number of sub-blocks.
constexpr u8 kFirstSub[kLangFiles + 1] = {0, 7, 18, 21, 24, 33, 34, 40};
// Language 5 has its own ids for files 0, 2 and 3; the other four match the table below.
constexpr u32 kFileIdsLang5[kLangFiles] = {0x10032, 0x10039, 0x10036, 0x10034, 0x288, 0x10038, 0x10031};
constexpr u32 kFileIdsOther[kLangFiles] = {0x287, 0x10039, 0x10037, 0x10035, 0x288, 0x10038, 0x10031};

// Expanded sizes in bytes; 0 means that no size is listed here.
constexpr std::array<u32, kLangSubBlocks> kSizes = {
    618760, 3450, 9216, 1725, 4608, 0, 0,        // file 0
    0, 260, 2080, 832, 104, 104, 0, 0, 1440, 576, 0,  // file 1
    0, 0, 0,                                      // file 2
    0, 0, 0,                                      // file 3
    30552, 87480, 456, 7296, 704, 20088, 1296, 12312, 0,  // file 4
    828,                                          // file 5
    1492, 373, 373, 1492, 1492, 373};             // file 6


// An address of 0 means nobody wants the sub-block, and expansion skips it.
struct Destination {
    u32 addr;
    u32 capacity;
};

std::array<Destination, kLangSubBlocks> gDest{};
std::array<u32, kLangFiles> gPending{};   // file id of a pending load, 0 none
FileLoadOptions gOptions{0, 0, 0, 1, 1};
// One bit per sub-block; 40 of them need the 64-bit type.
u64 gFailedSubs = 0;
u32 gFailedFiles = 0;

void clearDestinations(u32 first, u32 count) {
    for (u32 j = first; j < first + count && j < kLangSubBlocks; ++j) gDest[j] = {};
}

// The file (0-6) of a loaded file id for the current data language; -1 none.
int fileOf(u32 id) {
    // Compares with the language at completion, so switching language during a load can leave its
    // id unrecognised.
    const u32 lang = dbLanguage();
    for (u32 f = 0; f < kLangFiles; ++f)
        if (dbLangFileId(f, lang) == id) return int(f);
    return -1;
}

}  // namespace

u32 dbLangFileId(u32 file, u32 language) {
    if (file >= kLangFiles) return 0;
    return language == 5 ? kFileIdsLang5[file] : kFileIdsOther[file];
}

// Accepts file == kLangFiles as well, so a count can be had by subtracting neighbours.
u32 dbLangFirstSubBlock(u32 file) { return file <= kLangFiles ? kFirstSub[file] : kLangSubBlocks; }

u32 dbLangDataSize(u32 sub) { return sub < kLangSubBlocks ? kSizes[sub] : 0; }

u32 dbLangDataCapacity(u32 sub) {
    // The team tables of file 1 whose sub-blocks list no size of their own.
    if (sub == kSubRoleSlots || sub == kSubFormationsMain || sub == kSubTacticsMain) return mtdTeamTableCapacity(sub);
    return dbLangDataSize(sub);
}

void dbLangDataSetSlot(void* buffer, u32 sub) { dbLangDataSetSlotSized(buffer, sub, dbLangDataCapacity(sub)); }

// Destinations last for one load: dbLangDataLoaded clears those of its file, so they must be set
// again before the next one.
void dbLangDataSetSlotSized(void* buffer, u32 sub, u32 capacity) {
    if (sub >= kLangSubBlocks) return;
    gDest[sub] = {mem::addrOf(buffer), buffer ? capacity : 0};
}

void* dbLangDataSlot(u32 sub) { return sub < kLangSubBlocks ? mem::ptr<void>(gDest[sub].addr) : nullptr; }

void dbLangDataSetHeap(s32 heap) {
    // A heap outside 1-28 falls back to heap 1.
    if (heap < 1 || heap > 28) heap = 1;
    gOptions.readHeap = gOptions.targetHeap = heap;
}

int dbLangDataLoad(u32 file) {
    if (file >= kLangFiles) return 0;
    const u32 id = dbLangFileId(file, dbLanguage());
    const int r = fileLoadEx(id, dbLangDataLoaded, nullptr, 0, &gOptions);
    // Only an accepted request is recorded, otherwise polling would wait on a load that never
    // began.
    if (r) gPending[file] = id;
    return r;
}

// Stops at the first unfinished file. A result of 1 means nothing is pending, not that the loads
// worked; the failure getters tell that.
int dbLangDataPollAll() {
    for (u32 f = 0; f < kLangFiles; ++f) {
        if (!gPending[f]) continue;
        if (!fileIsDone(gPending[f])) return 0;
        gPending[f] = 0;
    }
    return 1;
}

int dbLangDataExpand(u8* block, u32 size, u32 first, u32 count) {
    // Must run before the table is read, since the word at block + 4 is then used as an address.
    if (!block || size < sizeof(RelocBlock) || !fileRelocateBlock(block, size)) return 0;
    const u32 base = mem::addrOf(block);
    const s32 n = s32(rdU32(block));
    const u32 table = rdU32(block + 4);
    int ok = 1;
    for (u32 k = 0; k < count; ++k) {
        // k counts within this file's table, j across all files: entry 2 of file 4 is sub-block
        // 26.
        const u32 j = first + k;
        if (j >= kLangSubBlocks || !gDest[j].addr) continue;
        const u32 entry = s32(k) < n ? rdU32(mem::ptr<u8>(table + 4 * k)) : 0;
        if (entry == 0) continue;   // this language has no such table
        // Relocation checked the entry lies inside the block; the header and
        // payload must too, and the header sits on a word boundary.
        s64 got = -1;
        if (entry >= base && entry < base + size && (entry - base) % 4 == 0)
            got = packExpandInto(mem::ptr<const PackedHeader>(entry), base + size - entry, mem::ptr<void>(gDest[j].addr),
                                 gDest[j].capacity);
        if (got < 0) {
            logf("database: language sub-block %u damaged or larger than its %u-byte destination", j, gDest[j].capacity);
            // The loop goes on after a failure, so one damaged sub-block does not cost the others.
            gFailedSubs |= u64(1) << j;
            ok = 0;
        }
    }
    return ok;
}

void dbLangDataLoaded(const FileLoadResult* r) {
    const int f = fileOf(r->fileId);
    if (f < 0) {
        logf("database: language file 0x%05x is not one of this language's", r->fileId);
        // No file index is known on this path, so the buffer is released but destinations and heap
        // choice stay as they were.
        if (r->data) memFree(mem::ptr<void>(r->data));
        return;
    }
    const u32 first = kFirstSub[f], count = kFirstSub[f + 1] - first;
    if (!r->data) {
        logf("database: language file %d (0x%05x) did not load", f, r->fileId);
        gFailedFiles |= 1u << f;
    } else if (!dbLangDataExpand(mem::ptr<u8>(r->data), r->size, first, count)) {
        logf("database: language file %d (0x%05x) failed", f, r->fileId);
        gFailedFiles |= 1u << f;
    }
    // Runs after failures too, so a later load cannot write into buffers the caller may have given
    // up.
    clearDestinations(first, count);
    // The heap choice holds for one completed load, then returns to 1.
    gOptions.readHeap = gOptions.targetHeap = 1;
    // The buffer can go now because the sub-blocks were expanded into the callers' own memory.
    if (r->data) memFree(mem::ptr<void>(r->data));
}

u64 dbLangDataFailedSubBlocks() { return gFailedSubs; }
u32 dbLangDataFailedFiles() { return gFailedFiles; }
void dbLangDataClearFailures() {
    gFailedSubs = 0;
    gFailedFiles = 0;
}

void dbLangDataReset() {
    gDest = {};
    gPending = {};
    gOptions = {0, 0, 0, 1, 1};
    dbLangDataClearFailures();
}
