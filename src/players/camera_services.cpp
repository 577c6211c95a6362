// Least form until the player models land: a match actor's character counts as
// built and shown.
#include "players/camera_services.h"

#include "console/memory.h"
#include "players/character_build.h"
#include "players/character_record.h"

void chrMarkDirty(u32 character) { chrMarkDirty(mem::ptr<CharacterRecord>(character)); }
int pmdActorShown(u32 actor) { return actor < 23 ? 1 : 0; }
u8 pmdActorHeight(u32) { return 183; }
