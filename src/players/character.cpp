// Least form until the character model build lands: no skeletons yet; the
// frame task runs the visibility pass, the detail level and the light step of
// every built character, and the match load's steps acquire the three caches.
#include "players/character.h"

#include "players/body_cache.h"
#include "players/character_build.h"
#include "players/character_levels.h"
#include "players/character_light.h"
#include "players/character_record.h"
#include "players/character_rebuild.h"
#include "players/kit_block_least.h"
#include "players/kit_cache.h"
#include "players/team_kits.h"
#include "runtime/flow_state.h"
#include "players/kit_model_cache.h"
#include "players/model_data_cache.h"
#include "players/player_appearance.h"
#include "stadium/scene_settings.h"

#include <cstring>

void chrBuildSkeletons() {}
void chrReleaseCaches(CharacterRecord* c, int freeing) {
    chrKitModelRelease(c, freeing);
    chrBodyRelease(c, freeing);
    chrModelDataRelease(c, freeing);
}
void chrMarkDirty(CharacterRecord* c) {
    if (c) c->refresh = 1;
}
void chrFrameTask() {
    chrUpdateVisibility();
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get()) {
        if (c->modelState != 2 || c->hidden) continue;
        if (!chrSelectLevel(c)) c->hidden = 1;
        chrUpdateLight(c);
    }
}

void chrRestoreKindData() {
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get()) chrRestoreKind(c);
}

// The scene's set lies in its file at any offset: it is applied from an aligned copy.
void chrMatchLoadPlayers() {
    static LightSet scene;
    const u8* s = stsGetLightSet();
    if (!s) {
        chrApplyLightSet(nullptr);
        return;
    }
    std::memcpy(&scene, s, sizeof scene);
    chrApplyLightSet(&scene);
}

void chrMatchAcquireAll() {
    pmdSetupPlayerModels();
    chrFillSampleKitBlocks();
    chrKitModelAcquireAll();
    chrBodyAcquireAll();
    chrModelDataAcquireAll();
}

// The kits are composed while the match comes on: their loads start once the
// models are built, so the load itself keeps its length.
void chrMatchBuildAll() {
    chrBuildModelAll();
    chrKitTexAcquireAll();
    // the teams' decoration sheets, for the roads that do not pass flow mode 12
    if (flowGetMode(0) != FLOW_KIT_TEXTURES) unxBuildMatchKits();
}
