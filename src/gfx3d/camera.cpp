#include "gfx3d/camera.h"

void camInit() {}
void camSetDefaults() {}
void camFrameUpdate() {}
void camRequestClamp(int) {}
