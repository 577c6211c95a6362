// Least forms of the line, presentation and memory modules until they are
// built: nothing is snapshotted, remembered or started.
#include "commentary/lines_entries.h"
#include "commentary/scheduler.h"

void cmtBreakReset(int) {}
void cmtUserLineInit(void* const*) {}
