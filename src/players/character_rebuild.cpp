#include "players/character_rebuild.h"

// The character textures and the kit composition are not built yet: nothing
// of theirs lives in the volatile memory to rebuild.
void chrRestoreTextureHeaders() {}
void chrRestoreCompositeTextures() {}
void chrRestoreCharTextures() {}
