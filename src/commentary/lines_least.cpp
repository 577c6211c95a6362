// Least forms of the line, presentation and memory modules until they are
// built: nothing is snapshotted, remembered or started.
#include "commentary/lines_entries.h"
#include "commentary/scheduler.h"

void cmiSideMemoClear(CommentaryMatchInfo*) {}
void cmiMemoCreate(CommentaryMatchInfo*) {}
void cmiBuildPlayers(CommentaryMatchInfo*) {}
int cmiMemoRestore(CommentaryMatchInfo*, u32) { return 1; }
int cmiSideMatchEnd(CommentaryMatchInfo*, const LeadTracker*, u32) { return 1; }
int cmiMemoMatchEnd(CommentaryMatchInfo*, const LeadTracker*, u32) { return 1; }
void cmtBreakReset(int) {}
void cmtUserLineInit(void* const*) {}
