// The stadium's camera shots (camera mode 23): load, start, the per-frame
// step and stop.
#pragma once

void stsShotLoad(int variant);
void stsShotStart();
int stsShotFrameLooped();    // 1 once finished (never while looping)
int stsShotFrameCounted();   // 1 once the shot has run its length
int stsShotIsPlaying();
void stsShotStop();
