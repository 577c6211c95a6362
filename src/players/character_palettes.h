// The characters' own palettes: skin (9150 + n), head with eyes and facial
// hair (9200 + n) and boots (9350 + n), put together from the shared family
// palettes by ranges, blends and tints; and the boot models' colour table.
#pragma once
#include "console/types.h"

struct CharacterRecord;

inline constexpr int kBootModels = 9;
inline constexpr int kBootColourways = 4;
inline constexpr int kBootPieces = 9;

void chrBuildSkinPalette(CharacterRecord* c, u32 paletteId);
void chrBlendSkinEntry(CharacterRecord* c, u8 modelByte);
void chrBuildHeadPalette(CharacterRecord* c);
void chrBuildFacialHairRange(CharacterRecord* c, u32 paletteId);
void chrBuildBootPalette(CharacterRecord* c);

// Model and colourway are clamped to the table.
u16* chrBootColour(int model, int colourway, int piece);
void chrSetBootFlag(int model, int i, u8 value);
u8 chrBootFlag(int model, int i);
void chrInitBootTable();

// The skin tone (3 bits in the looks) as an index of the six-entry tables.
int chrSkinToneIndex(CharacterRecord* c);
int chrBootModelIndex(const CharacterRecord* c);

void chrRestoreCharTextures();
void chrRestoreSkinPalettes();
void chrRestoreHeadPalettes();
void chrRestoreFacialHairRanges();
void chrRestoreBootPalettes();
