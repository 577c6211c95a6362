// The match engine's camera work: its motion headers for the bank, the 23
// controllers' motions, the camera modes of kick-offs, play and restarts, and
// the answers to the camera's questions.
#include "overlays/game/game.h"
#include "overlays/game/game_motions.h"
#include "overlays/game/game_stoppage_show.h"

#include "console/log.h"
#include "match/match_actors.h"
#include "matchview/match_camera.h"
#include "matchview/motion.h"
#include "players/match_rate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr u16 kIdle = 447, kRun = 17, kKick = 120, kTrap = 121;
constexpr u32 kMotionDefs = kGmoMotionCount;

// The engine's camera and motion state, kept in its own area's bytes.
struct CameraWork {
    MotionHeader headers[kMotionDefs];
    GmoSideRecord sideRecords[2];        // current, previous
    GmoSidePlayRecord sidePlay[2];
    u8 sceneTable[2][kActorCount];
    f32 sharedWeight;
    u8 focusBody;
    u8 phase;                            // 0 play, 1 restart shown, 2 kicked (mode 8)
    u8 restartKind;
    u8 kickedFrames;
    u32 restartFrames;
    u8 lastHolder;
    u8 presented;                        // the first kick-off's presentation has run
};

CameraWork* work(const char* entry) {
    static_assert(sizeof(CameraWork) <= 2048);
    GmoEngine* e = gmoEngine(entry);
    return e ? reinterpret_cast<CameraWork*>(e->cameraWork) : nullptr;
}

MatchCameraSettings& S() { return *mcmSettings(); }

const char* const kRestartNames[] = {"kick-off", "throw-in", "goal kick", "corner", "free kick"};

// A free kick outside the box first shows its line: the taker, the taker's
// most advanced team-mate and, chosen by the camera, the opponent nearest to
// that team-mate's line.
bool lineShotStart(const MatchActor* taker) {
    GmoEngine* e = gmoEngine("gmoCameraRestart");
    if (std::fabs(e->restartX) > 13465.0f - 2800.0f && std::fabs(e->restartZ) < 5160.0f) return false;
    const u32 first = taker->side == 1 ? 12 : 1;
    const MatchActor* ahead = nullptr;
    for (u32 id = first + 1; id < first + 11; ++id) {
        const MatchActor* a = mchActor(id);
        if (!a->controller.get() || !a->controller->active || a == taker) continue;
        if (!ahead || a->pos[0] * f32(a->sideFactor) > ahead->pos[0] * f32(ahead->sideFactor)) ahead = a;
    }
    if (!ahead) return false;
    gmoSetLineInputs({s16(taker->side), taker->id, ahead->id, ahead->pos[0]});
    S().shot = 6;
    mcmRequestMode(10);
    return true;
}

void restartCamera(CameraWork* w, GmoEngine* e, MatchActor* taker) {
    MatchRunState* r = mchRun();
    w->restartKind = e->restartKind;
    w->phase = 1;
    w->restartFrames = 0;
    w->kickedFrames = 0;
    u8* st = e->stateRecord;
    st[0] = 0;   // situation-active
    st[1] = 0;   // set-piece over
    r->setPieceTaker = taker ? taker->id : 0;
    r->markedActor = taker ? taker->id : 0;
    w->focusBody = taker ? taker->id : 0;
    if (taker) {
        taker->setPieceFlag = 0;
        taker->kickDir = taker->facing;
        taker->restartKind = 0;
        taker->restartWord2 = 0;
    }
    if (e->restartKind != GMO_RESTART_KICKOFF && e->restartKind < std::size(kRestartNames))
        logf("camera: %s restart taken by actor %u", kRestartNames[e->restartKind], taker ? u32(taker->id) : 0u);
    switch (e->restartKind) {
    case GMO_RESTART_KICKOFF:
        // every kick-off opens with a presentation shot, the first with the stadium's shots before it
        gmoPresentationStart(!w->presented);
        w->presented = 1;
        break;
    case GMO_RESTART_THROW_IN:
        S().shot = 3;
        S().flightRise = 0;
        S().viewAngle = u16(e->restartZ > 0.0f ? 32768 : 0);
        mcmRequestMode(10);
        break;
    case GMO_RESTART_CORNER: gmoCornerSceneStart(taker ? taker->id : 0); break;
    case GMO_RESTART_GOAL_KICK: mcmRequestMode(7); break;
    case GMO_RESTART_FREE_KICK:
        if (taker && lineShotStart(taker)) break;
        mcmRequestMode(5);
        S().subMode = 1;
        break;
    default: break;
    }
}

// The restart's kick: the set piece is over and the camera moves on to play.
void restartKicked(CameraWork* w, MatchActor* taker) {
    GmoEngine* e = gmoEngine("gmoCameraKick");
    e->stateRecord[1] = 1;   // set-piece over
    if (taker) taker->setPieceFlag = 1;
    w->phase = 2;
    if (w->restartKind == GMO_RESTART_KICKOFF) {
        gmoPresentationStop();   // a kick ends the presentation
        S().shot = 0;
        mcmRequestMode(3);
        w->phase = 0;
    } else if (w->restartKind == GMO_RESTART_CORNER) {
        // the cross is followed from a set-piece eye by the goal
        mcmPresetStart();
        logf("camera: corner kick followed from preset %u", u32(S().shot));
    } else if (S().mode == 10) {
        mcmRequestMode(5);
        S().subMode = 3;
    }
}

// A follower's players kick nothing themselves: the host's kick comes in
// its state packets as the kicker's motion.
MatchActor* hostKicker() {
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor* a = mchActor(id);
        const MotionController* c = a->controller.get();
        if (c && c->active && c->motion == kKick) return a;
    }
    return nullptr;
}

void controllerStep() {
    MatchActor* all = mchActors();
    for (int i = 0; i < kActorCount; ++i) {
        MatchActor& a = all[i];
        MotionController* c = a.controller.get();
        if (!c || !c->active) continue;
        const u16 m = c->motion;
        const bool ours = m == kIdle || m == kRun || m == 0;
        if (m == kKick || m == kTrap) {
            if (motIsAtEnd(c)) motFollowOnBlend(c);
        } else if (!ours) {
            // ball play's own motions run to their end, then the player stands again
            if (c->counter == kMotionEnded && c->blendFrames == 0) motChangeWithBlend(c, kIdle, 0);
        } else {
            if (a.runSpeed >= 1024 && m != kRun) motChangeWithBlend(c, kRun, 0);
            else if (a.runSpeed < 512 && m != kIdle) motChangeWithBlend(c, kIdle, 0);
        }
        motSetSpeedPercent(c, c->motion == kRun ? std::min(a.runSpeed / 64, 100) - 50 : 0);
        motAdvance(c);
        motApplyLoopSection(c);
    }
}

}  // namespace

// The installed motion files come first; headers of the engine's own stand in
// only for motions nothing has installed (a match run without its files).
void gmoFillMotionBank() {
    CameraWork* w = work("gmoFillMotionBank");
    if (!w) return;
    MotionBank* b = motBank();
    for (u32 i = 0; i < kMotionDefs; ++i) {
        const GmoMotionDef& d = kGmoMotions[i];
        if (b->headers[d.id].get()) continue;
        MotionHeader& h = w->headers[i];
        std::memset(&h, 0, sizeof h);
        h.flags = u8((d.flags & 1) | (d.contact & 31) << 1);
        h.loopStart2 = d.loopStart2;
        h.loopEnd2 = d.loopEnd2;
        h.followMotion = d.followMotion;
        h.followPos = d.followPos;
        h.eventFrame2 = d.eventFrame2;
        h.classByte = u8(d.cls << 1);
        b->headers[d.id].set(&h);
        b->lengths[d.id] = d.length;
    }
    motSetKeyTable(motBuiltKeyTable());
}

// Called by the kick of a restart or a lofted ball.
void gmoCameraKick(MatchActor* a, s32 lift) {
    CameraWork* w = work("gmoCameraKick");
    if (!w) return;
    if (MotionController* c = a->controller.get()) {
        motSet(c, kKick, 0);
        motBlendFromCurrentPose(c, 4);
    }
    if (lift > 0) {
        S().shot = 1;
        S().holdFrames = evsFramesFor60Hz(16);
    }
    if (w->phase == 1) restartKicked(w, a);
}

void gmoCameraRestart(MatchActor* taker) {
    CameraWork* w = work("gmoCameraRestart");
    GmoEngine* e = gmoEngine("gmoCameraRestart");
    if (w && e) restartCamera(w, e, taker);
}

void gmoCameraStep() {
    CameraWork* w = work("gmoCameraStep");
    if (!w) return;
    // A follower's motions are the host's, run on by the state packets.
    const bool follower = gmoFollowsHost();
    if (!follower) controllerStep();
    MatchActor* t = mchActor(mchRun()->setPieceTaker);
    if (w->phase == 1 && follower)
        if (MatchActor* k = hostKicker()) restartKicked(w, k);
    if (gmoShowRunning()) {
        // a stoppage shown keeps its close-up until the restart
    } else if (w->phase == 1) {
        ++w->restartFrames;
        // the restart shown first, then the taker's view before the kick
        if (w->restartKind == GMO_RESTART_CORNER && S().mode == 10) mcmPresetFollow();
        const bool lineShot = w->restartKind == GMO_RESTART_FREE_KICK && S().mode == 10;
        if ((w->restartKind == GMO_RESTART_THROW_IN || w->restartKind == GMO_RESTART_CORNER || lineShot) &&
            w->restartFrames == u32(evsFramesFor60Hz(lineShot ? 60 : 20))) {
            mcmRequestMode(5);
            S().subMode = 1;
        }
        (void)t;
    } else if (w->phase == 2) {
        if (w->restartKind == GMO_RESTART_CORNER && S().mode == 10) mcmPresetFollow();
        else if (S().mode == 5 || S().mode == 10) mcmRequestMode(8);
        if (++w->kickedFrames >= evsFramesFor60Hz(40)) {
            S().shot = 0;
            mcmRequestMode(3);
            w->phase = 0;
            gmoEngine("gmoCameraStep")->stateRecord[1] = 0;
        }
    }
    w->sideRecords[1] = w->sideRecords[0];
    const BallState* b = balGet();
    w->sideRecords[0].x = s16(b->x);
    w->sideRecords[0].z = s16(b->z);
    w->sideRecords[0].kind = u8(w->restartKind == GMO_RESTART_CORNER ? 11 : 1);
    for (int side = 0; side < 2; ++side) {
        GmoSidePlayRecord& r = w->sidePlay[side];
        r.refX = s16(side == 0 ? 8000 : -8000);
        r.refZ = 0;
        for (u32 id = 1; id < 23; ++id) {
            const MatchActor* a = mchActor(id);
            r.players[id][0] = s16(a->pos[0]);
            r.players[id][1] = s16(a->pos[2]);
        }
    }
}

// ---- the camera's questions

void gmoSituationPoint(f32* x, f32* z, u32 actor) {
    const MatchActor* a = mchActor(actor);
    *x = a->pos[0];
    *z = a->pos[2];
}
u8 gmoFocusBody() {
    CameraWork* w = work("gmoFocusBody");
    return w ? w->focusBody : 0;
}
void gmoSetFocusBody(u8 actor) {
    if (CameraWork* w = work("gmoSetFocusBody")) w->focusBody = actor;
}
int gmoSideFlag(int side) { return side == 0 ? 1 : 0; }
u16 gmoMarkedFrames() {
    GmoEngine* e = gmoEngine("gmoMarkedFrames");
    return e ? u16(std::min<u32>(e->holdSteps, 65535)) : 0;
}
int gmoTakerLongFlag() { return 0; }
s32 gmoSceneTime() { return 150; }
u8 gmoSceneSide() { return 0; }
u8 gmoSceneActorKind(int) { return 0; }
s32 gmoSceneActorWeight(u32) { return 0; }
u8* gmoSceneSideTable(int side) {
    CameraWork* w = work("gmoSceneSideTable");
    return w && (side == 0 || side == 1) ? w->sceneTable[side] : nullptr;
}
s16 gmoPlaySideA() { return 0; }
s16 gmoPlaySideB() { return 1; }
s16 gmoPossessionSide() {
    const u8 h = mchRun()->ballHolder;
    return h ? s16(mchActor(h)->side) : 0;
}
const GmoSideRecord* gmoSideRecord(int which) {
    CameraWork* w = work("gmoSideRecord");
    if (!w || (which != 0 && which != -1)) return nullptr;
    return &w->sideRecords[which == 0 ? 0 : 1];
}
GmoLineInputs gmoLineInputs() {
    GmoLineInputs in{};
    if (const u8* st = gmoMatchStateRecord()) {
        std::memcpy(&in.side, st + 2, 2);
        in.player1 = st[4], in.player2 = st[5];
        std::memcpy(&in.x, st + 8, 4);
    }
    return in;
}
void gmoSetLineInputs(const GmoLineInputs& in) {
    if (u8* st = gmoMatchStateRecord()) {
        std::memcpy(st + 2, &in.side, 2);
        st[4] = in.player1, st[5] = in.player2;
        std::memcpy(st + 8, &in.x, 4);
    }
}
GmoSidePlayRecord* gmoSidePlayRecord(int side) {
    CameraWork* w = work("gmoSidePlayRecord");
    return w && (side == 0 || side == 1) ? &w->sidePlay[side] : nullptr;
}
int gmoPostCamReady() { return 0; }
void gmoPostCamPoint(f32 out[3]) { std::memset(out, 0, 3 * sizeof(f32)); }
f32 gmoReplayClock() { return 0.0f; }
f32* gmoSharedWeight() {
    CameraWork* w = work("gmoSharedWeight");
    return w ? &w->sharedWeight : nullptr;
}
u32 gmoInputWord(u32) { return 0; }
// The engine's own camera modes place nothing yet.
void gmoCameraMode12() {}
void gmoCameraMode13() {}
void gmoCameraMode14() {}
void gmoCameraMode15() {}
void gmoCameraMode16() {}
void gmoCameraMode17() {}
void gmoCameraMode19() {}
void gmoCameraMode20() {}
void gmoCameraMode28() {}
void gmoCameraMode29() {}
void gmoCameraMode33() {}
void gmoCameraLeave13() {}
void gmoSceneEnd() {}
