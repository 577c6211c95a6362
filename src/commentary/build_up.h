// The build-up watcher (task 31) and the goalless first minute (task 57).
#pragma once

#include "console/types.h"

struct CommentaryTask;

// 1 while the watcher holds every other line.
int cmtBuildUpHold();
void cmtBuildUpInit(void* const* block);
// 1 when the ball came to the mover's team from a player of the other team.
int cmtBuildUpCheck(CommentaryTask* t);
int cmtBuildUpWatch(CommentaryTask* t);
int cmtBuildUpFollow(CommentaryTask* t);
int cmtBuildUpSpeak(CommentaryTask* t);
int cmtBuildUpHoldClear(CommentaryTask* t);
int cmtGoallessMinute(CommentaryTask* t);
int cmtBuildUpStep0(CommentaryTask* t);
int cmtBuildUpStep1(CommentaryTask* t);
int cmtBuildUpStep2(CommentaryTask* t);
int cmtBuildUpStep3(CommentaryTask* t);
int cmtBuildUpStep4(CommentaryTask* t);
