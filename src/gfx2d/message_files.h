// Message tables: every menu text is found by a 32-bit MsgId (block << 16 |
// entry) in the message files loaded. Blocks are shared by block id.
#pragma once

#include "console/types.h"
#include "gfx2d/text_language.h"

#include <cstddef>

using MsgId = u32;

struct MsgEntry {             // 12 bytes in a block
    s16 entryId;
    u16 shortId;              // entry id of a shorter text of the same message, 0 none
    u8 unused4[4];
    u32 text;                 // offset from the block start; the address once loaded
};
static_assert(sizeof(MsgEntry) == 12);
static_assert(offsetof(MsgEntry, text) == 8);

struct MsgBlock {
    u32 count;
    u16 blockId;
    u16 unused6;
    // count MsgEntry records follow
};
static_assert(sizeof(MsgBlock) == 8);

struct MsgBlockRef {          // keep heap
    u32 useCount;             // loaded tables that refer to the block
    Ptr32<MsgBlock> block;
    Ptr32<MsgBlockRef> prev, next;
};

struct MsgTable {             // keep heap
    u32 key;                  // the file id
    s32 blockCount;
    Ptr32<Ptr32<MsgBlockRef>> blocks;
    Ptr32<MsgTable> prev, next;
};

// heaps: {load heap, keep heap}; null: the current heap for both.
void msgLoad(u32 fileId, const s32* heaps);
void msgLoadCur(u32 fileId);
struct FileLoadResult;
void msgOnLoaded(const FileLoadResult* result);
// Builds a table from a message file image of size bytes (relocated in place,
// then freed); 0 when the file is bad, and nothing is kept of it.
int msgBuildTable(u32 fileId, void* file, u32 size, s32 keepHeap);
void msgUnload(u32 fileId);
void msgUnload2(u32 fileId);
void msgUnloadAll();
MsgTable* msgFindTable(u32 fileId);
MsgTable* msgFindTableOf(MsgId id);
const MsgEntry* msgFindEntry(const MsgTable* table, MsgId id);
const char* msgGetTextIn(const MsgTable* table, MsgId id);
const char* msgGetText(MsgId id);
int msgIsLoaded(u32 fileId);
u32 msgBlockUseCount(u16 blockId);   // 0 when no loaded table holds the block

// Texture files of the texture handles, as the boot loads them.
