// The kick-off watcher: the opening lines at the first kick-off (events 49
// and 174) or at the kick-off after a goal (event 50), and the late trigger
// set once play runs.
#pragma once

#include "console/types.h"

struct CommentaryTask;

int cmtKickoffWatch(CommentaryTask* t);
int cmtKickoffIntro(CommentaryTask* t);
int cmtSayStakes(CommentaryTask* t);       // event 49
int cmtSayIntroduction(CommentaryTask* t); // event 174
int cmtSayResumed(CommentaryTask* t);      // event 50
// The formation family of a formation code: 1 A (one forward), 2 B, 3 C, 0 none.
int cmtFormationFamily(s32 code);
