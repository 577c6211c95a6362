// The kit texts' fonts and flag image sets of the match teams' kits: loaded
// before the decoration sheets are built, the fonts released after.
#pragma once

#include "console/types.h"

// 0 while a font asked for by the last call is still loading (nothing done);
// else 1 when a font or an image set was requested, 0 when all were there.
int unxLoadKitImageSets();
// Unloads the listed fonts; 1 when one was unloaded.
int unxReleaseKitImageSets();
int unxAreMatchKitsReady();
