// The resident colour-block byte table of the player models: nine blocks of
// eight bytes, and the character's own block.
#pragma once

#include "console/types.h"

struct CharacterRecord;

inline constexpr u32 kChrColourBlocks = 9;
inline constexpr u32 kChrColourBlockBytes = 8;

// Every block back to 1, 0, 0, 0, 0, 0, 0, 0.
void chrColourBlocksReset();
// The byte at column (0-7) of block (0-8); the caller keeps both in range.
u8 chrColourBlockByte(int block, int column);
void chrSetColourBlockByte(int block, int column, u8 v);
// The character's colour block number, 0-8.
u8 chrColourBlockOf(const CharacterRecord* c);
// The body and colour-block materials of a character's model.
void chrApplyBodyMaterial(CharacterRecord* c);
void chrApplyColourBlockMaterial(CharacterRecord* c);
