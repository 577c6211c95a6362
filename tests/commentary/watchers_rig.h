// A fake engine for the watcher tests: actors on two teams, the commentary's
// records reset, every condition set handed to cmtSay recorded, and the
// engine's foul stoppage stepped once a pass.
#pragma once

#include "cmt_rig.h"
#include "said_trace.h"

#include "commentary/foul_watch.h"
#include "commentary/lines_followups.h"
#include "commentary/lifecycle.h"
#include "commentary/match_info.h"
#include "commentary/play_watchers.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/watchers_entries.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_fouls.h"
#include "runtime/game_work.h"

#include <algorithm>

namespace wrig {

class Watchers : public ::testing::Test {
protected:
    crig::Rig rig;
    CommentaryTask pool[kCmtPoolSize];
    void SetUp() override {
        cmtTaskInit(pool, kCmtPoolSize);
        cmtEventLogReset(cmtEventLog(), 1);
        cmtZoneStatsReset(cmtZoneStats(), 1);
        cmtLeadTrackerReset(cmtLeadTracker(), 1, 0);
        std::memset(cmiGet(), 0, sizeof *cmiGet());
        cmtClearSituations();
        cmtClearLateSet();
        cmtFoulRecordReset(1);
        // What no reset touches starts as the zeroed work area leaves it.
        cmtFoulRecord()->phase = cmtFoulRecord()->phaseCount = 0;
        cmtFoulRecord()->fouledCount = 0;
        gmoCommentaryKind()[0] = 0;
        cmtChanceWatchInit(1);
        for (u32 a = 0; a < 23; ++a) {
            MatchActor* m = mchActor(a);
            m->id = u8(a);
            m->pos[0] = m->pos[2] = 0.0f;
            m->actionState = 0;
            m->team = a >= 1 && a <= 11 ? 0 : 1;
            m->side = m->team;
            m->sideFactor = m->team == 0 ? 1 : -1;
            m->slot = u8(a >= 12 ? a - 12 : a - 1);
        }
        std::memset(gmoPresentationState(), 0, sizeof(GmoPresentationState));
        *gmoMatchState() = GmoMatchStateRecord{};
        gmoFoulReset();
        gwbGet()->run.periodStepsLeft = 1000;
        gwbGet()->run.countdownActive = 1;   // play runs
        gwbGet()->logicFrameRate = 30;
        said::gSaid.clear();
        cmtSetSayTrace(said::trace);
    }
    void TearDown() override {
        cmtSetSayTrace(nullptr);
        gmoFoulReset();
        *gmoCrowdOverrides() = GmoCrowdOverrides{{-1, -1, -1, -1}, -1, 0, -1};
        gwbGet()->run = MatchRunState{};
        cmtClearSituations();
        cmtTaskShutdown();
    }
    // One commentary pass on one engine step.
    void pass(u32 n = 1) {
        for (u32 i = 0; i < n; ++i) {
            cmtZoneStats()->activeFrames++;
            gmoFoulStep();
            cmtTaskRun();
        }
    }
    // The score 3-0: a forced result against side 1.
    static void homeWin() {
        cmtSetSituation(22, 1);
        gwbGet()->run.forcedResultSide = 1;
    }
    static void cond(char c, s32 v) { gmoCondOverrides()->cond[c - 'A'] = v; }
    static void place(u32 actor, f32 x, f32 z) {
        mchActor(actor)->pos[0] = x;
        mchActor(actor)->pos[2] = z;
    }
    // A new logged event of `type` by `actor` (byte 33 the kick type, byte 5
    // the contact code).
    static void logEvent(u32 type, u8 actor, u8 kick = 0, u8 contact = 0) {
        CommentaryEventLog* l = cmtEventLog();
        std::memmove(l->events[1], l->events[0], (kEventLogEntries - 1) * kEventEntrySize);
        std::memset(l->events[0], 0, kEventEntrySize);
        std::memcpy(l->events[0], &type, 4);
        l->events[0][4] = actor;
        l->events[0][5] = contact;
        l->events[0][33] = kick;
        l->isNew = 1;
    }
    static std::vector<u32> events() { return said::events(); }
    static const said::Said* last(u32 event) {
        for (auto it = said::gSaid.rbegin(); it != said::gSaid.rend(); ++it)
            if (it->event == event) return &*it;
        return nullptr;
    }
    static size_t count(u32 event) {
        const std::vector<u32> e = events();
        return size_t(std::count(e.begin(), e.end(), event));
    }
};

}  // namespace wrig
