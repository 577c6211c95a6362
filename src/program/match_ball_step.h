// The match ball's steps of the match preparation.
#pragma once

#include "console/types.h"

// One step per call: request the ball's files, wait for the loads, build the
// ball, one further step; 1 when the sequence is complete.
int flowMatchBallStep(u8& step);
// The match loading's model steps for the ball: its files (the ball the
// set-up holds when none was chosen), its build once they are in, its release.
void flowMatchBallRequest();
void flowMatchBallBuild();
void flowMatchBallRelease();
