// Least form until the player models land: a match actor's character counts as
// built and shown.
#include "players/camera_services.h"

void chrMarkDirty(u32) {}
int pmdActorShown(u32 actor) { return actor < 23 ? 1 : 0; }
u8 pmdActorHeight(u32) { return 183; }
