// The four kit appearance blocks of a match (each side's goalkeeper and
// outfield kits), built from the sides' kit colour records and kit choice
// bytes; the kit colour query of the kit clash check, the menus' fixed
// palette and the boot colour sets read from the database.
#pragma once

#include "console/types.h"

// Block (side 0-1, role 0 goalkeeper / 1 outfield); null outside.
u8* aprKitBlock(u32 side, u32 role);
void aprBuildTeamKitBlocks(u32 side);
void aprBuildKitBlock(u32 side, u32 block, u32 role);

// 1 and out = (red, green, blue, 255) when colour kind c of the kit (0-3)
// applies to its design, searched in design row d; 0 and out untouched otherwise.
int aprGetKitColour(u8* out, u16 team, int kit, int c, int d);
// Menu palette colour index (0-69), RGBA; nothing when out is null or the index is outside.
void aprGetPaletteColour(int index, u8* out);

void aprLoadBootColours(u32 set);
void aprLoadBootVariant(u32 set, u32 variant);
u8 aprLoadBootOption(u32 set, u32 k);
void aprLoadAllBootColours();

// The in-memory kit colour records of teams 329 and 330 (four 88-byte records each).
u8* tkitEditableSets();
