/*
 * Moves the camera through a short shot for a match event and aims it at the ball or an actor.
 * Control runs from evcNextVariation, which sets the rotation indices, to evcShotSelect, which
 * stores the shot and target mode, and then to evcFrame on each frame. They share the single
 * gState, which others can only read through evcState. Its frameState goes from 0 on selection to
 * 1 while running and may reach 2, after which the eye still moves but the target is left alone.
 */
#include "matchview/event_shot.h"

#include "console/log.h"
#include "gfx3d/camera.h"
#include "match/match_actors.h"
#include "overlays/game/game_event_shots.h"
#include "players/character_build.h"

#include <algorithm>
#include <cmath>

// The x values are written for side 1, and evcFrame negates them for side 0. For shot 7 only the
// heights and fields of view are used, since x and z come from the actor; shot 8 takes its z from
// the ball.
const EventShotKind kEventShotTable[kEvcShotKinds] = {
    {{13000, -50, 9500, 0}, {7000, -1000, 9000, 0}, {20, 15}},
    {{13000, -50, -9500, 0}, {7000, -1000, -9000, 0}, {50, 20}},
    {{0, -1300, 3000, 0}, {3000, -1000, 1000, 0}, {25, 10}},
    {{0, -1300, -3000, 0}, {3000, -1000, -1000, 0}, {40, 20}},
    {{14976, -1500, 2000, 0}, {14976, -800, 0, 0}, {15, 10}},
    {{14976, -1500, -2000, 0}, {14976, -800, 0, 0}, {40, 10}},
    {{14500, -416, 234.75f, 0}, {14500, -208, 156.5f, 0}, {25, 20}},
    {{0, -500, 0, 0}, {0, -300, 0, 0}, {50, 30}},
    {{10000, -2000, 0, 0}, {6000, -600, 0, 0}, {15, 20}},
    {{15000, -1500, -7000, 0}, {15000, -1500, -7000, 0}, {120, 80}},
};

namespace {

// These lists give the order in which shots take turns. Shots 6 to 8 are tied to one event kind
// each, and shot 9 is reached only from inside evcFrame.
constexpr u8 kGeneralShots[6] = {0, 3, 4, 1, 2, 5};
constexpr u8 kKind4Shots[4] = {0, 3, 1, 2};
constexpr u16 kCounterWrap = 10000;
constexpr f32 kShot7Reach = 13465.0f, kShot7Distance = 3000.0f;

EventShotState gState{};
// The variation seed has a stream of its own, so that the match's draws stay as they are.
u32 gSeedStream = 0x9E3779B9u;

// A xorshift generator: a nonzero state never becomes zero, so the start value must not be 0
// either. n must be positive.
int ownDraw(int n) {
    gSeedStream ^= gSeedStream << 13;
    gSeedStream ^= gSeedStream >> 17;
    gSeedStream ^= gSeedStream << 5;
    return int(gSeedStream % u32(n));
}

void actorTarget(u32 actor, f32 eyeY, f32 out[3]) { gmoEvcActorTarget(actor, out, eyeY); }

void applyTarget(EventShotState& s, const f32 raw[3]) {
    std::copy(raw, raw + 3, s.target);
    camSetTargetXyz(s.target[0], s.target[1], s.target[2]);
    // The field of view is sent together with the target, so frames that set no target do not pass
    // on a new one.
    gmoEvcSetFov(s.fov);
}

}  // namespace

const EventShotState* evcState() { return &gState; }

void evcForgetForTest() {
    gState = EventShotState{};
    gSeedStream = 0x9E3779B9u;
}

void evcReset() {
    camSetDefaults();
    evcNextVariation();
}

void evcNextVariation() {
    EventShotState& s = gState;
    if (!s.seeded) {
        // Only the first call draws a start from 0 to 99; later calls count on from it. A counter
        // of 7 gives generalIndex 1, which is shot 3, and kind4Index 3, which is shot 2.
        s.counter = u16(ownDraw(100));
        s.seeded = 1;
    }
    s.snapshot = s.counter;
    s.generalIndex = u8(s.counter % 6);
    s.kind4Index = u8(s.counter % 4);
    s.counter = u16((s.counter + 1) % kCounterWrap);
}

void evcShotSelect(int eventKind, int actor) {
    EventShotState& s = gState;
    // State 0 makes the next evcFrame a first frame, which reads the progress range and places the
    // eye without smoothing.
    s.frameState = 0;
    s.side = u8(gmoEvcAttackDir(0));
    s.actor = u8(actor);
    // An actor outside 1 to 22 turns the event into a general shot aimed at the ball.
    if (actor < 1 || actor > 22) eventKind = 0;
    switch (eventKind) {
    case 4:
        s.targetMode = 1;
        s.shot = kKind4Shots[s.kind4Index % 4];
        // Moving the index on here varies repeated selections even without a new call to
        // evcNextVariation.
        s.kind4Index = u8((s.kind4Index + 1) % 4);
        break;
    case 3:
        s.shot = 8;
        s.targetMode = 2;
        break;
    case 2:
        s.shot = 7;
        s.targetMode = 1;
        break;
    case 1:
        s.shot = 6;
        s.targetMode = 0;
        break;
    default:
        s.targetMode = 2;
        s.shot = kGeneralShots[s.generalIndex % 6];
        s.generalIndex = u8((s.generalIndex + 1) % 6);
        break;
    }
}

void evcSetWatch(int value, int actor) {
    gState.watchValue = u16(value);
    gState.watchActor = u8(actor);
}

void evcFrame() {
    gmoEvcTick();   // the engine's shot clock moves with the director's frames
    EventShotState& s = gState;
    const bool first = s.frameState == 0;
    f32 ball[3];
    mchGetBallPos(ball);
    if (first) {
        chrMarkAllDirty();
        u32 start = 0, end = 0;
        gmoEvcProgress(&start, &end);
        s.progress = f32(start);
        s.progressEnd = f32(end);
    }
    // f runs up to 1 in steps of 0.75 per frame. From 0 to 60 the first frame gives 0.0125 and the
    // 80th reaches 1. A range that is already used up gives 1 at once.
    f32 f = 1.0f;
    if (s.progress < s.progressEnd) {
        s.progress += 0.75f;
        if (s.progress < s.progressEnd) f = s.progress / s.progressEnd;
    }
    const EventShotKind& k = kEventShotTable[s.shot % kEvcShotKinds];
    f32 a[3] = {k.start[0], k.start[1], k.start[2]}, b[3] = {k.end[0], k.end[1], k.end[2]};
    f32 g = f;
    switch (s.shot) {
    case 6:
        if (s.side == 0) a[0] = -a[0], b[0] = -b[0];
        // Read only on the first frame, so the shot cannot change sides while it runs.
        if (first) s.flipZ = u8(gmoEvcAttackDir(1));
        if (s.flipZ) a[2] = -a[2], b[2] = -b[2];
        break;
    case 7: {
        f32 p[4] = {};
        if (const MatchActor* m = mchActor(s.actor == 255 ? 1 : s.actor)) mchGetActorPos(m, p);
        // The line runs from a point 13465 out on the x axis through the actor, and the eye sits
        // 3000 beyond the actor. For side 0 and an actor at the origin, the eye's x is 3000.
        f32 dx = s.side == 0 ? p[0] + kShot7Reach : p[0] - kShot7Reach, dz = p[2];
        // An actor exactly on that point would give length 0 and a division by zero, so a unit
        // direction is used.
        if (dx == 0.0f && dz == 0.0f) dx = s.side == 0 ? 1.0f : -1.0f;
        const f32 len = std::sqrt(dx * dx + dz * dz);
        dx = dx / len * kShot7Distance;
        dz = dz / len * kShot7Distance;
        a[0] = b[0] = p[0] + dx;
        a[2] = b[2] = p[2] + dz;
        break;
    }
    case 8:
        if (s.side == 0) a[0] = -a[0], b[0] = -b[0];
        a[2] = b[2] = -ball[2];
        break;
    default:   // 0-5 and 9 ease out
        if (s.side == 0) a[0] = -a[0], b[0] = -b[0];
        // Fast at first and slow at the end: f = 0.5 already gives g = 0.75.
        g = 1.0f - (1.0f - f) * (1.0f - f);
        break;
    }
    f32 eye[3];
    for (int i = 0; i < 3; ++i) eye[i] = a[i] + (b[i] - a[i]) * g;
    const f32 fov = k.fov[0] * (1.0f - g) + k.fov[1] * g;
    // The first frame and shot 9 jump straight to the computed eye; otherwise the eye closes 5
    // percent of the gap each frame, so it trails behind the path.
    if (first || s.shot == 9) std::copy(eye, eye + 3, s.eye);
    else
        for (int i = 0; i < 3; ++i) s.eye[i] += (eye[i] - s.eye[i]) * 0.05f;
    s.fov = first ? fov : 0.95f * s.fov + 0.05f * fov;
    camSetEyeXyz(s.eye[0], s.eye[1], s.eye[2]);
    if (s.frameState == 2) return;
    f32 raw[3] = {};
    switch (s.targetMode) {
    case 0:
        if (s.frameState == 1 && gmoEvcShotEnded()) {
            s.frameState = 2;
            return;
        }
        gmoEvcBallTarget(raw, s.eye[1]);
        break;
    case 1: {
        const bool lowered = s.watchValue != 0 && s.watchValue < gmoEvcPossessionCounter();
        actorTarget(s.actor, lowered ? s.eye[1] - 512.0f : s.eye[1], raw);
        if (lowered) raw[1] = -350.0f;
        break;
    }
    default:
        // While a watch value is set the shot is not released, even after its time is over, so
        // that the watched moment can still come.
        if (s.frameState == 1 && gmoEvcShotEnded() && s.watchValue == 0) {
            s.frameState = 2;
            return;
        }
        raw[0] = ball[0];
        // Keeps the target's y at -250 or below: a ball at 0 is aimed at as -250, while one at
        // -600 stays.
        raw[1] = std::min(ball[1], -250.0f);
        raw[2] = ball[2];
        if (s.watchValue != 0 && s.watchValue == gmoEvcPossessionCounter()) {
            // The watched moment: the director cuts to shot 9 on the watched actor.
            applyTarget(s, raw);
            s.targetMode = 1;
            s.actor = s.watchActor;
            s.shot = 9;
            // Progress at its end makes f equal 1 from the next frame on, so shot 9 holds its end
            // framing. The eye and the field of view of 80 are set to that framing too, so no
            // smoothing shows.
            s.progress = s.progressEnd;
            std::copy(kEventShotTable[9].end, kEventShotTable[9].end + 3, s.eye);
            s.fov = 80.0f;
            actorTarget(s.actor, s.eye[1] - 512.0f, raw);
            // The actor's target is only stored here; the camera receives it on the next frame
            // through target mode 1.
            std::copy(raw, raw + 3, s.target);
            s.frameState = 1;
            return;
        }
        break;
    }
    applyTarget(s, raw);
    if (first) s.frameState = 1;
}

// Takes a new variation first, so that successive goals rotate through the general shots. No
// camera position is set here.
int evcChooseGoalShot(int actor) {
    evcNextVariation();
    evcShotSelect(0, actor);
    gmoEvcShotBegin();
    logf("camera: event shot %u for the goal (actor %d)", unsigned(gState.shot), actor);
    return gState.shot;
}
