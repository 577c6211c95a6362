// The presentation's object tables: seven slots loaded from files into model
// and texture entries, the temporary blocks in memory area 11, and the file
// table the presentation loads name by slot number.
#pragma once

#include "console/types.h"

struct FileLoadResult;
struct TexImage;

inline constexpr int kObjectTables = 7;
inline constexpr u32 kTableEntries = 140;

struct ObjectTable {
    u32 fileId;                  // 0: empty
    u32 block;                   // console address of the loaded data
    u32 entries[kTableEntries];  // slots 0-1: models 0-39, texture ids 60-99, textures 100-139; else 0-59
};
static_assert(sizeof(ObjectTable) == 568);

ObjectTable* stsTable(int slot);   // null past the seven
void stsTableLoad(u32 fileId, int slot);
// By the file table's slot `key`: into `slot`, into slot 2 (the animations) or slot 0 (the models).
void stsTableLoadByKeyInto(u32 key, int slot);
void stsTableLoadByKey(u32 key);
void stsTableLoadKey0(u32 key);
int stsTableIsLoaded(int slot);
void stsTableSwap(int a, int b);
void stsTableFree(int slot);
void stsTableFree01();
void stsTableFree23();
void stsTableFree56();
void stsTablesResetForMatch();
// Empties a slot whose block went with its heap: nothing is freed or unregistered.
void stsTableForget(int slot);

void stsTableOnRawLoaded(const FileLoadResult* r);
void stsTableOnRawTexLoaded(const FileLoadResult* r);
void stsTableParse(const FileLoadResult* r);
void stsTableParseTex(const FileLoadResult* r);
// The parse of a loaded block into a slot: 1 when taken (the slot then owns
// the block), 0 when the block does not hold what its table says.
int stsTableParseBlock(int slot, u8* block, u32 size);
int stsTableParseTexBlock(int slot, u8* block, u32 size);

// Up to three blocks stacked down from the top of memory area 11, or any
// heap when the area has no base, is full or the block does not fit.
void* stsTempAlloc(u32 size);
int stsTempBlocksInUse();
void stsTempFree(void* p);

void stsPropSetRawHeap(int heap);
void stsPropSetFinalHeap(int heap);
int stsPropGetFinalHeap();
void stsPropSetFileTable(const u32* table, u32 count);
u32 stsPropFileId(u32 slot);   // 0 past the table
