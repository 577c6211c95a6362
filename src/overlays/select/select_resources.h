// The set-up menus' resource list: what the main menu asks the overlay to load
// (by request kind), loaded through the menu toolkit's resource lists and
// given back at the unload. The list lives in the overlay's own area.
#pragma once

#include "console/types.h"
#include "menu/menu_resources.h"

inline constexpr u32 kSloResListMax = 40;

// Request kinds: 0 and 1 a texture file by language slot, 2 a font, 3 a
// layout, 4 a message file by slot; 5 (the background pack) and 7 (the
// list's last word) name no file here.
enum : u32 { SLO_RES_TEXTURE = 0, SLO_RES_PICTURES = 1, SLO_RES_FONT = 2, SLO_RES_LAYOUT = 3, SLO_RES_MESSAGES = 4 };

// Starts the load of a resource nobody holds yet and keeps it in the list.
void sloResListAdd(MnResEntry* list, u32* count, u32 kind, u32 id, s32 keepHeap = -1);
int sloResListLoaded(const MnResEntry* list, u32 count);
void sloResListDrop(MnResEntry* list, u32* count, u32 kind, u32 id);
// Takes an entry out of the list without releasing it: 1 and the entry in
// *out when the list held it. The taker gives it back (mnResListRelease);
// picture files (kind 1) are not taken.
int sloResListTake(MnResEntry* list, u32* count, u32 kind, u32 id, MnResEntry* out);
void sloResListRelease(MnResEntry* list, u32* count);
