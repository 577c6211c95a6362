#include "overlays/game/game_fouls.h"

#include "console/log.h"
#include "match/ball_step.h"
#include "match/match_actors.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_stoppage_show.h"
#include "players/match_rate.h"
#include "runtime/game_work.h"

#include <algorithm>
#include <cmath>

namespace {

GmoFoulStop gFoul{};
GmoCondOverrides gOver{};
bool gOverInit = false;

GmoCondOverrides& over() {
    if (!gOverInit) gmoCondOverridesClear();
    return gOver;
}

// The override of a condition letter, or the engine's answer.
int cond(char letter, int engine) {
    const s32 v = over().cond[letter - 'A'];
    return v >= 0 ? v : engine;
}

bool within(u32 from, u32 to) { return gFoul.active && gFoul.steps >= from && gFoul.steps < to; }
bool after(u32 from) { return gFoul.active && gFoul.steps >= from; }

u32 rate() { return gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30u; }

// Steps since the newest goal; none before one or without the engine.
bool sinceGoal(u32* out) {
    const u32 g = gmoLastGoalFrame();
    if (!gmoRecords() || !g) return false;
    *out = mchRun()->stepCount - g;
    return true;
}

bool treating() {
    const GmoEngine* e = gmoRecords() ? gmoEngine("gmoMatchCondP") : nullptr;
    return e && e->injuryStage == 2;
}

}  // namespace

GmoFoulStop* gmoFoulStop() { return &gFoul; }

void gmoFoulBegin(u8 offender, u8 victim, u8 decision, int penalty) {
    const u8 over = gFoul.periodOver;
    gFoul = GmoFoulStop{};
    gFoul.periodOver = over;
    gFoul.active = 1;
    gFoul.offender = offender;
    gFoul.victim = victim;
    gFoul.decision = decision;
    gFoul.penalty = u8(penalty != 0);
    gFoul.held = 1;
    // The referee stops the clock until the set piece is taken.
    MatchRunState* r = mchRun();
    gFoul.heldClock = r->countdownActive;
    const MatchActor* v = mchActor(victim);
    r->runPoint[0] = v->pos[0];
    r->runPoint[1] = 0.0f;
    r->runPoint[2] = v->pos[2];
    r->countdownActive = 0;
    GmoMatchStateRecord* s = gmoMatchState();
    s->eventActor[0] = offender;
    s->eventActor[1] = victim;
    s->decision = decision;
    s->decisionFlag = 0;
    logf("game: play stops for a foul, %s to come", penalty ? "a penalty" : "a free kick");
}

void gmoFoulStep() {
    if (!gFoul.active) return;
    gFoul.steps++;
    GmoMatchStateRecord* s = gmoMatchState();
    s->eventActor[0] = gFoul.offender;
    s->eventActor[1] = gFoul.victim;
    mchRun()->markedActor2 = gFoul.victim;   // his side takes the set piece
}

int gmoFoulHold() { return gFoul.active && gFoul.steps < kFoulHold ? 1 : 0; }

void gmoFoulEnd() {
    if (!gFoul.active) return;
    gFoul.active = 0;
    if (gFoul.heldClock) mchRun()->countdownActive = gFoul.heldClock;
}

int gmoFoulHoldsRestart() { return gFoul.active && gFoul.held ? 1 : 0; }

namespace {

// The stoppage's ball lies dead where play stopped.
void releaseBall() {
    gFoul.released = 1;
    MatchRunState* r = mchRun();
    if (!r->ballHolder || balGet()->state != BALL_HELD) return;
    MatchActor* h = mchActor(r->ballHolder);
    balLaunch(h, h->facing, 0, 0, 0);
}

// A player at the stoppage: the side against the set piece backs off the
// spot at a jog, everyone else eases to a stop and turns to the ball.
void settle(MatchActor& a, const GmoEngine& e, const BallState& b, f32 F) {
    const f32 dx = a.pos[0] - e.restartX, dz = a.pos[2] - e.restartZ;
    const bool tooNear = a.team != e.restartTeam && dx * dx + dz * dz < 2350.0f * 2350.0f;
    if (tooNear && a.id != gFoul.offender) {
        a.runDir = gmoAngleApproach(a.runDir, gmoActorAngleToPoint(&a, a.pos[0] + dx, a.pos[2] + dz), s32(4096 * F));
        a.facing = a.runDir;
        a.runSpeed = 1100;
    } else {
        a.runSpeed = a.runSpeed * 7 / 8;
        if (a.runSpeed < 300) a.runSpeed = 0;
        if (a.runSpeed == 0) {
            a.facing = gmoAngleApproach(a.facing, gmoActorAngleToPoint(&a, b.x, b.z), s32(2048 * F));
            a.runDir = a.facing;
        }
    }
    a.pos[0] = std::clamp(a.pos[0] + F * f32(gmoPolarX(a.runDir, a.runSpeed)) / 256.0f, -13900.0f, 13900.0f);
    a.pos[2] = std::clamp(a.pos[2] + F * f32(gmoPolarZ(a.runDir, a.runSpeed)) / 256.0f, -9100.0f, 9100.0f);
}

}  // namespace

int gmoFoulHoldStep(GmoEngine* e) {
    if (!e || !gmoFoulHoldsRestart()) return 0;
    mchRun()->skipSecondStep = 1;   // the stoppage runs at one step a frame, as a restart does
    if (!gFoul.released) releaseBall();
    BallState* b = balGet();
    b->contactDelay = std::max<u8>(b->contactDelay, 2);   // nobody plays the dead ball
    const f32 F = mchFrameFactor();
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor& a = *mchActor(id);
        const MotionController* c = a.controller.get();
        if (!c || !c->active) continue;
        if (e->injuryStage && e->fallen == id) {   // the man brought down stays down
            a.runSpeed = 0;
            if (!gFoul.fall) gFoul.fall = c->motion;
            continue;
        }
        settle(a, *e, *b, F);
    }
    if (gFoul.held == 1 && gFoul.steps + kFoulRestartFade >= kFoulHold) {
        // The referee has dealt with it: the set piece's restart, whose fade
        // ends the hold; the players take it up from where play stopped.
        gFoul.held = 2;
        // whether he is hurt is seen as play goes on: his fall is taken up again there
        if (MatchActor* f = e->injuryStage == 1 && gFoul.fall ? mchActor(e->fallen) : nullptr; f && f->controller.get())
            motSet(f->controller.get(), gFoul.fall, 0);
        gmoFlowSet(0, 3);
        gmoFlowSet(1, 0);
    }
    return 1;
}

void gmoFoulReset() {
    gFoul = GmoFoulStop{};
    gmoShowReset();
    gmoCondOverridesClear();
}

void gmoPeriodOverMark(int on) { gFoul.periodOver = u8(on != 0); }

int gmoMatchCondK() { return cond('K', gFoul.active); }
int gmoMatchCondF() { return cond('F', within(kFoulSeen, kFoulSeenEnd)); }
int gmoMatchCondE() { return cond('E', after(kFoulVerdict)); }
int gmoMatchCondC() { return cond('C', after(kFoulShown)); }
int gmoMatchCondD() { return cond('D', after(kFoulShown)); }
int gmoMatchCondB() { return cond('B', within(kFoulPrepare, kFoulReady)); }
int gmoMatchCondN() { return cond('N', after(kFoulReady)); }
int gmoStopCondA() {
    const s32 v = over().stopA;
    return v >= 0 ? v : after(kFoulShown);
}
int gmoStopCondB() {
    const s32 v = over().stopB;
    return v >= 0 ? v : after(kFoulReady);
}
// A player sent off leaves the pitch: a break in play.
int gmoMatchCondL() { return cond('L', gFoul.active && gFoul.decision == 3 && gFoul.steps >= kFoulShown); }
int gmoMatchCondJ() { return cond('J', gmoRecords() && gFoul.periodOver); }
int gmoMatchCondP() { return cond('P', treating()); }
// The treated player is back on his feet.
int gmoMatchCondM() {
    const GmoEngine* e = treating() ? gmoEngine("gmoMatchCondM") : nullptr;
    return cond('M', e && e->treatSteps < 2 * rate());
}
// A goal stops play for its replay: I as the stoppage begins, H while it lasts.
int gmoMatchCondI() {
    u32 s = 0;
    return cond('I', sinceGoal(&s) && s < rate());
}
int gmoMatchCondH() {
    u32 s = 0;
    return cond('H', sinceGoal(&s) && s < 4 * rate() + rate() / 2);
}
int gmoReplayKind() {
    if (over().replayKind >= 0) return over().replayKind;
    u32 s = 0;
    return sinceGoal(&s) && gmoCrowdReplay() ? 1 : 0;
}

int gmoFoulAnswerA() { return gFoul.active && gFoul.decision >= 2 ? 1 : 0; }
int gmoFoulAnswerB() { return gFoul.active && gFoul.penalty ? 1 : 0; }
int gmoFoulChoice(int) { return 0; }

// The marked player close to the other goal is worth a mark.
int gmoMarkQuery(u8* actor) {
    if (!actor || !*actor || *actor > 22) return 0;
    const MatchActor* a = mchActor(*actor);
    const f32 x = a->pos[0] * f32(a->sideFactor);
    return x > 11500.0f && std::fabs(a->pos[2]) < 5160.0f ? 1 : 0;
}

int gmoBodyStateIs(const MatchActor* a, int state, int) { return a && a->actionState == state ? 1 : 0; }
u16 gmoBodyAngleTo(const MatchActor* a, f32 x) {
    return a ? u16(gmoActorAngleToPoint(a, x, 0.0f) - a->facing) : 0;
}
u8 gmoSetPieceByte() { return 0; }

GmoCondOverrides* gmoCondOverrides() { return &over(); }
void gmoCondOverridesClear() {
    gOverInit = true;
    for (s32& c : gOver.cond) c = -1;
    gOver.replayKind = gOver.stopA = gOver.stopB = gOver.minute = -1;
}
