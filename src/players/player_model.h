// Player models: start-up and the per-frame model steps.
#pragma once

#include "console/types.h"
void pmdInitActors();
void pmdInitDefaults();
void pmdBallFrameTask();    // task, priority 7
void pmdPoseTask();         // task, priority 8
void pmdLookTask();         // task, priority 12
void pmdEyeTextureTask();   // task, priority 13
