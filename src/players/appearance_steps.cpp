/*
 * Turns actor numbers into character records and hands them to the caches one stage at a time. The
 * per-actor calls go through player, so an actor outside 1-22 or without a character is skipped
 * quietly. chrReleaseMatchInstances walks the same 22 actors to give their cache entries back.
 */
#include "players/appearance_steps.h"

#include "match/match_actors.h"
#include "players/body_cache.h"
#include "players/body_shape.h"
#include "players/character.h"
#include "players/character_build.h"
#include "players/character_record.h"
#include "players/kit_cache.h"
#include "players/kit_model_cache.h"
#include "players/kit_scene_kinds.h"
#include "players/match_characters.h"
#include "players/model_data_cache.h"

namespace {
constexpr int kFirstPlayer = 1, kLastPlayer = 22;

CharacterRecord* player(int actor) {
    return actor >= kFirstPlayer && actor <= kLastPlayer ? chrMatchCharacter(u32(actor)) : nullptr;
}
}  // namespace

void chrAppearanceMark(int actor, int side, int position) {
    CharacterRecord* c = player(actor);
    if (!c) return;
    chrMarkDirty(c);
    c->side = u32(side);
    if (MatchActor* a = mchActor(u32(actor))) {
        // The side is kept twice, on the record and on the match actor; both are written here so
        // they agree.
        a->side = u8(side);
        a->slot = u8(position);
    }
}

void chrAppearanceBuildStep(int actor, int pass) {
    CharacterRecord* c = player(actor);
    if (!c) return;
    // The pass numbers are the ones chrAppearancePassHeld answers for, so a change here must be
    // made there too.
    switch (pass) {
    case 2: chrKitModelAcquire(c); break;
    case 3: chrBodyAcquire(c); break;
    case 4: chrModelDataAcquire(c); break;
    case 5: chrKitTexAcquireFor(c); break;
    default: break;
    }
}

void chrAppearanceLiteStep(int actor, int pass) {
    CharacterRecord* c = player(actor);
    if (!c) return;
    if (pass == 0) {
        chrUpdateBodyShape(c);
        chrAppearanceBuildStep(actor, 2);
    } else if (pass == 1) {
        chrAppearanceBuildStep(actor, 5);
    }
}

// Tells only that a reference is there. chrBodyRef, for one, does not look at the entry's state,
// so a body still loading counts as held.
int chrAppearancePassHeld(int actor, int pass) {
    CharacterRecord* c = player(actor);
    if (!c) return 0;
    switch (pass) {
    case 2: return chrKitModelRef(c->index) ? 1 : 0;
    case 3: return chrBodyRef(c->index) ? 1 : 0;
    case 4: return chrModelDataRef(c->index) ? 1 : 0;
    case 5: return chrKitTexEntryOf(c) ? 1 : 0;
    default: return 0;
    }
}

void chrReleaseMatchInstances() {
    for (int actor = kFirstPlayer; actor <= kLastPlayer; ++actor)
        if (CharacterRecord* c = player(actor)) chrReleaseCaches(c, 1);
}

void chrReleaseShared() {
    chrReleaseMatchInstances();
    chrReleaseModels();
    chrReleaseSceneKindModels();
}

// The kit textures stay with the kit module's own release.
void unxReleaseMatchKitTextures() {}
