// The match ball's steps of the match preparation.
#pragma once

#include "console/types.h"

// One step per call: request the ball's files, wait for the loads, build the
// ball, one further step; 1 when the sequence is complete.
int flowMatchBallStep(u8& step);
// The match loading's ball hooks: the files go out with the character
// resources (the ball the set-up holds when none was chosen), the build
// follows the characters' and the unloading releases it.
void flowMatchBallRequest();
void flowMatchBallBuild();
void flowMatchBallRelease();
