/*
 * Works out what happens when the ball comes within an actor's reach: it is trapped, kicked on,
 * knocked away or deflected. The contact scan visits the actors in id order and picks control or
 * deflection from the action kind and the ball's speed; control then tries a first-time touch, a
 * challenge, and last a trap, a chest-down or a running kick. The steps share the ball, the run
 * state and the play values, so a touch by one actor changes what the next one sees in the same
 * scan. Touch locks and the shared play timer decide how soon a new contact counts.
 */
#include "match/ball_contact.h"
#include "match/match_host.h"

#include "match/ball_step.h"
#include "match/ball_motion.h"
#include "match/match_players.h"
#include "matchview/match_camera.h"
#include "overlays/game/game.h"
#include "players/match_rate.h"
#include "players/motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Fallback for an actor without a player record, so that ability lookups need no null check of
// their own.
AbilitySnapshot gNoAbilities{};

BallState* ball() { return balGet(); }
MatchRunState* run() { return mchRun(); }
BallPlayValues* play() { return mchBallPlay(); }

const AbilitySnapshot& abil(const MatchActor* a) {
    const MatchPlayer* p = mchPlayer(a->team, a->slot);
    return p ? p->abilities : gNoAbilities;
}
// Heights grow downward, so a level is negative and "above" means a smaller y. Ability 36 scales
// it: at 35 the factor is 183/183 and k = 360 gives -360, at 72 it is 220/183 and gives -432.
s32 level(const MatchActor* a, s32 k) { return -k * (148 + s32(mchAbility(abil(a), 36))) / 183; }
bool above(const MatchActor* a, s32 k) { return ball()->y < f32(level(a, k)); }
s32 pct(const MatchActor* a, u32 k, u32 f) { return s32(mchPercentAbove(mchAbility(abil(a), k), f)); }
// Takes a count of 60 Hz frames; counts above 32 are read as 32, so a longer window needs E
// instead.
s32 Fr(u32 n) { return run()->frameTable60[n < 33 ? n : 32]; }
s32 E(s32 n) { return evsFramesFor60Hz(n); }
// Angles are 16-bit and wrap at a full turn, so adding 32768 reverses one. The formulas below
// scale this coarse difference by 128, while df keeps the fine unit.
s32 d(u32 a, u32 b) { return s32(gmoAngleDiffCoarse(u16(a), u16(b))); }
s32 df(u32 a, u32 b) { return s32(gmoAngleDiff(u16(a), u16(b))); }
// Ranges computed from abilities and speeds can reach 0 or less; they yield 0 here instead of
// turning into a huge unsigned range.
s32 R(s32 n) { return n > 0 ? s32(gmoRandom(u32(n))) : 0; }
s32 Ro(s32 n) { return gmoRandomOffset(n); }
// Returns a reference, so assigning to it moves the clock shared by every touch. The tests below
// read it as the time since the last play, and a negative start such as -E(8) stretches their
// early windows.
f32& timer() { return run()->ballPlayTimer; }
u16 motion(const MatchActor* a) { return a->controller->motion; }
bool class68(const MatchActor* a) {
    const u8 c = motClass(motion(a));
    return c >= 6 && c <= 8;
}
bool holding(const MatchActor* a) { return motion(a) == 788 || class68(a); }
// A stored id of 0 means nobody; other stored values are mapped to an actor index before they are
// compared.
bool sameId(u8 stored, const MatchActor* a) { return stored != 0 && mchActorIndex(stored) == a->id; }
// An empty history slot holds 255, not 0, so it has to be ruled out before the id is mapped.
bool newest(const MatchActor* a) { return run()->touchHistory[0] != 255 && sameId(run()->touchHistory[0], a); }
bool isOwner(const MatchActor* a) { return sameId(run()->ballOwner, a); }
s32 tr(f32 v) { return s32(v); }
s32 clampi(s32 v, s32 lo, s32 hi) { return v < lo ? lo : v > hi ? hi : v; }
u8 otherNear(const MatchActor* p, int k) { return run()->nearPair[p->side ^ 1][k]; }

void touchEffect(MatchActor* p, bool halfTest) {
    // Multiplying by sideFactor mirrors x, so one limit serves both sides of the pitch.
    if (halfTest && !(f32(p->sideFactor) * p->pos[0] > -4096.0f)) return;
    if (gmoTouchEffectBlocked(p) == 0) gmoTouchEffect(p);
}

void placeBall(const MatchActor* p, u16 a, s32 n) {
    ball()->x = p->pos[0] + f32(gmoPolarX(a, n));
    ball()->z = p->pos[2] + f32(gmoPolarZ(a, n));
}

f32 groundDist(const MatchActor* p) {
    const f32 dx = ball()->x - p->pos[0], dz = ball()->z - p->pos[2];
    return std::sqrt(dx * dx + dz * dz);
}

void setPossession(u8 team) {
    // The value 0 marks the team in possession, so team 1 leaves entry 1 at 0 and entry 0 at 1.
    // Other team numbers are ignored, which keeps the index within the pair.
    if (team > 1) return;
    run()->possession[team] = 0;
    run()->possession[team ^ 1] = 1;
}

void takeAtBody(MatchActor* p) {
    // The contact scan skips the holder, so setting ballHolder takes this actor out of it until
    // the field changes.
    run()->ballHolder = run()->ballOwner = p->id;
    ball()->state = BALL_HELD;
    if (GmoBallPlayRecord* r = gmoBallPlayRecord()) {
        r->flagB = 0;
        r->carrier = p->id;
        for (int i = 0; i < 3; ++i) r->pos[i] = p->pos[i];
        if (r->word == 0) r->word = 16;
    }
}

// A controlled touch ends the camera's flight shot and holds its framing.
void cameraTouch(s32 frames) {
    MatchCameraSettings* s = mcmSettings();
    if (s->shot) {
        s->shot = 0;
        s->holdFrames = frames;
    }
}

// Step 15 with an opponent near: the quick touch away.
int quickTouch(MatchActor* p, u16 A) {
    BallState* b = ball();
    MotionController* c = p->controller.get();
    // A motion is started only for a slow actor met by a fast ball that is not travelling the way
    // the actor faces; otherwise the current motion runs on and just the ball is played.
    if (p->runSpeed < 4352 && b->speed > 10240 && d(p->facing, b->dir) > 47) {
        if (d(p->facing, p->runDir) > 32 || p->runSpeed < 2049) {
            motSet(c, 799, 10);
            motBlendFromCurrentPose(c, 4);
            p->actionState = 14;
            p->actionCounter = 16;
        } else {
            gmoActorRun(p, p->facing);
            gmoActorSettle(p);
            // Ability shortens or lengthens the state in 60 Hz frames: a percentage of 99 gives
            // 18, and 49 gives 18 - 50 / 10 = 13.
            p->stateTimer = u8(E(18 - (99 - pct(p, 8, 50)) / 10));
            p->actionState = 14;
            p->actionCounter = 64;
        }
    }
    const s32 N = p->runSpeed * 14 / 10 + gmoSkillScaleA(p, tr(std::fabs(b->vertSpeed))) +
                  gmoKickPowerForDir(p, A) * 17 / 10 + 2048;
    // Lift is counted in units of 188 of vertical speed with the sign reversed. Dividing by 1880
    // returns at least half of it: 1880 with a random part of 0 gives -5.
    s32 O = tr(-b->vertSpeed * f32(R(5) + 5) / 1880.0f);
    // Speed that the launch does not use up is turned into extra lift. With ball speed 12000,
    // vertical speed 1880, N = 8000 and O = -5, X is 12000 + 1880 - 8000 - 940 = 4940, and 26 goes
    // into the scaling.
    const s32 X = b->speed + std::abs(tr(b->vertSpeed)) - N - 188 * std::abs(O);
    if (X > 0) O += gmoSkillScaleC(p, X / 188, 2);
    b->spin = N / 4;
    b->curveCount = 0;
    balLaunch(p, A, std::abs(N), O, 1);
    run()->ballOwner = p->id;
    gmoActorTouched(p, 1);
    // The scan passes over the owner while touchLock is non-zero, so the actor cannot touch the
    // ball again at once.
    b->touchLock = u8(Fr(6));
    p->touchCooldown = u8(Fr(16));
    timer() = 0.0f;
    return 1;
}

// Step 15 a to e.
int trapAndPlay(MatchActor* p, u16 A) {
    BallState* b = ball();
    MotionController* c = p->controller.get();
    const u8 raw = motRawClass(motion(p));
    // Only these raw classes may be replaced freely by a trap motion. Of the rest, classes 12 to
    // 17 keep their motion, and others give way only when the actor is nearly still.
    if (raw <= 5 || raw == 22 || raw == 23) {
        if (p->runSpeed < 3073 || d(p->facing, p->runDir) > 32) {
            motSet(c, 799, 10);
            c->variant = u8(gmoMotionVariant(p, 799, 0, p->facing, 0));
            motBlendFromCurrentPose(c, 8);
        } else {
            motSet(c, 793, 10);
            gmoActorRun(p, p->facing);
            gmoActorSettle(p);
            p->stateTimer = u8(E(18 - (99 - pct(p, 8, 50)) / 10));
            p->actionState = 14;
            p->actionCounter = 64;
        }
    } else if (!(raw >= 12 && raw <= 17) && p->runSpeed < 1024) {
        c->variant = u8(gmoMotionVariant(p, motion(p), 0, p->facing, 0));
        motSet(c, 799, 10);
        motBlendFromCurrentPose(c, 8);
    }
    // The motion is read again here, so this test sees the one chosen just above. It also
    // overwrites the action counter set there.
    if (class68(p)) {
        gmoActorTakeBall(p);
        p->kickDir = p->facing;
        gmoActorAfterKick(p);
        p->actionState = 14;
        p->actionCounter = motion(p) == 793 ? 112 : 16;
        takeAtBody(p);
        // Kind 0 falls into the default case of the scan, so no further contact is played for this
        // actor until the kind is set again.
        p->ballActionKind = 0;
    }
    // direction
    const u8 oId = otherNear(p, 0);
    const u32 oi = mchActorIndex(oId);
    const u16 oa = p->angleTo[oi];
    u16 hd;
    // 1048576 is 1024 squared. An opponent farther away than that, or well off the facing
    // direction, does not influence where the ball goes.
    if (d(p->facing, oa) > 64 || p->distSqTo[oi] > 1048576) {
        if (d(p->facing, A) > 24) {
            hd = gmoAngleApproach(p->facing, A, 4096);
        } else {
            const u16 w = gmoActorWantedDir(p);
            hd = d(p->facing, w) > 80 ? p->facing : gmoAngleApproachB(w, p->facing, 3072);
        }
    } else {
        // A close opponent in front makes the direction start from the exact opposite of its
        // bearing, then lean back toward the facing.
        hd = gmoAngleApproach(u16(oa + 32768), p->facing, 6144);
    }
    const u16 am = gmoAngleSpread(hd, 4096);
    // When the ball lies off to the side, the direction is pulled toward it by half the
    // difference, so the touch does not cut across the body.
    const u16 g = d(p->facing, A) < 25 ? am : gmoAngleApproach(am, A, (df(p->facing, A) / 2) & 32767);

    if (class68(p)) {
        s32 Pw, Fx;
        if (motion(p) == 799 || motion(p) == 800) {
            Pw = 2 * gmoKickPowerForDir(p, g);
            Fx = motion(p) == 799 ? 640 : 3072;
        } else {
            Fx = gmoSkillScaleA(p, p->runSpeed + R(990 - 10 * pct(p, 24, 40)) + b->speed / 16);
            Pw = gmoKickPowerForDir(p, g);
        }
        Pw += Fx + gmoSkillScaleA(p, tr(64.0f * std::fabs(b->vertSpeed) / 188.0f));
        Pw = std::min(Pw, 10496);
        const s32 q = pct(p, 24, 40);
        s32 G = 2;
        // The vertical speed the actor can absorb falls with ability: 6016 at q = 99, but at q =
        // 19 it is 6016 - 10 * 188 = 4136. Above it the ball bounces up.
        if (b->touchKind != 6 && std::fabs(b->vertSpeed) > f32(6016 - ((99 - q) / 8) * 188))
            G = gmoSkillScaleB(p, std::abs(tr(b->vertSpeed / 188.0f)) * (R((99 - q) / 10) + 4) / 10);
        G += b->speed / 704 + gmoSkillScaleB(p, (b->speed - Pw) / (q + R(q) + 1280));
        G = std::max(G, 2);
        // Lift is capped at 32 in the launch below, and each unit beyond that becomes 256 of speed
        // instead: G = 40 adds 10240 - 8192 = 2048.
        s32 N = G < 33 ? Pw : Pw + 256 * G - 8192;
        if (timer() <= f32(E(40)) && b->speed > 14336) N = N * 14 / 10;
        b->spin = N / 4;
        b->curveCount = 0;
        balLaunch(p, g, std::abs(N), std::min(G, 32), 1);
        gmoBallThrown();
        run()->ballOwner = p->id;
        balRecordTouch(5);
        // The launch ran with the positive spin set above; this backspin replaces it afterwards,
        // so the order of the two assignments matters.
        b->spin = -(R(1024) + 3072);
        p->touchCooldown = u8(Fr(8));
        run()->landingX = 32767;
        play()->challengeCount = 0;
        b->touchLock = u8(Fr(5));
        b->contactDelay = u8(Fr(3));
        timer() = 0.0f;
        // A ball still inside the body is moved out to 64 units along its bearing.
        if (s32(groundDist(p)) < 64) placeBall(p, A, 64);
        return 1;
    }

    // a controlled first touch
    const u8 T = run()->touchHistory[1] == 255 ? p->id : run()->touchHistory[1];
    // A low, calm ball gets a small random lift. Otherwise the vertical speed is reversed: 1880
    // gives a lift of -10.
    const bool low = !(b->predY[0] < f32(level(p, 48))) && std::fabs(b->vertSpeed) < 1504.0f;
    const s32 w = low ? R(4) + 4 : -tr(b->vertSpeed / 188.0f);
    // Extra lift is given only to a ball faster than 4096. Against its direction the amount is
    // held to 2 to 16 and then to speed / 1024, so a speed of 8192 allows 8 at most.
    s32 D = 0;
    if (b->speed >= 4097) {
        if (d(g, b->dir) < 96) D = R(4);
        else D = std::min(clampi(R(p->runSpeed / 320) + Ro(4), 2, 16), b->speed / 1024);
    }
    p->touchCooldown = u8(Fr(8));
    // A ball too fast to control is knocked on here, and the function ends before the possession
    // change and controlled launch below.
    if (balKnockOnCheck(p, p->runSpeed) == 1) {
        gmoKickBall(p, g, w + D, p->runSpeed, play()->kickKind);
        b->spin = -b->speed / 6;
        play()->challengeCount = 0;
        timer() = f32(-E(8));
        b->touchLock = u8(Fr(5));
        return 1;
    }
    // Soon after the last play the square law gives a softer touch at low speed: a run of 3072
    // gives 3584 early but 4915 later. The 64-bit product avoids overflow.
    const s32 V = timer() <= f32(E(16)) ? s32(s64(p->runSpeed) * p->runSpeed / 6144) + 2048
                                        : p->runSpeed * 110 / 100 + 1536;
    s32 O = gmoPassSpeed(p, g, std::max(V, 4352 - 12 * s32(p->tiredness)));
    run()->touchHistory[0] = T;
    setPossession(mchActor(T)->team);
    const s32 P2 = d(g, b->dir);
    // Lift is paid for with speed, 94 per unit, so D = 8 takes 752 off.
    O -= D * 188 / 2;
    if (P2 > 63) O += gmoSkillScaleA(p, (b->speed / 2) * P2 / 128);
    // Keeps the ball ahead of a runner who kicks it along the run: a run speed of 5000 needs at
    // least 7536.
    if (d(g, p->runDir) < 33 && p->runSpeed > 3072) O = std::max(O, p->runSpeed * 12 / 10 + 1536);
    b->spin = O / 4;
    b->curveCount = 0;
    balLaunch(p, g, std::abs(O), w + D, 1);
    gmoActorTouched(p, 1);
    // A touch too hard for the actor's pace does not make it the owner, which leaves the ball open
    // to others.
    if (O < p->paceB + 2048) run()->ballOwner = p->id;
    b->spin = -(R(1024) + 3072);
    gmoBallKicked();
    balRecordTouch(5);
    b->curveSide = u16(g - p->facing) <= 32768 ? 1 : 0;
    // Set after the launch, which ran with a count of 0. With both random parts at 0 the count is
    // 1920 / 15 = 128.
    b->curveCount = u16((192 - R(d(p->facing, g) / 4 + 64)) * 10 / (R(6) + 15));
    run()->landingX = 32767;
    play()->challengeCount = 0;
    timer() = 0.0f;
    b->touchLock = u8(Fr(4));
    b->contactDelay = 1;
    p->touchCooldown = u8(Fr(8));
    if (p->actionState == 3 && motion(p) != 49) {
        // Swaps the motion but carries the current frame over, so the stride does not jump.
        motChangeKeepPhase(p->controller.get(), 17, s32(p->controller->frame));
        p->actionState = 25;
        p->actionCounter = 0;
    }
    return 1;
}

// Step 16: the chest-down kick.
int chestDown(MatchActor* p, u16 A, u16 Na) {
    BallState* b = ball();
    MotionController* c = p->controller.get();
    const s32 q = pct(p, 24, 40);
    u16 m;
    // Near its own end of the mirrored x axis and close to the middle, the actor plays along
    // sideAngle instead of choosing an aim point.
    if (f32(p->sideFactor) * p->pos[0] <= -13081.0f && std::fabs(p->pos[2]) < 1056.0f) m = p->sideAngle;
    else m = gmoActorAimPoint(p, Na, 0x240000);
    u16 l;
    if (d(p->facing, gmoAngleApproach(m, A, 4096)) < 56)
        l = gmoAngleApproach(gmoAngleToPoint(b, p->pos[0] + f32(gmoPolarX(m, 768)), p->pos[2] + f32(gmoPolarZ(m, 768))),
                             p->facing, 6144);
    else
        l = gmoAngleApproach(m, A, 8192);
    s32 u = b->vertSpeed > 0.0f ? std::min(tr(b->vertSpeed / 188.0f / 6.0f - 8.0f), 8)
                                : -tr(4.0f + b->vertSpeed / 188.0f / 3.0f);
    s32 O = 2 * d(u16(b->dir + 32768), l) + 1024;
    if (d(l, p->runDir) < 65) O += p->runSpeed / 4;
    c->variant = u8(gmoMotionVariant(p, 817, 0, p->facing, 0));
    motSet(c, 817, 10);
    motBlendFromCurrentPose(c, 8);
    if (p->id == 1 || p->id == 12) gmoBodySetMode(p, 1);
    u16 kd = gmoAngleApproach(gmoAngleApproach(b->dir, l, 8192), p->facing, 8192);
    // A slow ball that drops steeply bounces back with 70 percent of its vertical speed: 3760 is
    // 20 lift units and gives -14. Otherwise low ability adds lift, while q = 99 takes 6 off.
    if (b->speed < 3072 && b->vertSpeed > 3008.0f) u = tr(-7.0f * b->vertSpeed / 1880.0f);
    else u += R((99 - q) / 3) + (99 - q) / 5 - 6;
    O += std::min(b->speed / 6, 1536);
    if (d(p->runDir, kd) < 33) O += p->runSpeed * 6 / 10;
    // This cap comes before the run-speed floor further down, so a fast runner can still send the
    // ball off faster than 5120.
    O = std::min(O, 5120);
    const s32 X = b->speed + std::abs(tr(b->vertSpeed)) - O - std::abs(188 * u);
    if (X > 0) u += gmoSkillScaleC(p, X / 188, 2);
    // Scatter shrinks with ability: the range is 5544 at q = 0 and 5544 - 56 * 99 = 0 at q = 99.
    kd = u16(kd + Ro(5544 - 56 * q));
    // If the ball already travels roughly where the actor faces, it must leave at 110 percent of
    // the run speed or the runner would overtake it: 6000 needs 6600.
    if (df(p->facing, b->dir) < 8193) O = std::max(O, p->runSpeed * 11 / 10);
    u = std::min(u, 32);
    b->spin = O / 4;
    b->curveCount = 0;
    balLaunch(p, kd, std::abs(O), std::max(u, -48), 1);
    run()->ballOwner = p->id;
    gmoActorTouched(p, 1);
    balRecordTouch(5);
    b->spin = -(R(1024) + 3072);
    if (4096 < O && O < b->predSpeed[0]) b->spin -= (b->predSpeed[0] - O) / 5;
    p->kickSpeed = p->runSpeed;
    timer() = f32(-E(8));
    gmoBallKicked();
    b->touchLock = u8(Fr(6));
    gmoActorAfterKick(p);
    p->kickDir = kd;
    // a motion of ten bank frames has no turn left to spread
    const s32 div = motBankWord3(817) - 10;
    // Spreads the turn toward the kick over the rest of the motion: 30 bank frames leave 20, so a
    // turn of 8192 advances 409 a step.
    p->turnStep = u16(div != 0 ? df(p->facing, kd) / div : 0);
    p->stateTimer = u8(E(8));
    p->ballActionKind = 0;
    p->actionState = 14;
    p->actionCounter = 19;
    return 1;
}

}  // namespace


// Walks ids 1 to 22 and reads the owner, timer and ball afresh for each, so a contact made by a
// lower id can rule out or change the contact of a higher one.
void balContactScan() {
    MatchRunState* r = run();
    if (r->contactLock) return;
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor* a = mchActor(id);
        if (!a->controller->active) continue;
        if (r->ballHolder && mchActorIndex(r->ballHolder) == id) continue;
        gmoScanHook(r->ballHolder);
        const bool pair = r->nearPair[a->side & 1][0] == id || r->nearPair[a->side & 1][1] == id;
        // Actors outside their side's near pair must be in range or pass the reach test. Ids 1 and
        // 12 are exempt and go on to the later checks.
        if (!pair && id != 1 && id != 12 && a->ballRange > 256 && gmoCanReachBall(a) == 0) continue;
        const BallState* b = ball();
        if (r->ballOwner) {
            const MatchActor* o = mchActor(r->ballOwner);
            if (o == a) {
                if (b->touchLock) continue;
            } else if (o->team == a->team) {
                // A teammate of the owner leaves the ball alone unless the last touch was of kind
                // 5, the ball has got away from the owner, and the challenge test agrees.
                if (!(b->touchKind == 5 && a->actionState != 7 && o->ballRange >= 385 && gmoCanChallengeOwner(a) != 0))
                    continue;
            }
        } else if (sameId(r->lastToucher, a) && b->touchLock && a->ballActionKind != 3) {
            // With no owner, the last toucher waits for the lock as well, except under action kind
            // 3.
            continue;
        }
        const u16 mo = motion(a);
        // Just after a play a loose ball comes too suddenly to control, so anyone but the newest
        // toucher can only deflect it; motions 894 and 895 are excepted.
        if (!newest(a) && mo != 894 && mo != 895 && r->ballOwner == 0 && timer() <= f32(E(4))) {
            balDeflect(a, 24);
            continue;
        }
        const s32 speed = ball()->speed;
        switch (a->ballActionKind) {
        case 1:
        case 2:
            // The second argument of balControl is a squared reach: 5184 is 72 units, and the
            // other kinds use 64, 56, 88 and 96.
            if (speed < 24577) balControl(a, 5184);
            else balDeflect(a, 24);
            break;
        case 3:
        case 8:
        case 255: balDeflect(a, 24); break;
        case 4: balControl(a, 4096); break;
        case 5: balControl(a, 3136); break;
        case 6:
            // Short-circuiting matters: the deflection, which changes the ball, is attempted only
            // for a fast ball, and control follows only if it fails. Kind 7 follows the same order
            // with a longer reach.
            if (speed < 24577 || balDeflect(a, 24) == 0) balControl(a, 7744);
            break;
        case 7:
            if (!(speed > 24576 && balDeflect(a, 24) == 1)) balControl(a, 9216);
            break;
        default: break;
        }
    }
}

// Returns 0 when the ball is left alone. Otherwise it settles whether the ball is close enough to
// be moved to the body, corrects its bearing, and tries the possible touches in a fixed order; the
// first one that accepts ends the call.
int balControl(MatchActor* p, u32 r2) {
    BallState* b = ball();
    const u16 mo = motion(p);
    if (above(p, 464) && !((mo == 868 || mo == 882) && !above(p, 528))) return 0;
    u32 R2 = r2;
    // Some motions stretch the squared reach to 176 units whatever the caller passed in.
    if (holding(p) || mo == 47 || mo == 111 || mo == 868 || mo == 882) R2 = 30976;
    else if (above(p, 64)) R2 = b->speed >= 24576 ? 16384 : 12544;
    const u32 J = gmoDistSqToPoint(b, s32(p->pos[0]), s32(p->pos[2]));
    play()->kickKind = 255;
    // Kinds that the scan sends here can still end in a deflection, because control stops at a
    // speed of 18432 and not at the scan's 24576.
    if (above(p, 360) || b->speed > 18432) return balDeflect(p, 24);
    bool P;
    if (J > R2) {
        if (!isOwner(p) && gmoCanReachBall(p) == 0 && J >= 82945) return 0;
        if (gmoTouchAttempt(p, 24, p->facing, 0, 0, 254, 1) == 0) return 0;
        P = false;
    } else {
        // Lf demands a successful touch attempt even though the ball is within reach. P stays true
        // only for a low ball that needs none, and allows it to be moved to the body.
        bool Lf = (p->ballActionKind == 4 || p->ballActionKind == 5) && (b->y < -64.0f || J >= 2705);
        if ((b->touchKind == 11 && timer() <= f32(Fr(8))) || (isOwner(p) && timer() <= f32(Fr(16)))) Lf = true;
        if (mo == 50) Lf = J >= 2304;
        else if (mo == 38 || mo == 49 || mo == 478) Lf = false;
        else if (mo == 52) Lf = Lf || J >= 1600;
        if (b->y < -128.0f || Lf) {
            if (gmoTouchAttempt(p, 24, p->facing, 0, 0, 254, 1) == 0) return 0;
            P = false;
        } else {
            P = true;
        }
        if (mo == 17 || mo == 111 || mo == 554 || mo == 692) P = false;
    }
    const u16 cd = play()->controlDir;
    gmoBodySetMode(p, 8);
    run()->markerX = 32767;
    mchSetLandingX(32767);

    u16 A = gmoActorAngleToPoint(p, b->x, b->z);
    // The bearing to the ball's previous position replaces the current one when the ball is nearly
    // on top of the actor or has passed it within a step, since the current bearing then points
    // the wrong way.
    const u16 B = gmoActorAngleToPoint(p, b->prevPos[0], b->prevPos[2]);
    s32 M = d(p->facing, A);
    if (mo == 104 || mo == 107) {
        if (M < 97) M = 48;
    } else if (!(mo >= 898 && mo <= 900)) {
        if (newest(p) && M >= 48 && M <= 80) {
            // Any value below 57 counts as in front, so 48 lets the newest toucher keep a ball
            // that has drifted slightly sideways.
            M = 48;
        } else if (!above(p, 48) && J < 576 && M > 47) {
            A = B;
            M = 48;
        }
        if ((J > 1024 && f32(b->speed) > 28672.0f / mchFrameFactor() && d(A, B) > 95) ||
            (d(p->facing, b->dir) > 95 && J < 1024)) {
            M = 0;
            A = B;
        }
    }
    if (!(M < 57 || d(p->facing, A) < 49)) {
        // the ball comes from behind
        if (b->state != BALL_RELEASED && b->y < kBallAirY && P && !above(p, 400)) placeBall(p, A, 76);
        balDribbleTouch(p, A);
        touchEffect(p, true);
        return 1;
    }
    if (P) {
        // Uses the distance measured before anything moved, held to 40 to 76 units: J = 900 is 30
        // units and becomes 40, J = 2500 stays at 50.
        placeBall(p, A, clampi(s32(std::sqrt(f32(J))), 40, 76));
        b->heldFrames = 0;
        cameraTouch(E(6));
    }
    // This must come before the challenge, which can make the actor the owner, and an owned ball
    // gets no first-time touch.
    if (balFirstTimeTouch(p, A, 1, b->touchKind) == 1) {
        gmoAfterTouch(p);
        touchEffect(p, true);
        return 1;
    }
    gmoAfterTouch(p);
    const int k = balChallenge(p, 1);
    touchEffect(p, false);
    if (k == 1) return 1;
    setPossession(p->team);
    if (p->engineFlag == 0) play()->takeValue = gmoActorTakeValue(p->engineWord);
    // Chooses between playing the ball at the feet and the higher plays at the end. Motions are
    // read again here because the calls above can change them.
    const bool S = class68(p) || (!holding(p) && (!above(p, 96) || motion(p) == 47));
    if (S) {
        if (!class68(p) && newest(p)) return 1;
        if (!newest(p)) mchPushHolder(p->id);
        touchEffect(p, false);
        if (p->actionState == 25 || p->actionState == 19) return 1;
        // A ball already rolling ahead the way the actor faces needs no new touch.
        if (d(p->facing, b->dir) < 33 && d(A, b->dir) < 33) return 1;
        if (motion(p) == 478) return 1;
        const u32 q = mchActorIndex(otherNear(p, 0));
        // 262143 is just under 512 squared: an opponent that close forces the quick touch,
        // otherwise there is time to trap.
        if (p->distSqTo[q] <= 262143) return quickTouch(p, A);
        return trapAndPlay(p, A);
    }
    const s32 Qs = gmoSkillScaleA(p, (99 - pct(p, 24, 40)) * 8);
    const u16 Na = gmoActorAimDir(p);
    const s32 Af = gmoKickPowerForDir(p, Na);
    if (balMayTake(p) == 1) {
        balKickOnRun(p, A, Na, cd, Qs + p->runSpeed * 11 / 10 + 2048 + (gmoActorFlagA(p) ? 1024 : 0) + Af);
        timer() = 0.0f;
        return 1;
    }
    return chestDown(p, A, Na);
}

// Returns 1 when the ball is too fast for a controlled touch. The exceptions for the team in
// possession are tested first, then the fixed limits, and last a limit that depends on the
// situation.
int balKnockOnCheck(MatchActor* p, s32 rs) {
    BallState* b = ball();
    const bool inPossession = p->team < 2 && run()->possession[p->team] == 0;
    const u16 mo = motion(p);
    if (inPossession && (mo == 0 || mo == 799 || mo == 800 || mo == 840 || b->touchKind == 1)) return 0;
    if (d(p->facing, p->aimDir) <= 64 && b->speed < 4608) return 0;
    const s32 c = d(b->dir, p->facing);
    if (timer() <= f32(E(16)) || b->speed >= 17408) return 1;
    if (inPossession && (timer() >= f32(E(32)) || (b->touchKind == 1 && timer() >= f32(Fr(20))))) return 0;
    // Caps the shared timer itself, not a copy, so later tests see the capped value too.
    if (timer() >= 64.0f) timer() = 64.0f;
    // The limit rises with time and falls with run speed, angle and vertical speed. Timer 32, run
    // 4096, angle 64 and vertical speed 2048 give 7168 + 2048 - 4096 - 1024 = 4096, and faster
    // balls are knocked on.
    const s32 lim = tr(7168.0f + 64.0f * timer() - f32(s64(rs) * c * 2 / 128) - f32(std::abs(tr(b->vertSpeed / 2.0f)))) +
                    (c < 33 ? 4096 : 0);
    return b->speed >= lim ? 1 : 0;
}

void balKickOnRun(MatchActor* p, u16, u16 a, u16 bdir, s32 c) {
    BallState* b = ball();
    u16 e;
    s32 s;
    if (gmoActorStanding(p) != 0 && p->runSpeed < 1024) {
        e = bdir;
        s = std::max(p->runSpeed * 105 / 100 + 512, 4096);
    } else if (newest(p)) {
        const u16 m = gmoAngleApproach(a, p->facing, 1024);
        if (p->actionState == 3) {
            motChangeKeepPhase(p->controller.get(), 17, s32(p->controller->frame));
            p->actionState = 25;
            p->actionCounter = 0;
        }
        // The change to motion 17 above may already have happened, so this tests the motion now in
        // use. Motion 18 aims at a point 512 units ahead of the actor to bring the ball back onto
        // its path.
        if (motion(p) == 18) {
            e = gmoAngleToPoint(b, p->pos[0] + f32(gmoPolarX(p->facing, 512)), p->pos[2] + f32(gmoPolarZ(p->facing, 512)));
            s = p->runSpeed * 105 / 100;
        } else {
            e = m;
            s = c + (b->touchKind == 13 ? 768 : 0);
        }
        if (play()->challengeCount < 2) play()->challengeCount++;
    } else {
        const s32 q = pct(p, 24, 40);
        const u32 oi = mchActorIndex(otherNear(p, 0));
        const u16 an = p->angleTo[oi];
        // 4194305 is just over 2048 squared; an opponent in front within that distance turns the
        // kick directly away from it.
        if (d(p->facing, an) < 65 && p->distSqTo[oi] < 4194305) a = u16(an + 32768);
        e = gmoAngleApproach(a, p->facing, 4096);
        // Low ability makes the touch heavier. At q = 99 and a run of 5000 it is 6000 - 396 + 2444
        // = 8048, and 7424 is the least.
        s = std::max(R((99 - q) * 8) + p->runSpeed * 12 / 10 - 4 * q + 2444, 7424);
    }
    if (d(p->facing, p->aimDir) > 55) e = gmoAngleApproach(e, bdir, 6144);
    s32 lf;
    if (b->vertSpeed > 0.0f) {
        if (above(p, 384) && !newest(p)) lf = tr(-b->vertSpeed / 188.0f) - R(8);
        else lf = -(std::abs(tr(b->y)) / 32);
    } else {
        lf = -tr(8.0f + b->vertSpeed / 188.0f);
    }
    // the head joint of the model; without a built model the last joint point stays
    pmdGetJointPos(p->id, 16);
    // The joint query above has to run first, since this reads its result. A ball well over the
    // joint keeps its own pace plus 2048, and half of the speed given up becomes lift: 8048 cut to
    // 5048 gives 15 / 2 + 4 = 11.
    if (b->y < mchGetJointPosY() - 40.0f) {
        const s32 rr = b->speed + 2048;
        lf = (s - rr) / 188 / 2 + 4;
        s = rr;
    }
    b->spin = s / 4;
    b->curveCount = 0;
    balLaunch(p, e, std::abs(s), lf, 1);
    run()->ballOwner = p->id;
    gmoActorTouched(p, 1);
    gmoBallKicked();
    b->spin = -(R(2048) + 5120);
    balRecordTouch(5);
    b->touchLock = u8(Fr(4));
}

// Picks a touch kind, direction, lift and speed, then lets gmoTouchAttempt decide. A return of 0
// means that the ball was not met, and the follow-up below is skipped.
int balDeflect(MatchActor* p, s32) {
    BallState* b = ball();
    MatchRunState* r = run();
    if (p->ballRange >= 385) return 0;
    const u16 mo = motion(p);
    const s32 frame = s32(p->controller->frame);
    // True shortly after somebody else's play, when there was little time to react; the prepared
    // action states below then fall back to kind 24.
    const bool late = timer() <= f32(Fr(8)) && !newest(p);
    s32 k = 24;
    switch (p->actionState) {
    case 30: case 31: case 32: case 41: case 42: case 66: k = 21; break;
    case 135: k = 20; break;
    case 34:
        if (p->actionCounter >= 2 || late || frame < p->contactFrame) k = 24;
        else k = (frame < 16 || newest(p)) ? 23 : 24;
        break;
    case 36:
    case 37:
        if (p->actionCounter >= 4 || late || (!isOwner(p) && frame <= 12) || p->engineMeasure >= 4096) k = 24;
        else k = ((frame >= 12 && frame <= 16) || newest(p)) ? 23 : 24;
        break;
    case 38: case 39: case 40: k = (motClass(mo) != 0 && (frame < 10 || newest(p))) ? 23 : 24; break;
    default:
        switch (mo) {
        case 454: case 746: case 825: case 828: case 831: case 835: case 836: case 837:
        case 839: case 840: case 841: case 845: case 852: k = 18; break;
        default: k = 24; break;
        }
    }
    if (mo == 400) k = 24;
    const u16 dd = balDeflectDir(p);
    const f32 vs = -b->vertSpeed / 188.0f;
    s32 lf;
    // A slow ball keeps 80 percent or more of its reversed vertical speed, a faster one 50 percent
    // or more plus a random offset.
    if (b->speed < 2048) lf = tr(vs * f32(R(20) + 80) / 100.0f);
    else lf = tr(vs * f32(R(30) + 50) / 100.0f + f32(Ro(4)));
    if (p->runSpeed > 256 && b->speed > 8192 && timer() <= f32(Fr(2))) lf += R(24) + 8;
    if (b->speed < 4096 && timer() <= f32(Fr(8))) lf = std::min(lf - 12, tr(vs));
    s32 sp = 0;
    if (r->ballOwner && gmoDeflectSpinAllowed(p) == 1 && timer() <= f32(Fr(24)))
        sp = s32(s64(d(p->aimDir, b->dir) + 128) * (p->runSpeed + b->speed) / 256);
    // Timer, owner, speed and direction are saved because the reactions below concern the ball as
    // it arrived, not as the touch leaves it.
    const s32 t0 = tr(timer());
    const u8 o0 = r->ballOwner;
    const s32 oldSpeed = b->speed;
    const u16 oldDir = b->dir;
    if (gmoTouchAttempt(p, k, dd, sp, lf, 0, 1) == 0) return 0;
    // With touch = 0 this can start the actor's reaction but does not kick the ball a second time,
    // so its result is not needed.
    balFirstTimeTouch(p, p->aimDir, 0, b->touches.prevKinds[0]);
    const u16 k0 = b->touches.prevKinds[0], k1 = b->touches.prevKinds[1];
    const u8 prevToucher = r->touchHistory[1] == 255 ? 1 : r->touchHistory[1];
    // Registers a block when an opponent's kick was met almost at once by an actor in state 16 or
    // 20. The block then stands for two seconds of logic frames.
    if (t0 < 3 && (k0 == 15 || k0 == 10) && (k1 == 0 || k1 == 5) && mchActor(prevToucher)->side != p->side &&
        (p->actionState == 16 || p->actionState == 20)) {
        play()->blockTimer = u8(2 * gwbGet()->logicFrameRate);
        play()->blockActor = p->id;
    }
    const u8 kk = play()->kickKind;
    if ((kk == 9 || kk == 10 || kk == 16) && oldSpeed >= 24576 && gmoActorBusy(p) == 0 && p->runSpeed <= 3840) {
        const u16 rd = gmoActorBodyDir(p);
        const s32 t = d(rd, oldDir);
        if (t < 72) {
            if (t > 55) gmoActorReact(p, 2, u16(oldDir - rd) <= 32768 ? 1 : 0);
            else gmoActorReact(p, 11, p->controller->variant);
        } else {
            gmoActorReact(p, 0, p->controller->variant);
        }
    }
    // A hard ball arriving from the front, above level 160, makes a slow actor react; the saved
    // direction opposes the facing in that case.
    if (oldSpeed >= 24576 && gmoActorBusy(p) == 0 && p->runSpeed < 3073 && d(p->facing, oldDir) > 71 && above(p, 160)) {
        if (oldSpeed >= 28672 && timer() < f32(Fr(8)) && R(3) == 0) {
            gmoActorReact(p, 0, p->controller->variant);
        } else {
            p->actionState = 16;
            p->actionCounter = 0;
        }
    }
    // The previous owner keeps the ball if it comes off slowly enough. The timer then starts at 8
    // frames instead of 0, so the earliest windows are partly used up.
    if (sameId(o0, p) && p->actionState != 12 && p->actionState != 2 && p->runSpeed < 4352 && b->speed < 5120 &&
        std::abs(tr(b->vertSpeed)) < 4512) {
        r->ballOwner = p->id;
        balRecordTouch(0);
        timer() = f32(Fr(8));
    }
    cameraTouch(Fr(6));
    b->state = BALL_FLYING;
    if (!(gmoKickKeepsPossession() != 0 && gmoPossessionOverride() == 0) && p->team < 2) r->possession[p->team] = 1;
    if (f32(p->sideFactor) * p->pos[0] > -4096.0f && gmoTouchEffectBlocked(p) == 0 && gmoTouchEffectSwitch() == 0)
        gmoTouchEffect(p);
    gmoAfterTouch(p);
    return 1;
}

u16 balDeflectDir(MatchActor* p) {
    BallState* b = ball();
    const u16 a = p->aimDir, bd = b->dir;
    const s32 c = d(a, bd);
    if (d(a, p->runDir) < 33 && d(p->facing, p->runDir) < 17 && c > 32 && c < 97 && b->speed > 4096 && b->speed < 12288) {
        const s32 e = Ro(4096);
        return gmoAngleApproach(bd, u16(a + e), d(u16(a + e), bd) * (R(30) + 60) / 100);
    }
    if (b->speed < 4096 && d(p->facing, a) < 33) return u16(a + Ro(4096));
    const u16 rb = u16(bd + 32768);
    // The rebound turn is limited by the ball's pace: a speed of 10000 allows 7000, and 14336 is
    // the most before the final scaling.
    s32 g = std::min(u16(df(rb, a) + R(6144)), u16(std::min(b->speed * 7 / 10, 14336)));
    const u16 mo = motion(p);
    if (mo == 746) {
        if (isOwner(p) && !above(p, 96) && p->ballRange < 82944)
            return p->controller->variant == 0 ? u16(bd + 8192 - 4096) : u16(bd - 4096);
    } else if (mo == 309) {
        if (b->predY[0] < gmoBallHeightLimit(p, -256)) g = g * 3 / 2;
    }
    // Starts 4096 off the ball's old course on the side where the aim lies, so the turn back
    // sweeps through that side. With rb = 0 and an aim of 8192 it starts at 28672; g = 7000 and a
    // random part of 0 then turn it by up to 9800.
    const u16 from = u16(a - rb) <= 32768 ? u16(bd - 4096) : u16(bd + 4096);
    return gmoAngleApproach(from, rb, g * (R(11) + 14) / 10);
}

// Returns 1 when control must stop here and 0 when the caller may go on. In the latter case the
// ball is usually taken at the body if take is 1, but the early exits with 0 skip that.
int balChallenge(MatchActor* p, int take) {
    BallState* b = ball();
    MatchRunState* r = run();
    p->skillA = u8(pct(p, 2, 20));
    p->skillB = u8(pct(p, 4, 50));
    if (isOwner(p)) {
        play()->challengeCount++;
    } else {
        play()->challengeCount = 0;
        if (((p->actionState == 5 || p->actionState == 6) && p->actionCounter > 1) || motion(p) == 898 ||
            motion(p) == 899 || motion(p) == 900)
            return 0;
        if (r->ballOwner && !holding(p)) {
            MatchActor* O = mchActor(r->ballOwner);
            if (O->side == p->side) return 0;
            mcmSettings()->smoothWeight = 60.0f;
            // An owner in this state is left alone: the call ends the contact without launching
            // the ball.
            if (O->actionState == 0 && O->actionCounter == 3 && O->stateTimer != 0) return 1;
            s32 s = b->speed * (R(3) + 5) / 10 + s32(s64(p->runSpeed) * p->runSpeed / 8704);
            const s32 u = d(b->dir, gmoActorAngleToPoint(p, b->predX[0], b->predZ[0]));
            u16 dir;
            // If the ball is slower than the runner or not coming toward it, the poke follows the
            // actor's facing with scatter; otherwise it follows the ball's own course.
            if (b->speed < p->runSpeed || u > 63) {
                dir = u16(p->facing + Ro(8192));
                s = s * d(dir, b->dir) / 128 + p->runSpeed * 12 / 10 + 1536;
            } else {
                dir = u16(b->dir + Ro(8192));
            }
            const u16 v = gmoActorAngleToPoint(p, b->x, b->z);
            if (d(p->facing, v) > 15 || d(b->dir, v) < 49) dir = gmoAngleApproach(dir, v, 2048);
            if (b->speed < 6144 && timer() >= f32(Fr(12))) dir = gmoAngleSpread(dir, 4096);
            s = std::max(s + 1024, p->runSpeed * 13 / 10);
            s32 lq;
            if (d(p->facing, b->dir) < 80 || u < 96) {
                lq = R(4);
            } else {
                const s32 rr = R(b->speed / 320);
                // Lift again costs 94 of speed a unit: rr = 10 takes off 940.
                s -= rr * 188 / 2;
                lq = rr + R(4);
            }
            if (d(p->facing, p->runDir) < 33 && p->runSpeed > 4864) {
                MotionController* c = p->controller.get();
                motSet(c, 41, 0);
                motBlendFromCurrentPose(c, 6);
                c->variant = u16(dir - p->facing) <= 32768 ? 1 : 0;
                p->actionState = 12;
                p->actionCounter = 10;
            }
            s = clampi(s, 4096, 28672);
            timer() = f32(-Fr(2));
            p->touchCooldown = u8(Fr(8));
            const u32 oi = O->id;
            // On top of these conditions a random draw must come out as 0. State 18 then replaces
            // the state 12 that the fast-run branch above may have set.
            if (O->engineRange < 65537 && (b->speed >= 8192 || O->engineRange < 36864) &&
                (r->ballHolder || O->engineRange <= 36864 || p->distSqTo[oi] <= 50176 || p->runSpeed < 1025 ||
                 d(p->runDir, O->facing) > 47) &&
                newest(p) && p->runSpeed > 6400 - 12 * s32(p->tiredness) && R(4) == 0) {
                s += 1024;
                p->kickDir = p->facing;
                p->actionState = 18;
                p->actionCounter = 0;
            }
            b->spin = s / 4;
            b->curveCount = 0;
            balLaunch(p, dir, std::abs(s), R(lq + 2), 1);
            gmoActorPoked(p, 0);
            // Curve side and count are written after the launch, which was given a count of 0.
            b->curveSide = u16(p->facing - dir) <= 32768 ? 1 : 0;
            b->curveCount = u16(R(48) + 48);
            balRecordTouch(15);
            gmoBallKicked();
            play()->challengeCount = 0;
            balSpinDrawable(b, 0.0f, f32(b->dir), f32(-8 * s));
            b->spin = -(R(1024) + 3072);
            b->touchLock = u8(Fr(4));
            gmoActorBusy(O);
            return 1;
        }
        // Reached when nobody owns the ball or the actor is already holding: the other side is
        // alerted, and its nearest free actor may be sent into state 24.
        gmoLooseBallAlert(b->x, b->z, p->side ^ 1, 0);
        MatchActor* C = mchActor(play()->nearPairB[(p->side ^ 1) & 1][0]);
        if (gmoActorBusy(C) == 0 && C->ballRange < 128 && b->y >= -128.0f) {
            C->actionState = 24;
            C->actionCounter = 0;
        }
        mcmSettings()->holdFrames = Fr(16);
    }
    if (take == 1) takeAtBody(p);
    return 0;
}

int balChallengeWithEffect(MatchActor* p, int take) {
    const int k = balChallenge(p, take);
    if (gmoTouchEffectBlocked(p) == 0) gmoTouchEffect(p);
    return k;
}

// Returns 0 if the ball is too slow, too late or already owned, and 1 once the touch is handled.
// The motion may change in either mode, but the ball is kicked only with touch = 1.
int balFirstTimeTouch(MatchActor* p, u16 a, int touch, u32 kind) {
    BallState* b = ball();
    MatchRunState* r = run();
    const s32 o = d(p->facing, a);
    if (r->ballOwner) return 0;
    if (o <= 60 && b->speed < 5120) return 0;
    s32 l;
    const bool inPossession = p->team < 2 && r->possession[p->team] == 0;
    const f32 t = timer();
    if (!inPossession) {
        if (t >= f32(E(64)) || sameId(r->lastToucher, p)) return 0;
        // Sets the speed the ball must exceed, which depends on the time since the last play. In
        // the last window it climbs again: 32 frames give 18432 - 384 * 32 = 6144, and 60 give
        // 16896.
        if (t <= f32(E(16))) l = 6144;
        else if (t <= f32(E(22))) l = (o > 16 || p->runSpeed > 2048) ? 5120 : 12288;
        else if (o <= 32) return 0;
        else l = 18432 - 384 * (64 - evsFramesTo60Hz(tr(t)));
    } else {
        if (newest(p) || kind == 12) return 0;
        if (kind == 1 && (r->nearPair[p->side & 1][0] == p->id || mchActorIndex(gmoBodyLinkB(p->id)) == p->id)) return 0;
        if (holding(p)) return 0;
        if (t >= f32(E(64))) return 0;
        if (t <= f32(E(16))) l = 6144;
        else if (t <= f32(E(24))) l = o > 16 ? 8192 : 12288;
        else if (o <= 32) return 0;
        else l = 18432;
    }
    // An actor standing still needs a ball faster by another 2048 before it counts as a first-time
    // touch.
    if (!(u32(l + (p->runSpeed == 0 ? 2048 : 0)) < u32(b->predSpeed[0]))) return 0;
    if (gmoActorBusy(p) == 0 && p->posCode != 0) {
        MotionController* c = p->controller.get();
        // A fast ball that is high, or of kind 4, gets a motion of its own, chosen by whether the
        // actor runs where it faces.
        if ((kind == 4 || b->y < -160.0f) && kind != 11 && b->predVert[0] < 3008 &&
            b->predSpeed[0] >= R(1536) + 19456) {
            if (p->runSpeed < 3073 || d(p->facing, p->runDir) > 47) {
                motSet(c, 265, 18);
                p->actionCounter = 112;
            } else {
                motSet(c, 264, 6);
                p->actionCounter = 113;
            }
            p->actionState = 16;
            motBlendFromCurrentPose(c, 8);
        } else if (!(motion(p) == 270 || motion(p) == 569 || holding(p))) {
            if (touch == 0 && p->actionState != 1 && p->actionState != 3 && p->actionState != 27 && t >= f32(Fr(28)))
                return 1;
            if (p->runSpeed < 2049) gmoActorStop(p, 0);
            else gmoActorRun(p, p->facing);
            p->stateTimer = u8(E(b->speed / 2048 + R(4) + 8));
            p->actionState = 14;
            p->actionCounter = 64;
        }
    }
    if (touch == 1) {
        const u16 tdir = balDeflectDir(p);
        s32 hs = 0, e = 0;
        if (d(p->runDir, tdir) <= 40) {
            // Only a ball sent along the run gains speed from it; in other directions hs stays 0.
            // The timer is read here and must not be reset before this point.
            hs = timer() <= f32(E(24)) ? p->runSpeed * (R(3) + 12) / 10 + 1024 : p->runSpeed * (R(4) + 10) / 10;
            e = Ro(8);
        }
        // Moves the ball out to at least 104 units before the kick, but leaves it where it is if
        // it is farther away.
        placeBall(p, a, std::max(s32(groundDist(p)), 104));
        timer() = 0.0f;
        const s32 g = balKickLift(p, tdir);
        gmoKickBall(p, tdir, e + clampi(g, -64, 64), hs, play()->kickKind);
        balRecordTouch(11);
        b->spin = -(R(1024) + 3072);
        if (p->team < 2) r->possession[p->team] = 1;
        b->touchLock = u8(Fr(1));
    }
    return 1;
}

// Plays a ball that lies behind the actor. It is nudged onward with part of the run speed, and the
// actor becomes its owner only if it was free and the ball nearly still, or it already owned it.
void balDribbleTouch(MatchActor* p, u16 a) {
    BallState* b = ball();
    MatchRunState* r = run();
    if (above(p, 360)) {
        balDeflect(p, 24);
        return;
    }
    bool kf;
    if (gmoActorBusy(p) != 0 || motion(p) == 270) {
        kf = false;
    } else if ((!isOwner(p) && p->runSpeed > 1023) || b->speed > 1023) {
        // An owner recovers sooner: at a percentage of 80 the random range is 4 on a base of 4
        // frames, against 8 on 8 for others.
        p->stateTimer = u8(isOwner(p) ? E(R(pct(p, 3, 20) / 20) + 4) : E(R(pct(p, 3, 20) / 10) + 8));
        if (p->runSpeed < 2049) gmoActorStop(p, 0);
        else gmoActorRun(p, p->facing);
        p->actionState = 14;
        p->actionCounter = 64;
        kf = false;
    } else {
        kf = true;
    }
    s32 c;
    if (b->touchKind == 11 && timer() > f32(E(16)) && b->speed < 8192) {
        timer() = f32(E(12));
        c = d(b->dir, p->runDir) * p->runSpeed / 512;
    } else {
        timer() = 0.0f;
        c = d(b->dir, p->runDir) * p->runSpeed / 256;
    }
    const s32 f = d(p->runDir, a);
    gmoBeforeDribble(p);
    b->touchLock = 1;
    // A touch along the run passes on the full run speed, and less the farther the ball lies to
    // the side. For a run of 4096, f = 32 gives 3072, and a ball course 64 off adds 1024 in the
    // normal case.
    gmoKickBall(p, u16(a + Ro(6144)), tr(-b->vertSpeed / 188.0f + f32(Ro(p->runSpeed / 384))),
                c + p->runSpeed * (128 - f) / 128, play()->kickKind);
    if (kf) {
        r->ballOwner = p->id;
        // Starts the clock well past the early windows, so the next contact is not treated as a
        // sudden one.
        timer() = f32(Fr(32));
    } else {
        balRecordTouch(11);
        if (f32(p->sideFactor) * p->pos[0] < 0.0f && p->team < 2) {
            r->possession[p->team ^ 1] = 0;
            r->possession[p->team] = 1;
        }
    }
    gmoAfterTouch(p);
}

s32 balKickLift(MatchActor* p, u16 a) {
    BallState* b = ball();
    s32 g;
    // A fast ball that is rising and predicted above the limit is lifted further: a vertical speed
    // of -3760 and a random part of 0 give 20 * 1.2 - 4 = 20.
    if (b->speed > 16384 && b->vertSpeed < -1504.0f && b->predY[0] < gmoBallHeightLimit(p, -288)) {
        g = tr((-b->vertSpeed / 188.0f) * f32(R(8) + 12) / 10.0f - 4.0f);
    } else {
        g = Ro(b->speed / 1024);
        if (d(b->dir, a) < 81) g -= tr(b->vertSpeed / 188.0f);
        else g += R(p->runSpeed / 1024) - tr(b->vertSpeed / 188.0f);
    }
    return clampi(g, -64, 64);
}

void balSetContactPart(MatchActor* p) {
    const u8 c = motContactCode(motion(p));
    const u8 v = p->controller->variant;
    u8 out;
    switch (c) {
    case 0: case 1: case 6: case 11: case 16: out = c; break;
    // Codes come in neighbouring pairs that variant 1 swaps, so 2 becomes 3 and 3 becomes 2. Codes
    // 0, 1, 6, 11 and 16 have no partner and stay; unknown codes give 255.
    case 2: case 4: case 7: case 9: case 12: case 14: case 17: out = u8(c + v); break;
    case 3: case 5: case 8: case 10: case 13: case 15: case 18: out = u8(c - v); break;
    default: out = 255; break;
    }
    ball()->contactPart = out;
}
