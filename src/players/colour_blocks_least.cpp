// Least forms of the colour-block refresh from the database and of the two
// materials: every character uses block 0 and keeps its textures.
#include "players/colour_blocks.h"

u8 chrColourBlockOf(const CharacterRecord*) { return 0; }
void chrApplyBodyMaterial(CharacterRecord*) {}
void chrApplyColourBlockMaterial(CharacterRecord*) {}
