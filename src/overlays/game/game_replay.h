// The match engine's replay ring as the replay control panel reads it.
#pragma once

#include "console/types.h"

inline constexpr int kGmoReplayRing = 300;

u16 gmoReplayFrame();   // the frame shown now
u16 gmoReplayLast();
u16 gmoReplayFirst();
void gmoReplayPanelHidden(int zero, int built, int a, int b);
int gmoReplayGuideWanted();
