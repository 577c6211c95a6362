// Least forms of the follow-up, break-line and squad-role entry points until
// their modules are built: no follow-up starts, no break task is picked, no
// role is marked.
#include "commentary/lines_follow.h"

void cmtStartFollow33(CommentaryEventLog*) {}
void cmtStartFollow34(CommentaryEventLog*) {}
void cmtStartFollow35(CommentaryEventLog*) {}
void cmtStartFollow36(CommentaryEventLog*) {}
void cmtStartFollow37(CommentaryEventLog*) {}
int cmtPickBreakTask(s32, u32*, int (**)(CommentaryTask*)) { return 0; }
void cmiMarkSquadRoles(CommentaryMatchInfo*) {}
