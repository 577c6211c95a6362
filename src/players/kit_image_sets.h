// The kit texts' fonts and flag image sets of the match teams' kits.
#pragma once

int unxLoadKitImageSets();     // 1 when something was requested
void unxReleaseKitImageSets();
int unxAreMatchKitsReady();
