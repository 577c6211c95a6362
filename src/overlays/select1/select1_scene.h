// The select1 overlay's set-up scene entries: the scene start after a
// screen's files are in, the release of a screen's layout, its list screen
// and the team select's leave check.
#pragma once

#include "console/types.h"

void s1oSceneStart();
void s1oSceneSelect(u32 layout);   // the layout the scene's clear releases
u32 s1oSceneLayout();              // the layout the scene holds, 0 none
int s1oSceneStarted();
int s1oListScreenStep(int kind);   // 1 once the list screen has closed
// Non-zero while the team select may not be left yet: the scene's files are
// still loading into the layouts that leaving releases.
int s1oTeamSelectLeaveCheck();
