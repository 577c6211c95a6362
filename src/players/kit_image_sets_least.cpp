#include "players/kit_image_sets.h"

#include "players/team_kits.h"

// Until the kit texts' fonts and flag sets come, there is nothing to load; the
// match kits are built when asked whether they are ready.
int unxLoadKitImageSets() { return 1; }
void unxReleaseKitImageSets() {}
int unxAreMatchKitsReady() {
    unxBuildMatchKits();
    return 1;
}
