/*
 * Passes colour-block questions on to the boot palettes and texture bindings.
 */
#include "players/colour_blocks.h"

#include "players/character_palettes.h"
#include "players/texture_binding.h"

// A block number is a boot model index, so both counts must agree.
static_assert(kChrColourBlocks == u32(kBootModels));

u8 chrColourBlockByte(int block, int column) { return chrBootFlag(block, column); }

u8 chrColourBlockOf(const CharacterRecord* c) { return c ? u8(chrBootModelIndex(c)) : 0; }

void chrApplyBodyMaterial(CharacterRecord* c) { chrBindTex101(c); }

void chrApplyColourBlockMaterial(CharacterRecord* c) { chrBindTex112(c); }
