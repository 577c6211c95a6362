// The characters' own textures by fixed id: palettes of skin, head and boots,
// shirt names and numbers, the composed kits in three sizes and a few helpers,
// made once in a fixed order and given their headers back after the volatile
// memory returns.
#pragma once
#include "console/types.h"

void chrCreateTextures();
// Headers again for every texture of the volatile block and VRAM still registered.
void chrRestoreTextureHeaders();
void chrFreeTextures(int count, const u32* ids);
void chrDropTexture(u32 id, int free);
// The composition cache's heap textures and state, then the player model data.
void chrReleaseCharacterData();
// The last step of the match model set-up; it has nothing to do.
void chrAfterModelSetup();
