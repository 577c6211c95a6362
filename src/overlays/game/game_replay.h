// The match engine's replay ring as the replay control panel reads it.
#pragma once

#include "console/types.h"

inline constexpr int kGmoReplayRing = 300;

// Once a match step: records the step in the ring or, in a goal's replay,
// plays the ring back through the replay control panel steered by the pad.
void gmoReplayRingStep(int pad);
void gmoReplayRingReset();   // a new match: the ring is empty, no panel
u16 gmoReplayFrame();   // the frame shown now
u16 gmoReplayLast();
u16 gmoReplayFirst();
void gmoReplayPanelHidden(int zero, int built, int a, int b);
int gmoReplayGuideWanted();
