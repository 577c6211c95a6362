// Data every character shares, from fixed lists of files: the default
// animations (list A). Each file keeps a packed copy in the volatile top, so
// the rebuild after a lend re-expands it into the same place.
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

void chrLoadSharedData();
void chrResetSharedData();   // entries, tables and the failed flag as at start
const SharedFileEntry* chrSharedListA();
// Entry i of the default animation table (entry 0 is the default motion); null when absent.
const void* chrDefaultAnimation(u32 i);
int chrSharedDataFailed();   // a file did not arrive or did not fit its pool

// The heap the character caches use for what lies outside their pools.
void chrSetCharHeap(s32 heap);
s32 chrCharHeap();

// Raw completion of list A (the file loader calls it on the expander thread).
void chrSharedRawDone(SharedFileEntry* e, const void* raw, u32 size);
