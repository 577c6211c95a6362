#include "players/texture_binding.h"

#include "gfx3d/model_instance.h"
#include "players/character_record.h"

// The character textures are not built yet: the binding steps leave the
// models' own textures in place. Setting a texture is the one step that
// needs nothing else, so it binds already.
void chrSetupGroundShadows(CharacterRecord*) {}
void chrSetModelPalette(CharacterRecord* c, u32 texId, u32 paletteId) {
    if (ModelInstance* inst = c ? c->instance.get() : nullptr) mdiSetPalette(inst, texId, paletteId);
}
void chrSetModelTexture(CharacterRecord* c, u32 texId, u32 newTexId) {
    if (ModelInstance* inst = c ? c->instance.get() : nullptr) mdiSetTexture(inst, texId, newTexId);
}
void chrBuildSkinPalette(CharacterRecord*, u32) {}
void chrBindTex101(CharacterRecord*) {}
void chrBindTex102(CharacterRecord*) {}
void chrBindTex103(CharacterRecord*) {}
void chrBindTex104(CharacterRecord*) {}
void chrBindTex106(CharacterRecord*) {}
void chrBindTex111(CharacterRecord*) {}
void chrBindTex112(CharacterRecord*) {}
void chrBindTex121(CharacterRecord*) {}
void chrBindTex124(CharacterRecord*) {}
void chrBindNameNumber(CharacterRecord*) {}
