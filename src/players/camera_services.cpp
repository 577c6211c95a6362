// Least form until the player models land: a match actor's character counts as
// built and shown, no model joints are known, and the requests are counted.
#include "players/camera_services.h"

#include "console/memory.h"
#include "players/character_build.h"
#include "players/character_record.h"

namespace {
u32 gResets = 0;
}

void chrMarkDirty(u32 character) { chrMarkDirty(mem::ptr<CharacterRecord>(character)); }
void pmdResetDynamics() { ++gResets; }
int pmdGetJointPos(u32, u32, f32*) { return 0; }
int pmdActorShown(u32 actor) { return actor < 23 ? 1 : 0; }
u32 pmdDynamicsResets() { return gResets; }
u8 pmdActorHeight(u32) { return 183; }
