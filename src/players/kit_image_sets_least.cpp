#include "players/kit_image_sets.h"

// Until the kit textures come, there is nothing to load and the kits are ready.
int unxLoadKitImageSets() { return 1; }
void unxReleaseKitImageSets() {}
int unxAreMatchKitsReady() { return 1; }
