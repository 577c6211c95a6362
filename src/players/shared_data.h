// Data every character shares, from fixed lists of files: the default
// animations (list A), the shared models (B), the character texture sets (E,
// and F in VRAM), the lookup tables (C) and the expression files (D). Files of
// lists A, B, E, F and D keep a packed copy that survives a lend of the
// volatile memory, so the rebuild re-expands them into the same place.
#pragma once
#include "console/types.h"

struct SharedFileEntry {
    u32 fileId;      // 0xFFFFFFFF ends a list
    u32 parameter;   // first index in the install table
    u32 data;        // the expanded, relocated block; 0 before the first load
    u32 packedCopy;  // the packed file kept for the rebuild
};
static_assert(sizeof(SharedFileEntry) == 16);

inline constexpr u32 kChrDefaultAnimations = 8;
inline constexpr u32 kChrSharedModels = 14;

enum ChrSharedList : int { CHR_LIST_A, CHR_LIST_B, CHR_LIST_C, CHR_LIST_D, CHR_LIST_E, CHR_LIST_F, CHR_LISTS };

void chrLoadSharedData();
void chrResetSharedData();   // entries, tables and the failed flag as at start
const SharedFileEntry* chrSharedList(int list);
const SharedFileEntry* chrSharedListA();
// Entry i of the default animation table (entry 0 is the default motion); null when absent.
const void* chrDefaultAnimation(u32 i);
// Entry i of the shared model table (0 when absent), and the bytes from it to
// the next entry of its file or the file's end.
u32 chrSharedModel(u32 i);
u32 chrSharedModelBytes(u32 i);
int chrSharedDataFailed();   // a file did not arrive or did not fit its pool
u32 chrSharedListDBytes();   // the expanded bytes of list D

// The one-byte tables of list C, with their lengths.
enum ChrByteTable : int {
    CHR_TABLE_MODEL_BYTES_0,
    CHR_TABLE_ALT_MODEL,
    CHR_TABLE_MODEL_BYTES_1,
    CHR_TABLE_BODY_VARIANT,
    CHR_BYTE_TABLES
};
const u8* chrSharedByteTable(int table, u32* length);
// The body-shape range table (its six offsets made absolute) and its bytes.
u32 chrBodyShapeTable(u32* length);
// The leading positive values of file 0x286's list.
const s16* chrKitBankGroups(u32* count);

// The heap the character caches use for what lies outside their pools.
void chrSetCharHeap(s32 heap);
s32 chrCharHeap();

// Raw completion of a list's entry (the file loader calls it on the expander thread).
void chrSharedRawDone(SharedFileEntry* e, const void* raw, u32 size);
// List C's handler of the entry: the loader's expanded block.
void chrSharedTableDone(SharedFileEntry* e, u32 block, u32 size);
