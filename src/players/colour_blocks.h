// The colour blocks of the player models as the kind callbacks read them: the
// resident block table is the boot table the kit blocks refresh from the
// football database (nine blocks of eight bytes), a character's block is his
// boot model, and the two materials are the skin and boot bindings.
#pragma once

#include "console/types.h"

struct CharacterRecord;

inline constexpr u32 kChrColourBlocks = 9;
inline constexpr u32 kChrColourBlockBytes = 8;

// The byte at column (0-7) of block (0-8); 0 outside the table.
u8 chrColourBlockByte(int block, int column);
// The character's colour block number, 0-8.
u8 chrColourBlockOf(const CharacterRecord* c);
// The body and colour-block materials of a character's model; nothing without one.
void chrApplyBodyMaterial(CharacterRecord* c);
void chrApplyColourBlockMaterial(CharacterRecord* c);
