#include "players/player_model.h"

void pmdInitActors() {}
void pmdInitDefaults() {}
void pmdBallFrameTask() {}
void pmdPoseTask() {}
void pmdLookTask() {}
void pmdEyeTextureTask() {}
