// The character resources' rebuild steps after the volatile memory comes back.
// Until the character caches exist they have nothing to rebuild.
#pragma once

void chrRegisterTextureIds();
void chrRestoreTextureLists();
void chrRestoreKitModelCache();
void chrRestoreBodyTextures();
void chrRestoreModelData();
void chrRestoreCompositeTextures();
void chrRestoreCharTextures();
void chrRestoreKindData();
void stsRestoreVramBuffers();
