// The staged appearance build of the 22 match players, one player and pass a
// call, and the release of the match's characters.
#pragma once

// Marks actor 1-22 for an appearance refresh and gives its match actor the
// side and the squad slot it plays from.
void chrAppearanceMark(int actor, int side, int position);
// Passes 2-5, one cache entry each: kit model, body, player model, kit
// texture composition. A pass outside 2-5 does nothing.
void chrAppearanceBuildStep(int actor, int pass);
// The short build, passes 0 and 1: the body shape refreshed with the kit
// model, then the kit texture composition. A pass outside 0-1 does nothing.
void chrAppearanceLiteStep(int actor, int pass);
// 1 when the actor's character holds the entry of that pass.
int chrAppearancePassHeld(int actor, int pass);
// The 22 players give back their cache entries (a backed-out match).
void chrReleaseMatchInstances();
// The resources the characters share, ahead of the records' own release: the
// players' caches, every model instance and the scene's kind models.
void chrReleaseShared();
void unxReleaseMatchKitTextures();
