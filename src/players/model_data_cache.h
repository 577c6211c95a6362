// The player model cache: the per-player head models with their two
// textures (1400 + slot, 128 x 128 without palette; 1450 + slot, 64 x 64 with
// one), bent for the player's body variant. Slots 0-22 sit in fixed pools and
// are rebuilt after a lend of the volatile memory; 23-26 use the character heap.
#pragma once
#include "console/types.h"

#include <cstddef>

struct CharacterRecord;
struct TexImage;

struct PlayerModelEntry {
    u32 key;             // the player-model file
    u32 modelSize;
    u8 state;            // 0 free, 1 loading, 2 ready, 3 and 4 stale
    u8 users;
    u8 slot;
    u8 variant;          // the body variant it is bent for; 3 and above not bent
    u32 model;
    Ptr32<TexImage> large;
    Ptr32<TexImage> small;
    u32 packedCopy;
    u32 packedLength;
    u8 failed;           // 1: its file did not arrive or does not fit its pool
    u8 pad33[3];
};
static_assert(sizeof(PlayerModelEntry) == 36);
static_assert(offsetof(PlayerModelEntry, model) == 12 && offsetof(PlayerModelEntry, packedLength) == 28);

inline constexpr int kModelDataSlots = 27;

void chrModelDataAcquireAll();
void chrModelDataAcquire(CharacterRecord* c);
PlayerModelEntry* chrModelDataLookup(CharacterRecord* c);
// The entry of the character's model, started loading when new; null when
// every candidate slot is in use.
PlayerModelEntry* chrModelDataGet(CharacterRecord* c);
void chrModelDataRelease(CharacterRecord* c, int freeUnused);
void chrModelDataFree(PlayerModelEntry* e);
void chrModelDataReleaseAll();
u32 chrModelDataReleaseFlag();
void chrModelDataSetReleaseFlag(u32 on);
u32 chrModelDataKey(CharacterRecord* c);
u8 chrModelDataByte(CharacterRecord* c);
void chrModelDataPrefetch(CharacterRecord* c);
s32 chrModelDataKeyOffset();
void chrModelDataAllocBuffers();
void chrRestoreModelData();

PlayerModelEntry* chrModelDataEntry(int slot);
PlayerModelEntry* chrModelDataRef(u32 index);
// Raw completion of a pool slot's file (the loader's expander thread).
void chrModelDataRawDone(PlayerModelEntry* e, const void* raw, u32 size, bool freeRaw);
