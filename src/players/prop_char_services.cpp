/*
 * Null-checked steps for the presentation characters: two low-byte-first bytes become the kit
 * model id, three steps each acquire a cache entry, and the last tries the build.
 */
#include "players/prop_char_services.h"

#include "players/body_cache.h"
#include "players/character_build.h"
#include "players/character_record.h"
#include "players/kit_model_cache.h"
#include "players/model_data_cache.h"

void chrCopyAppearance(CharacterRecord* c, const u8* source) {
    if (c && source) c->kitModelId = u16(source[0] | source[1] << 8);
}

void chrSetupTexturesA(CharacterRecord* c) {
    if (c) chrKitModelAcquire(c);
}

void chrSetupTexturesB(CharacterRecord* c) {
    if (c) chrBodyAcquire(c);
}

void chrSetupTexturesC(CharacterRecord* c) {
    if (c) chrModelDataAcquire(c);
}

int chrFinishSetup(CharacterRecord* c) {
    if (!c) return 0;
    // Only state 0 is raised, so a repeated call keeps a later state.
    if (c->modelState == 0) c->modelState = 1;
    return chrBuildModel(c);
}
