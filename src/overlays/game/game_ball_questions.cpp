// The questions the resident ball play asks of the match engine about its
// players and the ball: reach, touches, kicks, poses and the notices it sends.
#include "overlays/game/game.h"

#include "match/ball_step.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/match_players.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void gmoBallHookA() {}
void gmoBallHookB() {}
void gmoBallHookC() {}
void gmoBallHookD() {}
void gmoBallBounced() {}
void gmoBallKicked() {}
void gmoBallThrown() {}
void gmoScanHook(u8) {}

int gmoCanReachBall(const MatchActor* a) { return a->ballRange < 160 ? 1 : 0; }
int gmoCanChallengeOwner(const MatchActor*) { return 0; }

int gmoTouchAttempt(MatchActor* a, s32, u16 dir, s32 spin, s32 lift, s32 x, s32) {
    BallState* b = balGet();
    const u32 J = gmoDistSqToPoint(b, s32(a->pos[0]), s32(a->pos[2]));
    // The height and cooldown tests come first, so they refuse a control query as well as a real
    // touch.
    if (b->y < -300.0f || a->touchCooldown) return 0;
    // a control attempt only asks whether the touch can be played
    if (x == 254) return J <= 16384 ? 1 : 0;
    // A real touch has a tighter limit than the query above: a J of 15000 answers 1 there but
    // fails here.
    if (J > 12544) return 0;
    // The ball keeps half its speed plus a fixed push, so 2000 leaves at 2024.
    balLaunch(a, dir, b->speed * 5 / 10 + 1024, lift, 1);
    // Set after the launch so that the caller's spin is the one that stands.
    b->spin = spin;
    // While this is non-zero, further attempts by the same actor are refused.
    a->touchCooldown = u8(mchRun()->frameTable60[8]);
    return 1;
}

void gmoKickBall(MatchActor* a, u16 dir, s32 lift, s32 speed, u8) {
    // The sign of the speed is dropped and its size capped, so -35000 is launched at 30000; lift
    // is held to -64 to 64.
    balLaunch(a, dir, std::min(std::abs(speed), 30000), std::clamp(lift, -64, 64), 1);
}

// Answers through the shared joint position, not a return value: a point 44 ahead of the actor
// along the facing, at the ball's resting height. A later call overwrites it.
void gmoActorBallJointPos(const MatchActor* a, u32, u16 facing, u8, f32) {
    mchSetJointPosX(a->pos[0] + f32(gmoPolarX(facing, 44)));
    mchSetJointPosY(kBallRestY);
    mchSetJointPosZ(a->pos[2] + f32(gmoPolarZ(facing, 44)));
}

void gmoActorBallJointPosAt(const MatchActor* a, u32, s32, u16 angle, u8) {
    gmoActorBallJointPos(a, 0, angle, 0, 0.0f);
}

int gmoActorBusy(const MatchActor* a) { return a->actionState == 16 && a->stateTimer ? 1 : 0; }
int gmoActorStanding(const MatchActor* a) { return a->runSpeed < 512 ? 1 : 0; }
int gmoActorFlagA(const MatchActor*) { return 0; }
int gmoTouchEffectBlocked(const MatchActor*) { return 0; }
void gmoTouchEffect(MatchActor*) {}
int gmoDeflectSpinAllowed(const MatchActor*) { return 0; }
// Aims at the middle of the pitch's width, 13465 along the side's own direction of play.
u16 gmoActorWantedDir(const MatchActor* a) { return gmoActorAngleToPoint(a, 13465.0f * f32(a->sideFactor), 0.0f); }
u16 gmoActorAimDir(const MatchActor* a) { return a->aimDir; }
u16 gmoActorAimPoint(const MatchActor*, u16 dir, u32) { return dir; }
u16 gmoActorBodyDir(const MatchActor* a) { return a->facing; }

namespace {

u32 ability(const MatchActor* a, u32 k) {
    const MatchPlayer* p = mchPlayer(a->team, a->slot);
    // An actor with no player record counts as 50, so the formulas below still give middling
    // results.
    return p ? mchAbility(p->abilities, k) : 50;
}

}  // namespace

// An ability of 50 gives 1024 + 800 = 1824; the direction makes no difference.
s32 gmoKickPowerForDir(const MatchActor* a, u16) { return 1024 + s32(ability(a, 10)) * 16; }
s32 gmoPassSpeed(const MatchActor*, u16, s32 speed) { return speed; }
// An ability of 64 leaves the value unchanged; 50 turns 1000 into 890. The product is taken in 64
// bits so that a large value cannot overflow before the division.
s32 gmoSkillScaleA(const MatchActor* a, s32 v) { return s32(s64(v) * (64 + s32(ability(a, 8))) / 128); }
s32 gmoSkillScaleB(const MatchActor* a, s32 v) { return s32(s64(v) * (64 + s32(ability(a, 24))) / 128); }
// A divisor of 0 returns the value undivided.
s32 gmoSkillScaleC(const MatchActor*, s32 v, s32 k) { return k ? v / k : v; }
s32 gmoActorTakeValue(u32 word) { return s32(word); }
f32 gmoBallHeightLimit(const MatchActor*, s32 v) { return f32(v); }
u8 gmoMotionVariant(const MatchActor*, u32, s32, u16, s32) { return 0; }
u8 gmoBodyLinkA(u8 id) { return u8(mchActorIndex(id)); }
u8 gmoBodyLinkB(u8 id) { return u8(mchActorIndex(id)); }
void gmoActorRun(MatchActor* a, u16 dir) { a->runDir = dir; }
void gmoActorStop(MatchActor* a, s32) { a->runSpeed = 0; }
void gmoActorSettle(MatchActor*) {}
void gmoActorReact(MatchActor* a, s32, s32) { a->runSpeed /= 2; }
void gmoActorPoked(MatchActor*, s32) {}
void gmoActorTouched(MatchActor*, s32) {}
void gmoActorTakeBall(MatchActor*) {}
void gmoActorAfterKick(MatchActor*) {}
void gmoAfterTouch(MatchActor*) {}
void gmoBeforeDribble(MatchActor*) {}
void gmoLooseBallAlert(f32, f32, u32, s32) {}
void gmoBodySetMode(MatchActor*, s32) {}
u16 gmoPoseActorDir(u32) { return 0; }
u16 gmoPoseActorAngle(u32) { return 0; }
// The output is zeroed so that the caller never reads unset floats.
void gmoPoseActorPos(u32, f32 out[4]) { std::memset(out, 0, 4 * sizeof(f32)); }
void gmoPoseBallPos(f32 out[3]) { std::memset(out, 0, 3 * sizeof(f32)); }
