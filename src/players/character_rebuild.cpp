#include "players/character_rebuild.h"

// The character textures are not built yet: nothing
// of theirs lives in the volatile memory to rebuild.
void chrRestoreTextureHeaders() {}
void chrRestoreCharTextures() {}
