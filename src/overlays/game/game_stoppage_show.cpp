#include "overlays/game/game_stoppage_show.h"

#include "console/log.h"
#include "gfx3d/fade.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "matchview/match_camera.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "players/match_rate.h"

#include <algorithm>
#include <cmath>

namespace {

struct Kept {
    MatchActor actors[kActorCount];
    MotionController controllers[kActorCount];
    BallState ball;
    // the camera as the show took it over
    u8 shot, focus;
    s16 rise;
    u16 angle;
};

struct Show {
    GmoShowKind kind = GMO_SHOW_NONE;
    u8 subject = 0;
    u8 over = 0;
    Kept kept{};
};

Show gShow;

constexpr u16 kFallMotion = 595;
constexpr f32 kGather = 2600.0f;   // team-mates this near the treated player go to him
constexpr f32 kBeside = 420.0f;
constexpr f32 kComeOn = 900.0f;    // the player coming on starts this far towards the near touchline

const char* nameOf(u8 id) {
    const MatchActor* a = mchActor(id);
    const MatchPlayer* p = a ? mchPlayer(a->team, a->slot) : nullptr;
    return p ? p->name : "?";
}

// The treated player lies where he fell: his fall is held at its last frames.
void keepDown(MatchActor& a) {
    a.runSpeed = 0;
    MotionController* c = a.controller.get();
    if (!c) return;
    const s32 len = motLength(kFallMotion);
    const f32 last = f32(std::max(len - 2, 0));
    if (c->motion != kFallMotion || c->frame >= last || c->counter == kMotionEnded) motSetAtFrame(c, kFallMotion, last);
}

// Everyone else eases to a stop facing the subject; at a treatment his
// nearest team-mates walk over to stand beside him.
void settle(MatchActor& a, const MatchActor& s, f32 F) {
    const f32 dx = s.pos[0] - a.pos[0], dz = s.pos[2] - a.pos[2];
    const f32 d = std::sqrt(dx * dx + dz * dz);
    const u16 toward = gmoActorAngleToPoint(&a, s.pos[0], s.pos[2]);
    const bool goes = gShow.kind == GMO_SHOW_TREATMENT && a.team == s.team && d > kBeside && d < kGather;
    if (goes) {
        a.runDir = gmoAngleApproach(a.runDir, toward, s32(4096 * F));
        a.runSpeed = std::min<s32>(1400, s32((d - kBeside) * 4.0f) + 300);
    } else {
        a.runSpeed = a.runSpeed * 7 / 8;
        if (a.runSpeed < 300) a.runSpeed = 0;
    }
    if (a.runSpeed == 0) a.runDir = gmoAngleApproach(a.runDir, toward, s32(2048 * F));
    a.facing = a.runDir;
    a.pos[0] = std::clamp(a.pos[0] + F * f32(gmoPolarX(a.runDir, a.runSpeed)) / 256.0f, -13900.0f, 13900.0f);
    a.pos[2] = std::clamp(a.pos[2] + F * f32(gmoPolarZ(a.runDir, a.runSpeed)) / 256.0f, -9100.0f, 9100.0f);
}

// The player coming on jogs from the near touchline to his place.
void comeOn(MatchActor& a, f32 F) {
    const f32* place = gShow.kept.actors[a.id].pos;
    const f32 dx = place[0] - a.pos[0], dz = place[2] - a.pos[2];
    if (dx * dx + dz * dz < 60.0f * 60.0f) {
        a.runSpeed = 0;
        return;
    }
    a.runDir = a.facing = gmoActorAngleToPoint(&a, place[0], place[2]);
    a.runSpeed = 1100;
    a.pos[0] += F * f32(gmoPolarX(a.runDir, a.runSpeed)) / 256.0f;
    a.pos[2] += F * f32(gmoPolarZ(a.runDir, a.runSpeed)) / 256.0f;
}

// The close-up on the subject from the side of the main camera.
void frame(u8 subject) {
    gmoSetFocusBody(subject);
    MatchCameraSettings* s = mcmSettings();
    s->shot = 0;
    s->flightRise = gShow.kind == GMO_SHOW_TREATMENT ? 2600 : 2200;
    s->viewAngle = 49152;
    mcmRequestMode(10);
}

}  // namespace

void gmoShowBegin(GmoShowKind kind, u8 subject) {
    if (kind == GMO_SHOW_NONE || !subject || subject >= kActorCount) return;
    gShow = Show{};
    gShow.kind = kind;
    gShow.subject = subject;
    for (u32 id = 0; id < u32(kActorCount); ++id) {
        MatchActor* a = mchActor(id);
        gShow.kept.actors[id] = *a;
        if (const MotionController* c = a->controller.get()) gShow.kept.controllers[id] = *c;
    }
    BallState* b = balGet();
    gShow.kept.ball = *b;
    // the ball lies dead: nobody plays it and it runs no further
    if (b->state != BALL_HELD) {
        b->speed = 0;
        b->spin = 0;
    }
    const MatchCameraSettings* cs = mcmSettings();
    gShow.kept.shot = cs->shot;
    gShow.kept.rise = cs->flightRise;
    gShow.kept.angle = cs->viewAngle;
    gShow.kept.focus = gmoFocusBody();
    if (kind == GMO_SHOW_CHANGE) {
        MatchActor* a = mchActor(subject);
        a->pos[2] = std::min(a->pos[2] + kComeOn, 8900.0f);
    }
    frame(subject);
    logf("camera: %s shown close up (actor %u, %s)", kind == GMO_SHOW_TREATMENT ? "the treatment" : "the change",
         u32(subject), nameOf(subject));
}

void gmoShowStep(bool fadeOut, bool restartPhase) {
    if (gShow.kind == GMO_SHOW_NONE || gShow.over) return;
    mchRun()->skipSecondStep = 1;   // the stoppage runs at one step a frame, as a restart does
    BallState* b = balGet();
    b->contactDelay = std::max<u8>(b->contactDelay, 2);
    const f32 F = mchFrameFactor();
    const MatchActor& s = *mchActor(gShow.subject);
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor& a = *mchActor(id);
        const MotionController* c = a.controller.get();
        if (!c || !c->active) continue;
        if (id == gShow.subject) {
            if (gShow.kind == GMO_SHOW_TREATMENT) keepDown(a);
            else comeOn(a, F);
            continue;
        }
        settle(a, s, F);
    }
    if (fadeOut) {
        fadeRequest(1, 16);
    } else if (restartPhase) {
        fadeRequest(0, 64);   // the picture comes back over the restart's black
    }
    if (restartPhase) gmoCameraStep();   // play does not step the motions here
}

void gmoShowEnd() {
    if (gShow.kind != GMO_SHOW_NONE) gShow.over = 1;
}

void gmoShowStepStart() {
    if (gShow.kind == GMO_SHOW_NONE || !gShow.over) return;
    for (u32 id = 0; id < u32(kActorCount); ++id) {
        MatchActor* a = mchActor(id);
        const Ptr32<MotionController> c = a->controller;
        *a = gShow.kept.actors[id];
        a->controller = c;
        if (MotionController* m = c.get()) *m = gShow.kept.controllers[id];
    }
    *balGet() = gShow.kept.ball;
    // the restart's camera takes over from the broadcast view
    gmoSetFocusBody(gShow.kept.focus);
    mcmRequestMode(3);
    MatchCameraSettings* cs = mcmSettings();
    cs->shot = gShow.kept.shot;
    cs->flightRise = gShow.kept.rise;
    cs->viewAngle = gShow.kept.angle;
    gShow = Show{};
}

GmoShowKind gmoShowRunning() { return gShow.kind; }
void gmoShowReset() { gShow = Show{}; }
s32 gmoWatchedPhase() { return gShow.kind != GMO_SHOW_NONE && gmoFlowGet(0) == 4 ? 3 : gmoFlowGet(0); }
