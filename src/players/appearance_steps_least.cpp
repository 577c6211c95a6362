// Least forms: the match mode builds its players' appearance when it loads,
// so the staged build of the loading sequence only walks its players.
#include "players/appearance_steps.h"

void chrAppearanceMark(int, int, int) {}
void chrAppearanceBuildStep(int, int) {}
void chrReleaseMatchInstances() {}
void unxReleaseMatchKitTextures() {}
