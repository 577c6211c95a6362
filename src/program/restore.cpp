/*
 * Runs nine restore steps in a fixed order, the stadium's buffers coming between the characters'
 * texture headers and lists.
 */
#include "program/restore.h"

#include "players/character_rebuild.h"
#include "stadium/stadium_vram.h"

void sysRestoreCharResources() {
    chrRestoreTextureHeaders();
    stsRestoreVramBuffers();
    chrRestoreTextureLists();
    chrRestoreKitModelCache();
    chrRestoreBodyTextures();
    chrRestoreModelData();
    chrRestoreCompositeTextures();
    chrRestoreCharTextures();
    chrRestoreKindData();
}
