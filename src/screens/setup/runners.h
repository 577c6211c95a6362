// The set-up screen runners: each fades a set-up screen in over the
// set-up scene overlay, loads its files, runs the screen's step, unloads
// everything and fades back. Each answers 0 while running, 1 when done.
#pragma once

#include "console/types.h"

int mstSideSelectRunner();
int mstKeyScreenRunner();
int mstScreenRunnerA();
int mstScreenRunnerB();
int mstScreenRunnerC();
// The hub's runners 0-4 in that order; 1 for an index outside them.
int mstRunnerByIndex(int index);

// The unload halves of the runners that register one.
void mstSideSelectUnload();
void mstKeyScreenUnload();
void mstScreenAUnload();

// The two menu toolkit screens the runners A and B show: the sound settings
// and the screen position screens, under the names the runners use.
int mnSetupScreenAStep(s32 arg);
int mnSetupScreenBStep();
