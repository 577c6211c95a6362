// Touch attribution on a follower: the ball is predicted, so who touched it is
// judged here from the actors near it and their action states.
#include "net/match_sync.h"

#include "match/match_actors.h"
#include "match/match_host.h"
#include "matchview/motion.h"
#include "matchview/frame_rate.h"
#include "matchview/match_camera.h"
#include "overlays/game/game.h"
#include "overlays/game/game_net_input.h"
#include "overlays/netlib/netlib_match.h"
#include "players/match_rate.h"
#include "sound/match_cues.h"

#include <cmath>

namespace {
// The last touch that played a cue, kept so that the same actor in the same action is not counted
// again within about a quarter of a second. Touches without a cue never fill it.
struct Debounce {
    u8 actor = 255, action = 0;
    u32 step = 0;
    bool any = false;
} gLastTouch;
NsyTouch gLast{};
}  // namespace

// Searches actors 1 to 22 on the ground plane, ignoring height. Differences are scaled by 100/256,
// so 256 units on one axis become 100, squared 10000. A tie keeps the lower number. With no
// candidate it returns 255 and a squared distance of 100000000.
u8 nsyNearestActor(s32* outSquared, f32 ballX, f32 ballZ) {
    s32 best = 100000000;
    u8 who = 255;
    for (u32 i = 1; i <= 22; ++i) {
        const MatchActor* m = mchActor(i);
        if (!m) continue;
        const f32 dx = (m->pos[0] - ballX) * 100.0f / 256.0f, dz = (m->pos[2] - ballZ) * 100.0f / 256.0f;
        const f32 d = dx * dx + dz * dz;
        if (d < f32(best)) best = s32(d), who = u8(i);
    }
    if (outSquared) *outSquared = best;
    return who;
}

// In the first value, -1 means that no touch is recorded on the ball, while -2 makes
// nsyBallTouchStep drop the touch before it changes the camera. The motion class matters only for
// actions not listed here: 3 or 4 gives 2, 9 or 10 gives 3.
NsyTouch nsyTouchEffect(u8 action, int motionKind, int ballTouchKind, f32 ballXBySide, u16 subState) {
    switch (action) {
    case 4: return ballTouchKind == 4 ? NsyTouch{4, 2, 1} : NsyTouch{-1, 2, 0};
    case 39: case 40: case 41: case 45: case 47: case 48: case 66: case 148: return {-1, 2, 0};
    case 5: case 6: case 36: case 37: return {-1, 3, 0};
    case 8: case 10: case 42: return {2, 2, 0};
    case 9: return {3, 2, 0};
    case 13: return {10, 2, 0};
    case 30: case 31: case 32: case 33: return ballXBySide > 0 ? NsyTouch{4, 2, 1} : NsyTouch{-1, 2, 0};
    case 34: return {4, 2, 1};
    case 38: return {8, 3, 0};
    case 43: return {12, 3, 0};
    case 44: return {6, 0, 0};
    case 140: case 144: return {-1, 0, 0};
    case 54: return subState == 2 || subState == 3 ? NsyTouch{9, 2, 0} : NsyTouch{-2, 0, 0};
    default: return {-1, motionKind == 3 || motionKind == 4 ? 2 : motionKind == 9 || motionKind == 10 ? 3 : 0, 0};
    }
}

namespace {
f32 squaredTo(const MatchActor* m, const BallState* ball) {
    const f32 dx = (m->pos[0] - ball->x) * 100.0f / 256.0f, dz = (m->pos[2] - ball->z) * 100.0f / 256.0f;
    return dx * dx + dz * dz;
}

// The camera's part of a touch: how long it holds its view, and the mode it
// is asked for.
void touchCamera(u8 action, NloSyncFlags* f) {
    // Overrides the countdown the caller has just taken from cameraHold, so it must run after that
    // and before the copy into holdFrames. Cases not handled here keep that default.
    MatchRunState* run = mchRun();
    if (action == 4 && balGet()->touchKind == 4) {
        f->cameraCountdown = evsFramesFor60Hz(200);
    } else if (action == 5) {
        f->cameraCountdown = 14;
        if (run->playStateByte == 4) mcmRequestMode(3);
    } else if (action == 43) {
        f->cameraCountdown = 16;
        const u8 next = run->workByteA;  // the actor after the touching one
        if (next >= 1 && next <= 22) gmoBodySetMode(mchActor(next), 1);
        mcmRequestMode(3);
    }
}
}  // namespace

// Returns the touching actor, or 0 for no new touch. The camera countdown still runs when
// checkFlag is 0; a pause or a clear status bit of value 2 stops everything but the reset of
// gLast.
int nsyBallTouchStep(int checkFlag, u8 pending, u8 marked, int fps) {
    gLast = NsyTouch{-1, 0, 0};
    NloSyncFlags* f = nloSyncFlags();
    if (f->pause || !(f->status & 2)) return 0;
    // The camera's hold on its view runs down; a saved state of 1 keeps a
    // neutral camera state at 1.
    if (f->cameraCountdown > 0) mcmSettings()->holdFrames = --f->cameraCountdown;
    u8 camera = nsyRemote()->cameraState;
    if (f->cameraState == 1 && (camera == 0 || camera == 3)) camera = 1;
    f->cameraState = camera;
    nsySetCameraState(camera);
    if (!checkFlag) return 0;
    BallState* ball = balGet();
    if (!ball) return 0;
    MatchRunState* run = mchRun();
    // Held frames: the host's touching actor, with its cue. Else the best guess
    // here, recorded without a cue.
    const bool cueAllowed = f->hold != 0;
    // Both 0 and 255 count as no pending actor, and then the marked one is tried. A candidate more
    // than 100 scaled units from the ball gives way to the nearest actor, held to the same limit.
    u8 actor = cueAllowed ? run->touchActor : pending != 255 && pending ? pending : marked;
    const MatchActor* m = actor >= 1 && actor <= 22 ? mchActor(actor) : nullptr;
    s32 squared = m ? s32(squaredTo(m, ball)) : 0;
    if (!m || squared > 10000) {
        actor = nsyNearestActor(&squared, ball->x, ball->z);
        m = actor != 255 ? mchActor(actor) : nullptr;
        if (!m || squared > 10000) return 0;
    }
    const u32 now = mchGetStepCount();
    // Integer division: 60 frames a second give 15 steps, 30 give 7. The unsigned subtraction
    // below stays right when the step counter wraps.
    const u32 quarter = u32(fps > 0 ? fps : 30) / 4;
    if (gLastTouch.any && gLastTouch.actor == actor && gLastTouch.action == m->actionState && now - gLastTouch.step < quarter) return 0;
    const MotionController* c = m->controller.get();
    const MotionHeader* h = c ? motGetHeader(c->motion) : nullptr;
    const int kind = h ? (h->classByte >> 1) & 0x7F : -1;
    const f32 side = m->sideFactor < 0 ? -1.0f : 1.0f;
    gLast = nsyTouchEffect(m->actionState, kind, s32(ball->touchKind), ball->x * side, m->actionCounter);
    if (gLast.touch == -2) return 0;  // nothing at all
    // Clearing the saved state also ends the rule above that keeps a state of 1.
    f->cameraState = 0;
    nsySetCameraState(0);
    f->cameraCountdown = gmoNetInputWork()->cameraHold;
    if (gLast.touch >= 0) balRecordTouch(u32(gLast.touch));
    if (gLast.touching) run->touchActor = actor;
    touchCamera(m->actionState, f);
    mcmSettings()->holdFrames = f->cameraCountdown;
    // A touch seen without hold is not remembered, so a held frame soon after can still play its
    // cue.
    if (gLast.cue && cueAllowed) {
        sndCallCueHandler(gLast.cue);
        gLastTouch = {actor, m->actionState, now, true};
    }
    return actor;
}

const NsyTouch* nsyLastTouch() { return &gLast; }
void nsyTouchClear() {
    gLastTouch = {};
    gLast = {};
}
