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

// 1 when a club text of a match team is in a font that is not loaded.
int unxKitFontsMissing();
// Asks for those fonts alone (listed, so the release unloads them); 1 when
// one was asked for.
int unxLoadKitFonts();

// Sheets built while their texts' fonts or the emblem pictures were missing
// are completed in play: after the build, the step (once a frame) asks for
// the fonts and the emblem pictures' image set (2) once the loader is idle,
// builds the sheets again when they are in, and lets go of the fonts and of
// the set when it loaded it. The step answers 0 when nothing is left to do.
void unxSheetsCompleteAfterBuild();
int unxSheetsCompleteStep();
// The match is over: a completion still waiting is given up, with what it asked for.
void unxSheetsCompleteCancel();
