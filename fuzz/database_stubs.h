// What the football database calls outside itself, for its fuzz targets: no
// mode owns any id, no overlay is resident, the heap is a bump allocator over
// console memory, and the loader refuses every request.
#pragma once

#include "console/memory.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "screens/setup/setup_flow.h"
#include "support/fuzz_console.h"

namespace fuzzstub {
// Spans 15 MiB of console memory. The targets reset it at the start of each input, which ends the
// life of every block handed out before, so no pointer from it may be kept across inputs.
inline fuzz::BumpPool gPool{0x09000000, 0x09F00000};
}

// The heap id is ignored, so all heaps draw on the one pool. These definitions are not inline: a
// program can include this header in one source file only, or the linker finds duplicates.
void* memAlloc(HeapId, u32 size) { return fuzzstub::gPool.take(size); }
void* memCalloc(HeapId, u32 n, u32 size) { return fuzzstub::gPool.takeZeroed(n, size); }
void* memCallocAny(u32 n, u32 size) { return memCalloc(1, n, size); }
// Blocks stay taken until the pool is reset, so one input's allocations add up even when the code
// under test frees them.
s32 memFree(void*) { return 0; }
HeapId memHeapOfPointer(const void*) { return -1; }
HeapId memGetCurrentHeap() { return 1; }

// The callback is dropped without being called, so nothing that waits for loaded data gets any.
int fileLoadEx(FileId, FileLoadCallback, const void*, u32, const FileLoadOptions*) { return 0; }
int fileLoadFlags(FileId, FileLoadCallback, const void*, u32, u32) { return 0; }
// Answers done for any file, so a loop polling for completion ends at once although nothing was
// loaded.
int fileIsDone(FileId) { return 1; }
u32 fileGetSize(FileId) { return 0; }

OverlayId ovlGetAreaOverlay(OverlayAreaId) { return -1; }
int ovlIsAreaReady(OverlayAreaId) { return 0; }
int ovlLoad(OverlayId) { return 0; }
void ovlClearArea(OverlayAreaId) {}
u32 ovlGetFileId(OverlayId) { return 0xFFFFFFFF; }
u32 ovlAreaFixedBase(OverlayAreaId) { return 0; }   // no mode block is laid

u8 gwbGameMode() { return 0; }
s32 flowGetMode(int) { return 0; }
u32 cfgGet(int) { return 1; }
// A constant keeps runs repeatable: the same input takes the same path.
int rndInt(int) { return 0; }
u8 onlIsOnline() { return 0; }
const char* msgGetText(u32) { return nullptr; }
const char* msgGetTextMapped(u32) { return nullptr; }
u16 cmtDefaultNameCall(u32, u32) { return 0xffff; }
// Allocated on the first call and then kept. The pointer outlives the input, and nothing here
// clears the record between inputs.
MatchSetup* mstSetup() {
    static MatchSetup* s = mem::staticRecord<MatchSetup>();
    return s;
}

// Mode overlays: never resident here, so never called; present to link.
struct EmblemName;
const EmblemName* dboEmblemNames() { return nullptr; }
int lpoProgState() { return 0; }
void* lpoModePlayerRecord(u32) { return nullptr; }
// Goes with the null record above: callers get 255 here, not 0, which could be read as the first
// slot.
u32 lpoModePlayerSlot(u32) { return 255; }
int lpoOwnsPlayer(u32) { return 0; }
u32 lpoModeTeamPlayerId(u32, u32, u32) { return 0; }
u32 lpoSquadPlayerId(u32, u32) { return 0; }
u32 lpoSquadShirtNumber(u32, u32) { return 255; }
void lpoSetSquadShirtNumber(u32, u32, u32) {}
u32 lpoUserTeamId() { return 0xffff; }
void* faoModePlayerRecord(u32) { return nullptr; }
void* faoCareerPlayerRecord() { return nullptr; }
u32 faoTeamPlayerInfo(u32, u32) { return 0; }
u32 faoTeamShirtNumber(u32, u32) { return 255; }
u32 faoSquadPlayerId(u32, u32) { return 0; }
u32 faoSquadShirt(u32, u32) { return 0; }
void* cmoModePlayerRecord(u32) { return nullptr; }
void* cmoPlayerAbilities(u32) { return nullptr; }
void* cmoSpecialPlayerAbilities() { return nullptr; }
u32 cmoTeamPlayerId(u32, u32) { return 0; }
u32 cmoUserTeamPlayerId(u32) { return 0; }
void* sloPlayerRecord(u32) { return nullptr; }
u32 sloSquadPlayerId(u32, u32) { return 0; }
void* lcoPlayerRecord(u32) { return nullptr; }
