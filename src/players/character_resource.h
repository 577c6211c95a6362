// Character motion resource slots: which motion file each slot holds and where.
#pragma once

#include "console/types.h"

inline constexpr s32 kChrResourceSlots = 11;

struct CharacterResourceSlot {
    u32 group;        // number passed to the installation hook
    u32 fileId;       // 0: none set yet
    u32 data;         // installed motion block; 0 = not loaded
    u32 firstMotion;
    s32 area;         // memory area the block lives in
    u8 reserved[8];
};
static_assert(sizeof(CharacterResourceSlot) == 28);

CharacterResourceSlot* chrResourceSlots();  // the 11 slots
void chrFreeResource(int slot);             // frees the slot's data (marFree) and clears it
int chrIsResourceLoaded(int slot);
u32 chrGetLoadedFileId(int slot);
int chrResourceInUse(int slot);             // always 0: the layouts keep slot 0 where they ask this
void chrLoadResource(int slot);  // starts loading a slot's motion file
void chrLoadResourceFile(int slot, u32 file);   // the same with that file
u32 chrLoadRequests();
