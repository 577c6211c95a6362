// Stadium scene: the scene tasks of the frame.
#pragma once

#include "console/types.h"
void stsUpdateTask();       // task, priority 4
void stsDrawTaskFirst();    // task, priority 5
void stsDrawTaskStands();   // task, priority 16
void stsDrawTaskLast();     // task, priority 19
void stsEmptyTask();        // task, priority 25

// Both heap words of the scene's load options (0: the current heap).
void stsSetLoadHeaps(int heap);
int stsGetLoadHeaps();
// The scene's large-layout word: non-zero while the scene needs the large memory layout.
u32 stsLargeLayout();
void stsSetDefaultTable();           // the scene's default table
void stsSettings(int a, int b);      // scene settings of the boot finish
void stsSetLightSet(u32 set, int value);
