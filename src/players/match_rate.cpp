/*
 * Derives the match's timing values from a frame rate type and passes them on to the motion code
 * and the run state's frame table. It also steps a phase start through its wait and keeps short
 * histories, newest first, of who held the ball and how it was touched. Those histories live in
 * the run and ball state, so their update order matters: old values are shifted before the new one
 * is stored.
 */
#include "players/match_rate.h"

#include "gfx3d/fade.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "overlays/game/game_models.h"
#include "runtime/game_work.h"

namespace {

// Starts with the values for 30 fps: 60 / 30 = 2 and 256 * 30 / 60 = 128.
MatchRateValues gRate{30, 2.0f, 128.0f, 4551266.0f, 1400000.0f, 180.0f};

void fillFrameTable() {
    u8* t = mchRun()->frameTable60;
    for (s32 n = 0; n < 33; ++n) t[n] = u8(evsFramesFor60Hz(n));
}

// Moves each entry one place older and drops the last. It runs from the end so that no value is
// overwritten before it is copied; entry 0 keeps its old value until the caller sets it.
template <typename T, std::size_t N>
void shiftOlder(T (&a)[N]) {
    for (std::size_t i = N - 1; i > 0; --i) a[i] = a[i - 1];
}

}  // namespace

void mchSetFrameRate(int type) {
    gRate.fps = type == 1 ? 50 : type == 2 ? 30 : type == 3 ? 15 : 60;
    // At 15 fps the factor is 4 and ticksPerFrame is 64, so their product stays 256 at each rate.
    gRate.frameFactor = 60.0f / f32(gRate.fps);
    gRate.ticksPerFrame = 256.0f * f32(gRate.fps) / 60.0f;
    gRate.dragK = 4551266.0f;
    gRate.liftL = 1400000.0f;
    gRate.flightC = 180.0f;
    motSetFrameFactor(gRate.frameFactor);
    fillFrameTable();
}

int mchGetFrameRate() { return gRate.fps; }

// Type 3 is stored as 3 but still runs at 30 fps here; 15 and 60 are reached only through
// mchSetFrameRate.
void mchSetFrameRateType(int type) {
    gwbGet()->frameMode = type;
    mchSetFrameRate(type == 1 ? 1 : 2);
}

int mchGetFrameRateType() { return gwbGet()->frameMode; }
const MatchRateValues* mchRateValues() { return &gRate; }
f32 mchFrameFactor() { return gRate.frameFactor; }

void mchClearPhaseCounter() { mchRun()->phaseWaitCounter = 0; }

// Meant to be called repeatedly: each call does at most one step. After the wait the step returns
// to 0, so another call would begin a new phase start.
void mchPhaseStartStep(s32 argument) {
    MatchRunState* r = mchRun();
    switch (mchGetPhaseStep()) {
    case 0:
        gmoPhaseStartHook(argument);
        mchSetPhaseStep(1);
        break;
    case 1: mchSetPhaseStep(2); break;
    case 2:
        r->phaseWaitCounter = 0;
        mchSetPhaseStep(3);
        break;
    case 3: {
        if (!fadeInFinished()) break;
        // One and a half seconds of logic frames, counted only once the fade-in is over. At 30
        // frames n is 45, and since the old count must exceed it, the 47th call ends the wait.
        const s32 n = s32(1.5f * f32(gwbGet()->logicFrameRate));
        gmoPhaseWaitHook(1);
        const u8 before = r->phaseWaitCounter++;
        if (before > n) {
            gmoPhaseStartHook(0);
            gmoPhaseWaitHook(0);
            mchSetPhaseStep(0);
            gmoSceneModeSet(0);
        }
        break;
    }
    default: break;
    }
}

int mchGameModeClass() {
    const u8 m = gwbGet()->gameMode;
    return (m == 0 || m == 5 || m == 7 || m == 8) ? 0 : 2;
}

void mchClearTouchHistory() {
    MatchRunState* r = mchRun();
    // 255 stands for no actor.
    for (u8& h : r->touchHistory) h = 255;
    for (u32& a : r->touchAge) a = 0;
}

void mchSaveHolder() { mchRun()->savedHolder = mchRun()->ballHolder; }

void mchPushHolder(u8 actor) {
    MatchRunState* r = mchRun();
    shiftOlder(r->touchHistory);
    shiftOlder(r->touchAge);
    r->touchHistory[0] = actor;
    r->touchAge[0] = 0;
    BallPlayValues* v = mchBallPlay();
    // A new holder also restarts both touch sequences.
    v->touchSeqA = 0;
    v->touchSeqB = 0;
}

void balClearKindHistory() {
    for (u16& k : balGet()->touches.prevKinds) k = 255;
}

// A new holder or a new kind adds an entry to kinds and holders, while holderKinds grows only with
// the holder. A repeated touch of the same kind by the same holder changes nothing.
void balRecordTouch(u32 kind) {
    BallState* b = balGet();
    BallTouchRecord& t = b->touches;
    const u8 h = mchRun()->ballHolder;
    const u8 k = u8(kind);
    const bool newHolder = h != t.holders[0];
    if (newHolder) {
        shiftOlder(t.holderKinds);
        t.holderKinds[0] = k;
    }
    const bool newKind = u8(b->touchKind) != k;
    if (newHolder || newKind) {
        shiftOlder(t.kinds);
        shiftOlder(t.holders);
        t.kinds[0] = k;
        t.holders[0] = h;
    }
    if (newKind) {
        // A kind that lasted no time leaves no entry. The old kind and duration must be saved
        // before they are overwritten below.
        if (b->kindDuration != 0) {
            shiftOlder(t.prevKinds);
            shiftOlder(t.prevDurations);
            t.prevKinds[0] = u8(b->touchKind);
            t.prevDurations[0] = b->kindDuration;
            b->kindDuration = 0;
        }
        b->touchKind = u16(kind);
    }
}

int pmdIsSpecialMotion(const MatchActor* a) {
    const MotionController* m = a ? a->controller.get() : nullptr;
    if (!m) return 0;
    if (m->motion == 788) return 1;
    const u8 c = motClass(m->motion);
    return (c == 6 || c == 7 || c == 8) ? 1 : 0;
}

// The range value is the actor's run speed and the second direction its run
// direction, as the match engine keeps them.
int balMayTake(const MatchActor* a) {
    const BallState* b = balGet();
    const u16 k = b->touchKind;
    const s32 r = a->runSpeed;
    const MatchRunState* run = mchRun();
    // 255 and 0 name nobody: the holder is compared as an id, not mapped to an actor
    const u8 holder = run->ballHolder;
    if (k != 13 && k != 11 && holder != 0 && holder != 255 && holder == a->id) return 1;
    // The tests run from fastest to slowest, and the two fast cases come before the special motion
    // check, so such a motion refuses the ball only when neither applies. A speed of 3000 passes
    // only if facing and run direction differ by less than 33.
    if (r >= 5888) return 1;
    if (r >= 4353 && gmoAngleDiffCoarse(a->facing, b->dir) <= 64) return 1;
    if (pmdIsSpecialMotion(a)) return 0;
    if (r < 2304) return 0;
    return gmoAngleDiffCoarse(a->facing, a->runDir) < 33 ? 1 : 0;
}

// The ball at rest with its motion cleared; its previous-state record takes
// the new state at once.
void balResetAt(f32 x, f32 z) {
    BallState* b = balGet();
    b->x = x;
    b->y = kBallRestY;
    b->z = z;
    b->vertSpeed = 0.0f;
    b->rollDamping = 0.0f;
    b->spin = 0;
    b->speed = 0;
    b->words[0] = b->words[1] = 0;
    b->curveCount = 0;
    b->state = BALL_STOPPED;
    // Copying the new place into the previous one keeps the jump from looking like a movement. The
    // direction is left as it was.
    b->prevPos[0] = b->x;
    b->prevPos[1] = b->y;
    b->prevPos[2] = b->z;
    b->prevState = b->state;
    b->prevDir = b->dir;
}

// The engine's restart flag moves into the byte after it.
void mchShiftFlagByte() {
    MatchRunState* r = mchRun();
    r->restartFlagB = r->restartFlag;
    r->restartFlag = 0;
}

// The product is formed in 64 bits, as a * 100 would overflow 32 bits above about 21 million.
// Division truncates: 15170 gives 50, but 100 gives 0, so converting there and back can lose the
// remainder.
s32 mchPercentOf30340(s32 a) { return s32(s64(a) * 100 / 30340); }
s32 mchFromPercentOf30340(s32 p) { return s32(s64(p) * 30340 / 100); }
