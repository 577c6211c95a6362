// The binding of the characters' textures and palettes to their models'
// texture slots, step by step, as the model kinds' restore callbacks run them.
#pragma once
#include "console/types.h"

struct CharacterRecord;

void chrSetupGroundShadows(CharacterRecord* c);
void chrSetModelPalette(CharacterRecord* c, u32 texId, u32 paletteId);
void chrSetModelTexture(CharacterRecord* c, u32 texId, u32 newTexId);
void chrBuildSkinPalette(CharacterRecord* c, u32 paletteId);
void chrBindTex101(CharacterRecord* c);
void chrBindTex102(CharacterRecord* c);
void chrBindTex103(CharacterRecord* c);
void chrBindTex104(CharacterRecord* c);
void chrBindTex106(CharacterRecord* c);
void chrBindTex111(CharacterRecord* c);
void chrBindTex112(CharacterRecord* c);
void chrBindTex121(CharacterRecord* c);
void chrBindTex124(CharacterRecord* c);
void chrBindNameNumber(CharacterRecord* c);
