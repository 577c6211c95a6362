#include "players/character_rebuild.h"

// The character caches are not built yet: nothing lives in the volatile memory to rebuild.
void chrRestoreTextureHeaders() {}
void chrRestoreKitModelCache() {}
void chrRestoreBodyTextures() {}
void chrRestoreModelData() {}
void chrRestoreCompositeTextures() {}
void chrRestoreCharTextures() {}
void chrRestoreKindData() {}
