// The stadium's steps at the match's kick-off set-up and at every restart.
#pragma once

void stsKickoffStep();
void stsRestartStep();
