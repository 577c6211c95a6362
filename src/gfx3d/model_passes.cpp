#include "gfx3d/model_passes.h"

namespace {
int g3dOn = 1;
}  // namespace

int mdiIs3dOn() { return g3dOn; }
void mdiSet3dOn(int on) { g3dOn = on; }
void mdiPoseTask() {}
void mdiLayer0Task() {}
void mdiJointTask() {}
void mdiDrawTask() {}
