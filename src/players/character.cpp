// Least form until the character model build lands: no skeletons or cache
// buffers yet, no references to drop; the frame task runs the visibility
// pass, the detail level and the light step of every built character.
#include "players/character.h"

#include "players/character_levels.h"
#include "players/character_light.h"
#include "players/character_record.h"
#include "stadium/scene_settings.h"

#include <cstring>

void chrBuildSkeletons() {}
void chrAllocCacheBuffers() {}
void chrReleaseCaches(CharacterRecord*, int) {}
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
