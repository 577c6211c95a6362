#include "players/restore_steps.h"

// Weak: the caches' own modules give the real steps when they are built.
#define RESTORE_STEP(name) __attribute__((weak)) void name() {}
RESTORE_STEP(chrRegisterTextureIds)
RESTORE_STEP(chrRestoreTextureLists)
RESTORE_STEP(chrRestoreKitModelCache)
RESTORE_STEP(chrRestoreBodyTextures)
RESTORE_STEP(chrRestoreModelData)
RESTORE_STEP(chrRestoreCompositeTextures)
RESTORE_STEP(chrRestoreCharTextures)
RESTORE_STEP(chrRestoreKindData)
RESTORE_STEP(stsRestoreVramBuffers)
