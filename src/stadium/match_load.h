// The stadium's steps of the match loading and unloading.
#pragma once

// One step of the scene load for a match; 1 once the scene stands. Drawing is
// left off in game mode 7 and online.
int stsMatchLoadStep(int gameMode, int online);
// Drawing off and the scene stopped.
void stsMatchUnload();
