#include "players/player_model.h"

#include "gfx3d/model_passes.h"

void pmdInitActors() { mdiInit(); }
void pmdInitDefaults() {}
void pmdBallFrameTask() {}
void pmdPoseTask() {}
void pmdLookTask() {}
void pmdEyeTextureTask() {}
