// Least form until the scene fog lands: the kind asked for is kept.
#include "players/camera_fog.h"

namespace { int gFog = 0; }

void mcmApplySceneFog(int kind) { gFog = kind; }
void mcmTextureLevelCheck(int) {}
int mcmLastFogKind() { return gFog; }
