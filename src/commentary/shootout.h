// The shoot-out lines: the states of task 43 and the series' two tables.
#pragma once

#include "console/types.h"

struct CommentaryTask;

int cmtShootoutIntro(CommentaryTask* t);
int cmtShootoutReady(CommentaryTask* t);
int cmtShootoutBeforeKick(CommentaryTask* t);
int cmtShootoutRunUp(CommentaryTask* t);
int cmtShootoutResult(CommentaryTask* t);
int cmtShootoutAfterKick(CommentaryTask* t);
int cmtShootoutNextKick(CommentaryTask* t);
// The aim class 0-5 of an aim code (1 for a code outside the list) and the
// cross table of keeper zone and aim class.
u32 cmtShootoutAimClass(u8 aim);
u8 cmtShootoutCross(u32 zone, u32 aimClass);
