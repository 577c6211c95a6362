#include "program/restore.h"

#include "players/restore_steps.h"

void sysRestoreCharResources() {
    chrRegisterTextureIds();
    stsRestoreVramBuffers();
    chrRestoreTextureLists();
    chrRestoreKitModelCache();
    chrRestoreBodyTextures();
    chrRestoreModelData();
    chrRestoreCompositeTextures();
    chrRestoreCharTextures();
    chrRestoreKindData();
}
