// Least forms of the watcher modules until they are built: the resets and
// starts do nothing, the build-up hold never holds.
#include "commentary/context.h"
#include "commentary/watchers_entries.h"

#include "commentary/lifecycle.h"
#include "commentary/records.h"
#include "commentary/run_watch.h"
#include "commentary/scheduler.h"

namespace {

// The kick-off watcher's least form: no opening lines; the first new event
// once play is under way installs the late trigger set.
int kickoffWatch(CommentaryTask* t) {
    const CommentaryEventLog* log = cmtEventLog();
    if (!log->isNew) return 0;
    cmtInstallLateTriggers();
    cmtTaskEnd(t);
    return 1;
}

}  // namespace

void cmtStartKickoffWatch(void* const* block) {
    cmtSetSituation(2, 1);
    if (CommentaryTask* t = cmtTaskCreate(7, kickoffWatch, 3, nullptr)) cmtTaskLoadData(t, block);
}

int cmtBuildUpHold() { return 0; }
void cmtPlayStartInit(int) {}
void cmtBuildUpInit(void* const*) {}
void cmtStartPlayStartWatch(void* const*) {}
void cmtStartContactWatch(CommentaryEventLog*) {}
void cmtOnKick(CommentaryTask*) {}
void cmtWatchOutcome(CommentaryEventLog*, void*) {}
// The kick triggers' flank-switch test: no switch is seen until they are built.
int cmtIsFlankSwitch(u8, u8) { return 0; }
