// Least forms of the watcher modules until they are built: the resets and
// starts do nothing, the build-up hold never holds.
#include "commentary/context.h"
#include "commentary/watchers_entries.h"

int cmtBuildUpHold() { return 0; }
void cmtGoalRecordReset(int) {}
void cmtAttemptReset(int) {}
void cmtChanceWatchInit(int) {}
void cmtPlayStartInit(int) {}
void cmtFoulRecordReset(int) {}
void cmtRunWatchReset(int) {}
void cmtGoalWatchStart(void* const*) {}
void cmtFoulWatchStart(void* const*) {}
void cmtStartPeriodWatch(void* const*) {}
void cmtReplayWatchStart(void* const*) {}
void cmtStartKickoffWatch(void* const*) {}
void cmtBuildUpInit(void* const*) {}
void cmtPressureWatchStart(void* const*) {}
void cmtStartPlayStartWatch(void* const*) {}
void cmtStartChanceWatch(void* const*) {}
void cmtStartPossessionWatch(void* const*) {}
void cmtStartContactWatch(CommentaryEventLog*) {}
void cmtStartPairWatch(CommentaryEventLog*) {}
void cmtAttemptWatchStart(void* const*) {}
void cmtShotWatchStart(void* const*) {}
void cmtRunWatchStart(void* const*) {}
void cmtStartShotWatch(void* const*) {}
void cmtStartMarkWatch(CommentaryMatchInfo*) {}
void cmtCarrierWatchStart() {}
void cmtStartFollowWatch(void* const*) {}
u8 cmtLastAttemptActor() { return 255; }
void cmtSetEventFlagA(u8 v) { cmtGetContext()->eventFlagA = v; }
void cmtOnKick(CommentaryTask*) {}
void cmtWatchOutcome(CommentaryEventLog*, void*) {}
