// The engine's answers to the crowd: its view of play (flow levels, the
// presentation with the holder in focus and the newest shots and saves), the
// run-state bytes the crowd reads, and the match sound's hooks and handlers,
// which play bank-set-1 kicks and whistles.
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_replay.h"

#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_entries.h"
#include "overlays/game/game_fouls.h"
#include "runtime/game_work.h"
#include "screens/misc/match_end_flag.h"
#include "overlays/game/game_presentation.h"
#include "overlays/game/game_shootout.h"
#include "overlays/game/game_stoppage_show.h"
#include "sound/match_hooks.h"
#include "sound/sound_director.h"
#include "sound/sound_front.h"

#include <cmath>
#include <cstring>

namespace {

struct CrowdView {
    GmoPresentationState pres;
    GmoCrowdMatchState state;
    GmoBallPlayView ball;
    u32 frames;
    u32 lastGoals;        // goals seen, both teams
    u32 goalStep;         // step of the newest goal, 0 none
    u32 lastShots;
    u8 lastRestart;       // the engine's flow level 0 a step ago
    u8 goalSide;          // team of the newest goal
    u8 lastSide1;         // team 1's goals a step ago
};
CrowdView gView{};
GmoCrowdOverrides gOverrides{{-1, -1, -1, -1}, -1, 0, -1};

constexpr u32 kWhistle = 0x8c040009;   // bank set 1, entry 9: a whistle one-shot
constexpr u32 kKick = 0x8c040008;      // bank set 1, entry 8: a kick

u8 holder() { return mchRun()->ballHolder; }

// The four seconds after a goal, while flow level 1 reads 12.
bool goalPhase(const MatchRunState* r) {
    return gView.goalStep && r->stepCount - gView.goalStep < 4u * gwbGet()->logicFrameRate;
}

// A shot enters the history as an attempt (type 3) of kind 3 from the ball's point.
void pushEvent(u8 phase, u8 body, u32 historyType = 0, s32 kind = -1) {
    GmoPresentationState& p = gView.pres;
    std::memmove(&p.events[1], &p.events[0], 2 * sizeof(GmoPresentationEvent));
    GmoPresentationEvent& e = p.events[0];
    e = GmoPresentationEvent{};
    e.x = balGet()->x;
    e.z = balGet()->z;
    e.step = mchRun()->stepCount;
    e.phase = phase;
    e.body = body;
    e.kindA = 1;
    e.mode = 1;
    e.active = 1;
    e.wordB = s32(balGet()->speed);
    // A history entry starts 4 bytes before its code word.
    u8* h = gmoHistoryPush(historyType ? historyType : phase, body);
    if (kind >= 0) {
        std::memcpy(h + 12, &e.x, 4);
        std::memcpy(h + 20, &e.z, 4);
        std::memcpy(h + 32, &kind, 4);
    } else {
        h[32] = 255;
    }
}

void whistle(int, int) { SD_call(kWhistle); }
void kick(int, int) { SD_call(kKick); }
void quiet(int, int) {}

// The seven hooks: 0 kick-off whistle, 1 kick, 2-6 the engine's own.
constexpr HookSet kHooks = {{whistle, kick, quiet, quiet, quiet, quiet, whistle}};

}  // namespace

GmoPresentationState* gmoPresentationState() { return &gView.pres; }
GmoCrowdMatchState* gmoCrowdMatchState() { return &gView.state; }
GmoBallPlayView* gmoBallPlayView() { return &gView.ball; }

s16 gmoResultGoals(u32 team) { return gmoRecords() ? gmoGoals(team & 1) : 0; }
s16 gmoResultGoalsB(u32 team) { return gmoShootoutTally(team); }

const HookSet* gmoMatchSoundHooks() { return &kHooks; }
MatchSoundFn gmoMatchSoundEvent(int i) {
    if (i == 0 || i == 16) return whistle;
    if (i == 1) return kick;
    return nullptr;
}
MatchSoundFn gmoKitHandlerFn(int) { return quiet; }

s32 gmoCrowdFlow(int level) {
    if (level >= 0 && level < 4 && gOverrides.flow[level] >= 0) return gOverrides.flow[level];
    const s32 f0 = gmoRecords() ? gmoWatchedPhase() : 0;
    if (level == 0) return f0;
    const MatchRunState* r = mchRun();
    // a shoot-out under way: its steps
    if (gmoShootoutRuns() && gmoFlowGet(1) == 5 && gmoFlowGet(2) < GMO_SERIES_OVER && !r->matchOver)
        return level == 1 ? 5 : level == 2 ? gmoFlowGet(2) : 0;
    if (level == 1) {
        if (r->matchOver || matchEnded()) return 14;
        if (gView.goalStep && r->stepCount - gView.goalStep < 4u * gwbGet()->logicFrameRate) return 12;
        return f0 == 4 ? 1 : 0;
    }
    if (level == 3) return r->matchOver ? 1 : 0;
    return 0;
}

int gmoMatchCondA() { return 0; }
int gmoMatchCondG(int* out) {
    const int staged = gmoStagedPresentation();
    const int v = staged ? staged : mchRun()->matchOver ? 2 : 0;
    if (out) *out = v;
    return v;
}
int gmoMatchCondQ() { return 0; }
int gmoMatchCondR() { return gmoCrowdReplay(); }
int gmoMatchCondS() { return 0; }
int gmoMatchCondT() { return 0; }
int gmoMatchCondU() { return 0; }
int gmoMatchCondV() { return 0; }
int gmoMatchCondW() { return 0; }
int gmoMatchCondX() { return gmoCrowdFlow(0) == 4 && gmoCrowdFlow(1) != 12 ? 1 : 0; }   // play runs again
int gmoMatchCondY() { return 1; }
int gmoMatchCondZ() { return 0; }

int gmoCrowdState() {
    if (!gmoRecords()) return 2;
    const u8 a = gmoGoals(0), b = gmoGoals(1);
    return a > b ? 0 : b > a ? 1 : 2;
}
s32 gmoEventPhase() {
    if (gOverrides.eventPhase >= 0) return gOverrides.eventPhase;
    return gmoCrowdFlow(1) == 12 ? 1 : 0;
}
u8 gmoEventBody() { return gView.pres.events[0].body; }
u8 gmoEventBodyB() { return gView.pres.events[0].body; }
int gmoEventSideCode() { return 0x80; }
int gmoEventFlag() { return 0; }
int gmoEventKind() { return gmoStagedEventKind(); }
int gmoStoppageIs(int kind) {
    if (kind >= 32) {
        GmoEngine* e = gmoEngine("gmoStoppageIs");
        return e && kind == e->resultStoppage ? 1 : 0;
    }
    return kind >= 0 && (gOverrides.stoppages >> kind & 1) ? 1 : 0;
}
int gmoBodyCondition(u8 a) { return mchActor(a)->runSpeed > 0 ? 1 : 0; }
int gmoBodyCondB(u8) { return 0; }
int gmoBodyCondC(u8) { return 0; }
int gmoBodyCondD(u8, u16, s32, s32, s32) { return 1; }
int gmoBodyCondE(u8) { return 0; }
// A holder deep in the other half is a threat (1), one in his own half safe (2).
int gmoBodyClassify(u8 a, int* out) {
    const MatchActor* m = mchActor(a);
    const int v = m->pos[0] * f32(m->sideFactor) > 6000.0f ? 1 : m->pos[0] * f32(m->sideFactor) < -6000.0f ? 2 : 255;
    if (out) *out = v;
    return v;
}
s32 gmoTeamMetric(u32 team) { return gmoRecords() ? gmoGoals(team & 1) : 0; }
int gmoPlayerFlag(u32) { return 0; }
int gmoPointInZone(u32 side, f32 x, f32 z) {
    const f32 end = side ? -1.0f : 1.0f;
    return x * end > 13465.0f - 2800.0f && x * end < 13465.0f && std::fabs(z) < 3400.0f ? 1 : 0;
}

void gmoCrowdProcess() { gView.frames++; }
void gmoCrowdClose(SoundDirector*) {}
u32 gmoCrowdProcessFrames() { return gView.frames; }
u32 gmoLastGoalFrame() { return gView.goalStep; }

void gmoInstallMatchSound() { mhkInstall(&kHooks); }
void gmoKitHandler(int) {}

void gmoCrowdInputsStep() {
    if (!gmoRecords()) return;
    MatchRunState* r = mchRun();
    const s32 f0 = gmoWatchedPhase();
    const u8 h = holder();
    GmoPresentationState& p = gView.pres;
    p.focusBody = h == 255 ? 0 : h;
    p.phase = f0 == 4 ? 1 : 0;
    r->markedActor2 = h;
    gmoMarkCarrierStep();
    r->touchActor = r->touchHistory[0];
    r->workByteD = h;
    r->workByteA = h != 255 ? mchActor(h)->team : 0;
    if (goalPhase(r)) r->workByteA = gView.goalSide;
    r->playStateByte = f0 == 4 ? 2 : 0;
    r->restartWord = f0 == 4 ? 0x7fff : 1;
    r->restartByte = f0 == 4 ? 0 : 7;
    gView.ball.recMode = h != 255 ? 4 : 0;
    gView.ball.sideSlot[0] = h != 255 && mchActor(h)->side == 0;
    gView.ball.sideSlot[1] = h != 255 && mchActor(h)->side == 1;
    gView.state.followedActor = h;
    gView.state.eventActorA = gView.state.eventActorB = gView.state.eventActorC = h;
    gmoShootoutTurn(&gView.state);
    const u32 goals = u32(gmoGoals(0)) + gmoGoals(1);
    if (goals != gView.lastGoals) {
        gView.goalSide = gmoGoals(1) != gView.lastSide1 ? 1 : 0;
        gView.lastSide1 = gmoGoals(1);
        gView.lastGoals = goals;
        r->workByteA = gView.goalSide;
        gView.goalStep = r->stepCount ? r->stepCount : 1;
        pushEvent(12, u8(r->touchHistory[0]), 16);   // the commentary does not copy type 16
        p.phase = 12;
        mhkCallEvent(16);
    }
    GmoEngine* e = gmoEngine("gmoCrowdInputsStep");
    const u32 shots = e ? u32(e->shots[0]) + e->shots[1] : 0;
    if (shots != gView.lastShots) {
        gView.lastShots = shots;
        pushEvent(2, r->touchHistory[0], 3, 3);
        mhkCall(1);
    }
    if (f0 == 4 && gView.lastRestart != 4) mhkCall(0);   // a kick-off or restart whistle
    gView.lastRestart = u8(f0);
    if (r->matchOver) matchEndedSet(1);
    gmoCommentaryInputsStep();
}

void gmoCrowdReset() {
    gView = CrowdView{};
    gmoCommentaryInputsReset();
    gmoReplayRingReset();
    gmoEntriesReset();
    gmoStagingReset();
    gmoFoulReset();
    gOverrides = GmoCrowdOverrides{{-1, -1, -1, -1}, -1, 0, -1};
}
GmoCrowdOverrides* gmoCrowdOverrides() { return &gOverrides; }
int gmoGoalReplayWindow() {
    if (!gmoRecords() || !gView.goalStep) return 0;
    // A goal's short replay follows the first shouts: from three and a half seconds on, for
    // a second and a half.
    const u32 rate = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    const u32 since = mchRun()->stepCount - gView.goalStep;
    return since >= 7 * rate / 2 && since < 5 * rate ? 1 : 0;
}
int gmoCrowdReplay() {
    if (gOverrides.replay >= 0) return gOverrides.replay;
    if (!gmoRecords()) return 0;
    if (gmoGoalReplayWindow()) return 1;
    return gmoReplayActive();
}
int gmoGoalReplayPending() {
    if (!gmoRecords() || !gView.goalStep) return 0;
    const u32 rate = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    return mchRun()->stepCount - gView.goalStep < 5 * rate + rate / 2 ? 1 : 0;
}
