// Model instances in the frame: the 3D switch and the model passes of the task list.
#pragma once

int mdiIs3dOn();
void mdiSet3dOn(int on);
void mdiPoseTask();      // task, priority 10: skeleton pose
void mdiLayer0Task();    // task, priority 11: layer 0 and ground shadows
void mdiJointTask();     // task, priority 14: joint matrices
void mdiDrawTask();      // task, priority 18
