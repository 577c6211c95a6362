// Least forms of the watcher modules until they are built: the resets and
// starts do nothing, the build-up hold never holds.
#include "commentary/context.h"
#include "commentary/watchers_entries.h"

#include "commentary/lifecycle.h"
#include "commentary/records.h"
#include "commentary/run_watch.h"
#include "commentary/scheduler.h"

int cmtBuildUpHold() { return 0; }
void cmtChanceWatchInit(int) {}
void cmtFoulRecordReset(int) {}
void cmtFoulWatchStart(void* const*) {}
void cmtStartPeriodWatch(void* const*) {}
void cmtReplayWatchStart(void* const*) {}
void cmtBuildUpInit(void* const*) {}
void cmtPressureWatchStart(void* const*) {}
void cmtStartChanceWatch(void* const*) {}
void cmtStartPossessionWatch(void* const*) {}
void cmtStartPairWatch(CommentaryEventLog*) {}
void cmtShotWatchStart(void* const*) {}
void cmtStartShotWatch(void* const*) {}
void cmtStartMarkWatch(CommentaryMatchInfo*) {}
void cmtCarrierWatchStart() {}
void cmtStartFollowWatch(void* const*) {}
