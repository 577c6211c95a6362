// Least forms of the watcher modules until they are built: the resets and
// starts do nothing, the build-up hold never holds.
#include "commentary/context.h"
#include "commentary/watchers_entries.h"

#include "commentary/lifecycle.h"
#include "commentary/records.h"
#include "commentary/run_watch.h"
#include "commentary/scheduler.h"

int cmtBuildUpHold() { return 0; }
void cmtBuildUpInit(void* const*) {}
