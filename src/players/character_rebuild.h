// What the character caches rebuild when the volatile memory comes back, in
// the order the display core calls them. Each is safe before the caches exist.
#pragma once

void chrRestoreTextureHeaders();
void chrRestoreTextureLists();
void chrRestoreKitModelCache();
void chrRestoreBodyTextures();
void chrRestoreModelData();
void chrRestoreCompositeTextures();
void chrRestoreCharTextures();
void chrRestoreKindData();
