// The build-up watcher: a move won deep in a team's own half and carried to
// the front holds every other line for five passes once it gets there, and a
// second task marks a first minute of active play without a goal.
#include "commentary/build_up.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"
#include "match/match_actors.h"

#include <cmath>
#include <utility>

namespace {

// The hold is raised again on each speaking pass; the one-shot task 55 or a return to watching
// clears it.
struct BuildUpState {
    u8 buildUpHold;
};
BuildUpState B;

const u32 kTag = 0x42554C44;
constexpr u32 kHistory = 10;
constexpr f32 kFrontX = 8079.0005f;
constexpr f32 kLandingZ = 8729.0f;

ZoneStats* zoneOf(const CommentaryTask* t) { return static_cast<ZoneStats*>(t->data[1]); }
LeadTracker* leadOf(const CommentaryTask* t) { return static_cast<LeadTracker*>(t->data[2]); }

// The presentation history's entry n from its code word on.
const u8* entry(u32 n) {
    const u8* h = cmqPresentationHistory();
    return h ? h + 64 * n + 4 : nullptr;
}

// Brings an actor byte into 0 to 22: 255 becomes 1, and 23 wraps to 0.
u8 actorOf(u8 a) { return a == 255 ? 1 : u8(a % 23); }

// Drops the hold and the step count, and restores the period of 10 that cmtBuildUpFollow lowers to
// 1 for the speaking stage.
int backToWatching(CommentaryTask* t) {
    B = BuildUpState{};
    t->params[3] = 0;
    cmtTaskSetNext(t, cmtBuildUpWatch, &kTag);
    cmtTaskSetPeriod(t, 10);
    return 1;
}

using Step = int (*)(CommentaryTask*);
const Step kSteps[5] = {cmtBuildUpStep0, cmtBuildUpStep1, cmtBuildUpStep2, cmtBuildUpStep3, cmtBuildUpStep4};

}  // namespace

int cmtBuildUpHold() { return B.buildUpHold; }

void cmtBuildUpInit(void* const* block) {
    B = BuildUpState{};
    for (auto [id, fn] : {std::pair<u32, CmtTaskFn>{31, cmtBuildUpWatch}, {57, cmtGoallessMinute}}) {
        // A task that cannot be created is skipped, and the other one still starts.
        CommentaryTask* t = cmtTaskCreate(id, fn, 3, &kTag);
        if (!t) continue;
        cmtTaskLoadData(t, block);
        cmtTaskSetPeriod(t, 10);
    }
}

// Walks back from the newest entry, passing over entries without an actor and those of team
// params[1]; the first one left decides. With teams 0, 0, 1 and a mover of team 0, the third entry
// is judged. sayActor stays set even when cmtEntrySub6or16 then turns the move down.
int cmtBuildUpCheck(CommentaryTask* t) {
    const u32 team = u32(t->params[1]);
    for (u32 n = 0; n < kHistory; ++n) {
        const u8* e = entry(n);
        if (!e || e[4] == 255 || cmqGetActorTeam(e[4]) == team) continue;
        if (e[4] == 0) return 0;
        cmtGetContext()->sayActor = e[4];
        return cmtEntrySub6or16(e) ? 0 : 1;
    }
    return 0;
}

int cmtBuildUpWatch(CommentaryTask* t) {
    if (cmtGetSituation(3) || cmtGetSituation(2) || cmtGetSituation(11) || !cmqIsPlayRunning()) return 0;
    const u8* e = entry(0);
    if (!e) return 0;
    const u32 code = rdU32(e);
    if (code != 2 && code != 10 && code != 15) return 0;
    const u8 a = actorOf(e[4]);
    const MatchActor* m = mchActor(a);
    if (!m) return 0;
    // The side factor puts positions in the player's own direction, so the same sign test on x
    // serves both teams.
    const f32 sf = f32(m->sideFactor), x = m->pos[0] * sf, z = m->pos[2] * sf;
    if (!cmtDeepInOwnHalf(a, x, z) || x > 0) return 0;
    t->params[0] = a;
    // Stored before cmtBuildUpCheck, which reads the team from here.
    t->params[1] = cmqGetActorTeam(a);
    if (!cmtBuildUpCheck(t)) return 0;
    t->params[2] = t->runCount;
    t->params[3] = 0;
    cmtTaskSetNext(t, cmtBuildUpFollow, &kTag);
    return 1;
}

int cmtBuildUpFollow(CommentaryTask* t) {
    const u8 h = actorOf(cmqGetTouchRecord(0));
    if (!cmqIsPlayRunning() || cmqGetWorkByteC()) return backToWatching(t);
    if (cmqGetActorTeam(h) == u32(t->params[1])) {
        // The ball came back after touches by the other team, so the time the move must last
        // starts again.
        if (t->params[3]) {
            t->params[2] = t->runCount;
            t->params[3] = 0;
        }
        if (t->runCount - t->params[2] <= cmtFrames(1.0f)) return 0;
        f32 ball[3] = {0, 0, 0}, landing = 0;
        cmqGetBallPos(ball);
        cmqGetLandingZ(&landing);
        const MatchActor* m = mchActor(h);
        if (!m) return 0;
        const f32 sf = f32(m->sideFactor);
        if (cmtInOwnBox(m->pos[0] * sf, m->pos[2] * sf)) return 0;
        const bool front = cmqQueryActorE(h) != 0 || ball[0] * sf > kFrontX;
        // From here params[3] is the step index and params[2] the start of the wait to speak, so
        // both are set afresh before the change of step.
        if (front && std::fabs(landing) < kLandingZ && !cmqGetWorkByteC()) {
            cmtMark(zoneOf(t), 7, u32(t->params[1]), 2);
            t->params[3] = 0;
            t->params[2] = t->runCount;
            cmtTaskSetNext(t, cmtBuildUpSpeak, &kTag);
            cmtTaskSetPeriod(t, 1);
        }
        return 0;
    }
    // Counts passes with the ball at the other team; a short loss is tolerated, a longer one ends
    // the move.
    if (++t->params[3] > cmtFrames(0.75f)) return backToWatching(t);
    return 0;
}

// Runs one step a pass while the commentary is free: params[3] goes from 0 to 5, and at 5 the task
// returns to watching after a delay. While it cannot speak, it gives up if the ball is in the
// attacking third, play has stopped, or the first step has waited too long.
int cmtBuildUpSpeak(CommentaryTask* t) {
    if (!cmtIsBusy() && cmqIsPlayRunning()) {
        const s32 step = t->params[3];
        if (step >= 0 && step < 5) kSteps[step](t);
        t->params[3] = step + 1;
        B.buildUpHold = 1;
        cmtTaskCreate(55, cmtBuildUpHoldClear, 32, &kTag);
        if (t->params[3] >= 5) {
            backToWatching(t);
            cmtTaskDelay(t, cmtFrames(3.0f));
        }
        return 1;
    }
    const u8 h = actorOf(cmqGetTouchRecord(0));
    const MatchActor* m = mchActor(h);
    f32 ball[3] = {0, 0, 0};
    cmqGetBallPos(ball);
    const f32 sf = m ? f32(m->sideFactor) : 1.0f;
    if (cmtInAttackThird(ball[0] * sf, ball[2] * sf) || !cmqIsPlayRunning() ||
        (t->runCount - t->params[2] > cmtFrames(2.0f) && t->params[3] == 0))
        return backToWatching(t);
    return 0;
}

int cmtBuildUpHoldClear(CommentaryTask* t) {
    B.buildUpHold = 0;
    cmtTaskEnd(t);
    return 1;
}

int cmtGoallessMinute(CommentaryTask* t) {
    const ZoneStats* z = zoneOf(t);
    // Without zone statistics the task keeps waiting. Once the time is reached it ends whether or
    // not the mark was set, so the score is judged a single time.
    if (!z || cmtActiveFrames(z) < u32(cmtFrames(60.0f))) return 0;
    if (LeadTracker* l = leadOf(t); l && cmtLeadBothGoalless(l)) l->goallessMinuteMark = 1;
    cmtTaskEnd(t);
    return 1;
}

int cmtBuildUpStep0(CommentaryTask*) { return 1; }
int cmtBuildUpStep1(CommentaryTask*) { return 1; }
int cmtBuildUpStep2(CommentaryTask*) { return 1; }
int cmtBuildUpStep3(CommentaryTask*) { return 1; }
int cmtBuildUpStep4(CommentaryTask*) { return 1; }
