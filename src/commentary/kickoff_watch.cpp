/*
 * Waits for the kick-off and starts the lines that belong to it. Task 7 watches the event log for
 * a new event of type 12; after a goal it starts the resumed line and is done, otherwise it starts
 * the stakes line and goes on as cmtKickoffIntro, which adds the introduction once speech is free.
 * Unless a situation flag cancels the introduction, the route ends in underWay, which starts the
 * in-play watchers. Each line task inherits the watcher's record pointers.
 */
#include "commentary/kickoff_watch.h"

#include "commentary/engine.h"
#include "commentary/entry_fields.h"
#include "commentary/goal.h"
#include "commentary/lifecycle.h"
#include "commentary/lines_followups.h"
#include "commentary/play_start.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"
#include "football/crowd_queries.h"
#include "runtime/game_work.h"

namespace {

const u32 kTag = 0x4b4f4646;

CommentaryEventLog* logOf(const CommentaryTask* t) { return static_cast<CommentaryEventLog*>(t->data[0]); }
ZoneStats* zoneOf(const CommentaryTask* t) { return static_cast<ZoneStats*>(t->data[1]); }
CommentaryMatchInfo* infoOf(const CommentaryTask* t) { return static_cast<CommentaryMatchInfo*>(t->data[4]); }
CmtGoalRecord* goalOf(const CommentaryTask* t) { return static_cast<CmtGoalRecord*>(t->data[5]); }
PlayStartState* playOf(const CommentaryTask* t) { return static_cast<PlayStartState*>(t->data[6]); }

void line(u32 id, CmtTaskFn fn, const CommentaryTask* from) {
    if (CommentaryTask* c = cmtTaskCreate(id, fn, 4, nullptr)) cmtTaskCopyData(c, from);
}

// Play is under way: the in-play watchers start, and this watcher is done.
int underWay(CommentaryTask* t) {
    cmtInstallLateTriggers();
    if (PlayStartState* s = playOf(t)) s->started = 1;
    cmtTaskEnd(t);
    return 1;
}

}  // namespace

void cmtStartKickoffWatch(void* const* block) {
    cmtSetSituation(2, 1);
    if (CommentaryTask* t = cmtTaskCreate(7, cmtKickoffWatch, 3, &kTag)) cmtTaskLoadData(t, block);
}

int cmtKickoffWatch(CommentaryTask* t) {
    u32 id = 0;
    CmtTaskFn fn = nullptr;
    if (cmtPickBreakTask(&t->params[3], &id, &fn) && fn) {
        if (CommentaryTask* b = cmtTaskCreate(id, fn, t->priority, nullptr)) {
            cmtTaskCopyData(b, t);
            // Set after the copy, which would overwrite slot 3. Parameter 0 carries this watcher's
            // own task number.
            cmtTaskSetData(b, &t->params[3], 3);
            cmtTaskSetParam(b, 0, 7);
        }
        cmtTaskSetParam(t, 1, 1);
    }
    CommentaryEventLog* L = logOf(t);
    if (!L || !L->isNew || L->type == 0) return 0;
    const u8* R = L->events[0];
    if (L->type != 12) {
        // Play already runs without a kick-off event, so the opening lines are skipped.
        if (gwbGet()->run.countdownActive && urecNoPendingNotice()) return underWay(t);
        return 0;
    }
    if (cmqGetPeriod() == 0 && cmqGetScore(0) == 0 && cmqGetScore(1) == 0) cmiMarkSquadRoles(infoOf(t));
    if (!urecNoPendingNotice()) return 0;
    cmtSetSituation(2, 0);
    const u8 team = cmqGetActorTeam(R[4]);
    // Stored before any line task is made, since the lines and cmtKickoffIntro read it from the
    // log.
    L->kickoffTeam = team;
    if (ZoneStats* z = zoneOf(t); z && team < 2) cmtMarkPeriod(z, team);
    cmtTaskSetParam(t, 3, 0);
    CmtGoalRecord* g = goalOf(t);
    // Kept in a local because the flag is cleared before the last test.
    const bool afterGoal = g && g->goalKickoff;
    if (afterGoal) {
        line(0x80000025, cmtSayResumed, t);
    } else {
        line(0x80000008, cmtSayStakes, t);
        cmtTaskSetNext(t, cmtKickoffIntro, &kTag);
    }
    cmtTaskEndTopFrom(7);
    if (g) g->goalKickoff = 0;
    if (afterGoal) underWay(t);
    return 1;
}

int cmtKickoffIntro(CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    if (!L) return 0;
    // Marks a type 3 event by the side that kicked off; the introduction reads it.
    if (L->isNew && L->type == 3 && cmqGetActorTeam(L->events[0][4]) == L->kickoffTeam) L->followMark = 1;
    for (u32 f : {15u, 16u, 17u, 18u, 20u})
        if (cmtGetSituation(f)) {
            cmtTaskEnd(t);
            return 0;
        }
    // Returning 0 leaves the task in place to try again.
    if (cmtIsBusy()) return 0;
    line(0x80000065, cmtSayIntroduction, t);
    return underWay(t);
}
