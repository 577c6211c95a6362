// The first states of the crowd processes, by process id.
#pragma once

#include "sound/crowd_director.h"

int crwdFirstState(DirectorNode* n);   // shared first state: clears words 0-6, then the process's own
using CrowdState = int (*)(DirectorNode*);
// The state a process id starts its work in once its first state has run.
CrowdState crwdWorkingState(int id);

// Reaction processes (14-29, 31, 41, 42, 4).
CrowdState crwdReactionState(int id);
// Ambience, result, ending, toggle, ceremony and career processes.
CrowdState crwdAmbienceState(int id);
// Scene-code processes 44, 45, 46.
int crwdScene44(DirectorNode* n);
int crwdScene45(DirectorNode* n);
int crwdScene46(DirectorNode* n);
// The chant sequencer (process 1).
int chantFirstState(DirectorNode* n);

// The reaction cue table.
u8 crwdReactionCue(int entry);
