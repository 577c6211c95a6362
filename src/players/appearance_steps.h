// The staged appearance build of the 22 match players, one player and pass a
// call, and the release of the match's characters.
#pragma once

// Marks actor 1-22 for an appearance refresh with its side and position byte.
void chrAppearanceMark(int actor, int side, int position);
void chrAppearanceBuildStep(int actor, int pass);   // passes 2-5
void chrReleaseMatchInstances();
void unxReleaseMatchKitTextures();
