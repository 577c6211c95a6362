// The custom emblem store of the football database (slot 17): large emblems
// (256 colours, ids 354-383) and small ones (16 colours, 384-443) sharing 30
// blocks, and the two user teams' emblems (444, 445) in their team blocks.
#pragma once

#include "console/types.h"

inline constexpr u32 kCustomEmblemLargeBytes = 5184;   // header, 1,024 palette bytes, 4,096 pixels
inline constexpr u32 kCustomEmblemSmallBytes = 2176;   // header, 64 palette bytes, 2,048 pixels (two a byte)
inline constexpr u32 kCustomEmblemHeaderBytes = 64;
inline constexpr u8 kCustomEmblemNoSlot = 93;
inline constexpr s32 kCustomEmblemNoId = 460;

// Header (0), palette (1) or pixels (2) of a storage slot (0-29 large, 30-89
// small, 91/92 the user teams); null where the store holds none.
u8* dbCustomEmblemPart(u32 slot, int part);
u8* dbCustomEmblemHeader(s32 emblemId);
u8* dbCustomEmblemPalette(s32 emblemId);   // 1,024 bytes (64 for kind 1)
u8* dbCustomEmblemPixels(s32 emblemId);    // 4,096 bytes (2,048 for kind 1); null when missing
const u8* dbTeamCustomEmblemPalette(u16 team);
const u8* dbTeamCustomEmblemPixels(u16 team);
int dbCustomEmblemKind(s32 emblemId);      // 2 large layout, 1 small, 0 not custom
int dbTeamCustomEmblemKind(u16 team);
int dbCustomEmblemExists(s32 emblemId);
int dbCustomEmblemCount(int small);
int dbCustomEmblemFree(int small);
s32 dbCustomEmblemIdOfSlot(u32 slot);      // 460 when the slot holds nothing
// Header, palette and pixels of the team's emblem, contiguous; the copy's id
// becomes newId unless it is 460. 1 when copied.
int dbCustomEmblemCopyOut(u8* out, u16 team, s32 newId);
s32 dbCustomEmblemFreeId(int small);       // the lowest free id of the kind, 460 when none
// Stores palette and pixels under the id (sizes by its kind); 1 when stored.
int dbCustomEmblemStore(const u8* palette, const u8* pixels, s32 emblemId, u8 editorByte);
int dbCustomEmblemStoreInStore(const u8* palette, const u8* pixels, s32 emblemId, u8 editorByte);
int dbCustomEmblemDelete(s32 emblemId);
void dbCustomEmblemCompact();
void dbCustomEmblemRebuildIndex();
