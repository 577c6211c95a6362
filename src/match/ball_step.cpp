/*
 * Runs the live ball through one frame and keeps its predicted path. balFrameStep saves the old
 * position, moves the ball with balMotionStep, looks for contacts and only then refills the path
 * arrays, so the path can reflect a touch made in this frame. A launch sets speed, direction and
 * state at once and works out the landing point, but leaves the ball where it is until a frame
 * step moves it. Predictions run on the shared sim copy in BallState: balPredict and
 * balPredictFrames restart it from the live ball, while balSimStep carries on from where it was
 * left.
 */
#include "match/ball_step.h"

#include "match/ball_contact.h"
#include "match/ball_motion.h"
#include "overlays/game/game.h"
#include "players/match_rate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

s32 storedFrames() { return std::min(evsFramesFor60Hz(kPredFrames), kPredFrames); }

void storeFrame(BallState* b, s32 i) {
    const BallMotion& s = b->sim;
    b->predDir[i] = s.dir;
    b->predSpeed[i] = s.speed;
    b->predVert[i] = s32(s.vertSpeed);
    b->predX[i] = s.x;
    b->predY[i] = s.y;
    b->predZ[i] = s.z;
}

// Direction and speed are not restored, so sim keeps those of the live ball that balPredict copied
// in.
void setSimFrame(BallState* b, s32 i) {
    b->sim.vertSpeed = f32(b->predVert[i]);
    b->sim.x = b->predX[i];
    b->sim.y = b->predY[i];
    b->sim.z = b->predZ[i];
}

void markRecord(MatchActor* a) {
    if (GmoBallPlayRecord* p = gmoBallPlayRecord()) {
        p->flagB = 0;
        p->carrier = a->id;
        p->pos[0] = a->pos[0];
        p->pos[1] = a->pos[1];
        p->pos[2] = a->pos[2];
    }
}

bool possessionKept() { return gmoKickKeepsPossession() != 0 && gmoPossessionOverride() == 0; }

}  // namespace

void balFrameStep() {
    BallState* b = balGet();
    MatchRunState* r = mchRun();
    b->prevPos[0] = b->x;
    b->prevPos[1] = b->y;
    b->prevPos[2] = b->z;
    b->prevDir = b->dir;
    b->prevState = b->state;
    r->touchAge[0]++;
    b->frameCount++;
    b->kindDuration++;

    r->contactLock = 0;
    if (r->ballHolder) {
        const MatchActor* h = mchActor(r->ballHolder);
        if (h->posCode == 0 && h->actionState >= 128) r->contactLock = 1;
    }
    if (b->kindTimer >= 2 && (b->touchKind == 1 || b->touchKind == 2)) b->kindTimer--;
    else b->kindTimer = 1;

    if (!r->netReplay) {
        // While the newest history entry differs from the snapshot, that entry is passed over and
        // the lists start one touch earlier.
        if (r->touchHistory[0] == r->newestToucherSnap) {
            r->lastToucher = r->touchHistory[0];
            for (int i = 0; i < 3; ++i) r->recentTouchers[i] = r->touchHistory[i];
        } else {
            r->lastToucher = r->touchHistory[1];
            for (int i = 0; i < 3; ++i) r->recentTouchers[i] = r->touchHistory[i + 1];
        }
    }

    BallMotion m = balLiveMotion();
    balMotionStep(0, m, mchFrameFactor());
    balSetLiveMotion(m);

    const MatchActor* ref = nullptr;
    if (r->lastToucher != 0 && r->lastToucher != 255) ref = mchActor(r->lastToucher);
    else if (r->ballHolder) ref = mchActor(r->ballHolder);
    // predX[0] and predZ[0] still hold an earlier prediction at this point; balPredictFrames
    // renews them further down.
    if (ref) b->goalAngle = gmoAngleBetween(b, b->predX[0], b->predZ[0], 13465.0f * f32(ref->sideFactor), 0.0f);

    // A follower's players never take the ball themselves: the host's packets say who has it.
    if (b->contactDelay) b->contactDelay--;
    else if (!gmoFollowsHost()) balContactScan();
    if (b->touchLock) b->touchLock--;

    gmoBallHookA();
    gmoBallHookB();
    if (gmoFlowGet(1) != 1) gmoBallHookC();
    balPredictFrames(evsFramesFor60Hz(kPredFrames));
    gmoBallHookD();
}

// Entry 0 is the ball after one step, not its present place. Entries from n on keep their old
// values, and sim is left at the last step.
void balPredictFrames(s32 n) {
    BallState* b = balGet();
    b->sim = balLiveMotion();
    n = std::clamp(n, 0, kPredFrames);
    const f32 f = mchFrameFactor();
    for (s32 i = 0; i < n; ++i) {
        balMotionStep(1, b->sim, f);
        storeFrame(b, i);
    }
}

void balSimStep(s32 n) {
    BallState* b = balGet();
    balMotionStep(1, b->sim, f32(n ? n : 1) * mchFrameFactor());
}

s32 balPredict(f32 h, s32 mode) {
    BallState* b = balGet();
    b->sim = balLiveMotion();
    const f32 f = mchFrameFactor();
    // Mode 1 simulates afresh, up to 512 steps, and refreshes most of the path as it goes; the
    // other modes search the stored path, so that must be current.
    if (mode == 1) {
        for (s32 i = 0; i < 512; ++i) {
            balMotionStep(1, b->sim, f);
            if (i > 0 && i < kPredFrames) {
                b->predX[i] = b->sim.x;
                b->predY[i] = b->sim.y;
                b->predZ[i] = b->sim.z;
                b->predVert[i] = s32(b->sim.vertSpeed);
            }
            if (h == 0.0f) {
                // Equality works because a bounce or a predicted rolling step assigns exactly -28.
                // The first step is exempt, since a ball may start on the ground.
                if (i > 0 && b->sim.y == -28.0f) return i;
            } else if (!(b->vertSpeed < 0.0f && b->sim.vertSpeed < 0.0f)) {
                if (std::abs(s32(b->sim.x)) >= kGoalLineX) return i + 1;
            }
            if (b->sim.y >= h) return i + 1;
        }
        return 512;
    }
    const s32 n = storedFrames();
    bool firstContact = false;
    for (s32 i = 0; i < n; ++i) {
        if (h != 0.0f) {
            if (mode == 4 && b->predVert[i] < -6016) continue;
            // Modes 3 and 4 accept a frame at or below height h even on the way up; mode 4 first
            // skips frames rising faster than 6016.
            if ((mode == 3 || mode == 4) && b->predY[i] >= h) {
                setSimFrame(b, i);
                return i + 1;
            }
            // In the remaining cases a ball still rising is passed over, or a launch from below h
            // would match at once.
            if (b->vertSpeed < 0.0f && b->predVert[i] < 0) continue;
            if (mode == 2 && i < 48) continue;
            if (std::abs(s32(b->predX[i])) >= kGoalLineX || b->predY[i] >= h) {
                setSimFrame(b, i);
                return i + 1;
            }
        } else {
            if (i > 0 && b->predY[i] == -28.0f) {
                if (mode == 3 && !firstContact) {
                    firstContact = true;
                    continue;
                }
                setSimFrame(b, i);
                return i;
            }
            if (b->predY[i] >= 0.0f) {
                setSimFrame(b, i);
                return i + 1;
            }
        }
    }
    if (n > 0) {
        b->sim.vertSpeed = f32(b->predVert[n - 1]);
        b->sim.y = b->predY[n - 1];
    }
    // No frame matched: the height comes from the last stored frame, but x and z from the landing
    // point in the run state.
    b->sim.x = f32(s16(mchRun()->landingX));
    b->sim.z = f32(s16(mchRun()->landingZ));
    return n;
}

void balLaunch(MatchActor* a, u16 dir, s32 speed, s32 lift, int recordTouch) {
    BallState* b = balGet();
    MatchRunState* r = mchRun();
    if (a->id != 0 && recordTouch) balRecordTouch(0);
    markRecord(a);
    b->dir = dir;
    // Lift counts gravity steps: 20 gives -3760, which 188 per step cancels after 20 steps at dt
    // 1, leaving drag and spin aside.
    b->vertSpeed = -188.0f * f32(lift);
    if (!possessionKept() && a->team < 2) {
        r->possession[a->team] = 0;
        r->possession[a->team ^ 1] = 1;
    }
    if (a->id != 0 && a->id != r->touchHistory[0]) {
        mchPushHolder(a->id);
        mchBallPlay()->challengeCount = 0;
    }
    r->ballHolder = 0;
    r->ballOwner = 0;
    r->markerX = 32767;
    b->preKickSpeed = b->speed;
    b->speed = speed;
    if (GmoBallPlayRecord* p = gmoBallLaunched(b)) p->flagA = 255;
    b->heldFrames = 0;
    b->contactDelay = 0;
    b->launchSpeed = speed;
    mchRun()->markerFlag = 0;
    if (speed == 0 && lift == 0 && b->y > kBallAirY) {
        b->state = BALL_STOPPED;
    } else if (b->vertSpeed != 0.0f || b->y < kBallAirY) {
        // The state must be set first: balPredict copies the live ball and would otherwise
        // simulate the old state.
        b->state = BALL_FLYING;
        balPredict(0.0f, 1);
        r->landingX = s16(s32(b->sim.x));
        r->landingZ = s16(s32(b->sim.z));
    } else {
        r->landingX = 32767;
        b->state = BALL_ROLLING;
    }
}

void balLaunchWithSpin(MatchActor* a, u16 dir, s32 signedSpeed, s32 lift) {
    BallState* b = balGet();
    // The sign only steers the spin: -8000 launches at speed 8000 with spin -2000. Spin and curve
    // are set first because balLaunch predicts the landing from them.
    b->spin = signedSpeed / 4;
    b->curveCount = 0;
    balLaunch(a, dir, std::abs(signedSpeed), lift, 1);
}

void balGiveToActor(MatchActor* a) {
    MatchRunState* r = mchRun();
    r->ballHolder = r->ballOwner = a->id;
    balGet()->state = BALL_HELD;
    markRecord(a);
    if (GmoBallPlayRecord* p = gmoBallPlayRecord())
        if (p->word == 0) p->word = 16;
}

void balReportLoose() {
    const BallState* b = balGet();
    if (GmoBallPlayRecord* p = gmoBallPlayRecord()) {
        p->flagB = 0;
        p->carrier = 255;
        p->pos[0] = b->x;
        p->pos[1] = b->y;
        p->pos[2] = b->z;
    }
}

void balReset() {
    BallState* b = balGet();
    b->active = 1;
    b->activeB = 0;
    b->x = 0.0f;
    b->y = kBallRestY;
    b->z = 0.0f;
    b->speed = 0;
    b->vertSpeed = 0.0f;
    b->words[0] = b->words[1] = 0;
    b->state = BALL_STOPPED;
    b->sim = balLiveMotion();
    // The stored path is filled with the resting spot too, so a search before the next frame step
    // does not find the old flight.
    for (s32 i = 0; i < storedFrames(); ++i) {
        b->predSpeed[i] = 0;
        b->predX[i] = 0.0f;
        b->predY[i] = kBallRestY;
        b->predZ[i] = 0.0f;
        b->predVert[i] = 0;
        b->predDir[i] = b->dir;
    }
    b->knuckleKind = 0;
}

void balSetLandingMarker() {
    MatchRunState* r = mchRun();
    r->markerDuration = u32(evsFramesFor60Hz(14));
     
    r->markerFlag = 1;
    r->markerX = r->landingX;
    r->markerZ = r->landingZ;
}

void balSetSimX(f32 x) { balGet()->sim.x = x; }

void balPushAlongAngle(u32 holder, int, u16 angle, s32 distance) {
    // A holder outside 1 to 22 leaves the ball where it is. The height is not touched in either
    // case.
    const MatchActor* h = holder >= 1 && holder <= 22 ? mchActor(holder) : nullptr;
    BallState* b = balGet();
    if (!h || !b) return;
    b->x = h->pos[0] + f32(gmoPolarX(angle, distance)) / 256.0f;
    b->z = h->pos[2] + f32(gmoPolarZ(angle, distance)) / 256.0f;
}
f32 balGetSimX() { return balGet()->sim.x; }
void mchSetLandingX(s32 v) { mchRun()->landingX = v; }
void mchSetLandingZ(s32 v) { mchRun()->landingZ = v; }
s32 mchGetLandingX() { return mchRun()->landingX; }
s32 mchGetLandingZ() { return mchRun()->landingZ; }
