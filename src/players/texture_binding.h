// The binding of the characters' textures and palettes to their models'
// texture slots, step by step, as the model kinds' set-up and restore
// callbacks run them; the ground shadows of a character; two switches the
// match and menu code loaded at run time use.
#pragma once
#include "console/types.h"

struct CharacterRecord;

void chrSetupGroundShadows(CharacterRecord* c);
// The ground-shadow mesh of the current light mode, with its half size; null outside modes 0-4.
const void* chrGroundShadowMesh(f32* half);
void chrSetModelPalette(CharacterRecord* c, u32 texId, u32 paletteId);
void chrSetModelTexture(CharacterRecord* c, u32 texId, u32 newId);   // texture and palette
void chrBindTex101(CharacterRecord* c);   // skin
void chrBindTex102(CharacterRecord* c);   // eyes, head details, body skin
void chrBindTex103(CharacterRecord* c);   // facial hair
void chrBindTex104(CharacterRecord* c);   // kit pictures
void chrBindTex106(CharacterRecord* c);   // shirt numbers
void chrBindTex111(CharacterRecord* c);   // face and head
void chrBindTex112(CharacterRecord* c);   // boots
void chrBindTex121(CharacterRecord* c);   // shirt name
void chrBindTex124(CharacterRecord* c);   // the team's decoration sheet
void chrBindNameNumber(CharacterRecord* c);
void chrSetTex1050Palette(CharacterRecord* c, int level);
void chrSetKitPartVariant(CharacterRecord* c, int value);
// Forgets the boot stamp on the shared boot texture (its set was expanded again).
void chrResetBootStamp();
