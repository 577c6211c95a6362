// Least form of the rail camera's position step until the moving camera
// positions land: the position stays where it is.
#include "matchview/follow_camera.h"

void mcmRailPositionStep(V4*, V4*, V4*, u32, u32, f32) {}
