// Model instances in the frame: the 3D switches, start-up of the instance
// system and the model tasks of the task list.
#pragma once

#include "console/types.h"

void mdiInit();
int mdiIs3dOn();
void mdiSet3dOn(int on);
void mdiSet3dSwitchB(int v);
int mdiGet3dSwitchB();
void mdiClear3dSwitches();
void mdiSetMatchValue(int v);
int mdiGetMatchValue();
void mdiPoseTask();    // task, priority 10: world matrices, skeleton pose and joint matrices
void mdiLayer0Task();  // task, priority 11: layer 0 and ground shadows
void mdiDrawTask();    // task, priority 18: layers 1 and 2
