// The intro movie and the title overlay it goes with. There are no movie files
// on our discs: a movie plays for a fixed number of frames, and START or CROSS
// skips it.
#pragma once

#include "console/types.h"

inline constexpr u32 kIntroMovieFrames = 30;

void movIntroPrepare();
int movIntroLoadStatus();      // bit 0: the intro resources are loaded
void movIntroStart();          // boot start of the intro presentation
int movIntroTitleLoad();       // 1 once the title overlay is loaded
void movIntroTitleRelease();   // releases the title overlay's area
void movIntroPlay(u32 fileId); // starts the intro movie
int movIntroStep();            // 1 once the movie has ended
// 1 when the user asked to go on: the movie was skipped, or the title screen
// reported the user's choice.
int movIntroResult();
