#include "players/character_rebuild.h"

// The kit composition is not built yet: nothing of its lives in the volatile
// memory to rebuild.
void chrRestoreCompositeTextures() {}
