// Character motion resource slots: which motion file each slot holds, where it
// is loaded, and its install into the motion bank.
#pragma once
#include "console/types.h"

inline constexpr s32 kChrResourceSlots = 11;
struct CharacterResourceSlot {
    u32 group;        // number passed to the installation hook
    u32 fileId;       // 0: none set yet
    u32 data;         // installed motion block; 0 = not loaded
    u32 firstMotion;
    s32 area;         // memory area the block lives in
    u8 failed;        // the last load was refused or its file did not arrive
    u8 reserved[7];
};
static_assert(sizeof(CharacterResourceSlot) == 28);

CharacterResourceSlot* chrResourceSlots();  // the 11 slots
void chrResetResourceSlots();               // the initial table, nothing loaded
void chrLoadResource(int slot);             // into the raw buffer of the slot's area
void chrLoadResourceTo(int slot, int area); // into a buffer the loader allocates
void chrFreeResource(int slot);             // frees the slot's data (marFree) and clears it
int chrIsResourceLoaded(int slot);
int chrIsResourceRequestDone(int slot);
int chrIsResourceFailed(int slot);
u32 chrGetLoadedFileId(int slot);
void chrSetResourceFileId(int slot, u32 fileId);
void chrPromoteReadAhead();                 // the file read ahead in slot 6 becomes slot 5's
int chrResourceInUse(int slot);             // always 0: the layouts keep slot 0 where they ask this
void chrResourceIdle();
void chrSetInstallHook(void (*hook)(u32 group));

// Buffer for a read-ahead of the file: the last bytes of area 11, or a heap
// block when a heap lies over it; null when the file does not fit area 11.
void* chrReadAheadTarget(u32 fileId);

// Installs an unpacked motion file of `size` bytes (relocated by this call)
// with its first motion at `first`. 0 when the block is refused: then nothing
// of the bank is written.
int chrInstallMotions(u32 first, void* block, u32 size);
void chrLoadResourceFile(int slot, u32 file);   // the same with that file
u32 chrLoadRequests();                      // loads asked of chrLoadResource
