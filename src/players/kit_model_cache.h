// The kit model cache: six entries of loaded and prepared kit models (slots
// 0-3 the match kits, 4 the special kits, 5 the extra characters') and one
// entry of the body parts most kit models share. Characters refer to entries;
// equal kits share one.
#pragma once
#include "console/types.h"
#include "players/kit_design.h"

struct CharacterRecord;

inline constexpr u32 kKitModelIds = 267;
inline constexpr int kKitModelSlots = 6;

struct KitModelTableEntry {
    u32 fileId;
    u32 kind;   // 0 the shared-parts kits, 1 the special kits
};
// The table entry of a kit model id; null past the table.
const KitModelTableEntry* chrKitModelTable(u32 id);

void chrKitModelAcquireAll();
void chrKitModelAcquire(CharacterRecord* c);
KitModelEntry* chrKitModelLookup(CharacterRecord* c);
// The entry for the character's kit, started loading when new; null for an id
// past the table or when every candidate slot is in use.
KitModelEntry* chrKitModelGet(CharacterRecord* c);
void chrKitModelRelease(CharacterRecord* c, int freeUnused);
void chrKitModelFree(KitModelEntry* e);
void chrKitModelReset();
void chrKitModelAllocBuffers();
void chrRestoreKitModelCache();

KitModelEntry* chrKitModelEntry(int slot);   // slots 0-5
KitModelEntry* chrKitModelShared();
KitModelEntry* chrKitModelRef(u32 index);    // the entry character index refers to
u8 chrKitModelCounter();
// A loaded pack of packed kit models: {count, count addresses by kit model id}; 0 none.
void chrKitModelSetPack(u32 pack);

// Completions (the file loader calls them on the expander thread).
void chrKitModelSharedDone(KitModelEntry* shared, const void* raw, u32 size);
void chrKitModelRawDone(KitModelEntry* e, const void* raw, u32 size);
