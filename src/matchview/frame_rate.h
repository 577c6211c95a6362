// Frame counts and per-frame amounts written for 60 Hz, scaled to the match's
// current frame rate (the motion bank's frame factor 60 / fps).
#pragma once

#include "console/types.h"

// n frames at 60 Hz in logic frames, halves rounded up: trunc((n + f/2) / f).
s32 evsFramesFor60Hz(s32 n);
// A per-frame amount at 60 Hz for one logic frame, truncated: trunc(n x f).
s32 evsPerFrameFor60Hz(s32 n);
// The name the ball and actor code use for the per-frame conversion.
inline s32 evsFramesTo60Hz(s32 n) { return evsPerFrameFor60Hz(n); }
