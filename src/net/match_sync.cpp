/*
 * Takes the match state packets of the peers and moves the ball and the actors toward them between
 * packets. The nsyReceiveState variants run their checks before they change the match, then take
 * their own fields, call receiveCommon for timing and ball, and end with the actor block. What
 * they leave in gTracks and gBallRemain is the target that nsyFrame approaches step by step.
 * gFrames, the frames since the last packet, is the clock both sides share: receiveCommon sets it
 * to 0 and nsyFrame counts it up.
 */
#include "net/match_sync.h"

#include "console/kernel.h"
#include "console/log.h"
#include "gfx3d/fade.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/ball_step.h"
#include "match/user_actors.h"
#include "football/formations.h"
#include "matchview/match_camera.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "overlays/game/game_net_input.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_traffic.h"

#include <cmath>

namespace {

NetActorTrack gTracks[kNsyActors];
NsyDrift gDrift{};
NsyRemote gRemote{};
s32 gFrames = 0, gArrived = 0, gFirstDone = 0;
int gFps = 30;
u32 gDropped = 0;
// The part of the received ball correction not yet applied on each axis, and the percentage of it
// that nsyFrame applies per frame.
f32 gBallRemain[3] = {}, gBallRate = 0;
s32 gBallSpeed = 0;
f32 gBallSpeedChange = 0;
u16 gBallDirReceived = 0;
u8 gPending = 255, gCorrecting = 0, gTouchCheck = 0;
// For each actor the received x and z minus the place shown when the packet came.
f32 gDriftTable[kNsyActors][2] = {};
NsyDriftStats gDriftStats{};
NsyArrival gArrival{};

u16 senderMember() {
    const u16* m = static_cast<const u16*>(nloMemberRecord());
    return m ? m[0] : 0xFFFF;
}

s16 rd16(const u8* p) {
    s16 v;
    std::memcpy(&v, p, 2);
    return v;
}
u16 ru16(const u8* p) {
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}

// 0 to 22 are actor numbers and 255 means none. These bytes later index actor tables, so anything
// else rejects the packet.
bool actorByte(u8 v) { return v <= 22 || v == 255; }

bool drop(const char* why, int size) {
    gDropped++;
    logf("net: state packet (%d bytes) dropped: %s", size, why);
    return false;
}

// An older packet than the last one taken would put the match back.
bool inOrder(const u8* p, int size) {
    u32 sequence;
    std::memcpy(&sequence, p + 4, 4);
    // The signed difference keeps the order across a wrap: after 0xFFFFFFFE, sequence 1 is 3 ahead
    // and is taken. An equal number passes too. With a count of 0, as nsyReset leaves it, any
    // number is accepted.
    return gArrival.count == 0 || s32(sequence - gArrival.sequence) >= 0 || drop("late", size);
}

// The size check has to come first, since the other checks read at fixed offsets. A motion word
// holds the motion in its low 15 bits and a flag in the top bit, so the flag is masked off before
// the range check.
bool valid(const u8* p, int size) {
    if (size < kNsyState1Size) return drop("short", size);
    if (!inOrder(p, size)) return false;
    for (int u = 0; u < 8; ++u)
        if (!actorByte(p[8 + u])) return drop("user actor outside 0-22", size);
    if (!actorByte(p[71]) || !actorByte(p[72 + 30])) return drop("holder or pending actor outside 0-22", size);
    const u8* a = p + 104;
    for (int i = 0; i < kNsyActors; ++i)
        if ((ru16(a + 2 * i) & 0x7FFF) >= kMotionCount) return drop("motion outside the bank", size);
    return true;
}

using Scale = f32 (*)(s32);

// Takes the 32-byte ball block. State and speed change at once, but the position is only noted as
// a remainder that nsyFrame works off, so the ball does not jump on screen.
void applyBall(const u8* b, Scale scale, bool first) {
    BallState* ball = balGet();
    if (!ball || b[25] == 255) return;  // no ball data in this packet
    f32 pos[3] = {scale(rd16(b + 12)), scale(rd16(b + 14)), scale(rd16(b + 16))};
    s32 speed;
    std::memcpy(&speed, b + 4, 4);
    ball->touchKind = b[24];
    ball->state = b[25];
    std::memcpy(&ball->vertSpeed, b + 8, 4);
    gRemote.ballValue = ru16(b + 22);
    std::memcpy(gRemote.ballValueBytes, b + 26, 4);
    ball->words[0] = u32(s32(rd16(b + 18)));
    ball->dir = ru16(b + 20);
    gBallSpeedChange = f32(speed) - f32(ball->speed);
    gBallSpeed = speed;
    ball->speed = speed;
    gBallDirReceived = ru16(b + 20);
    f32* cur[3] = {&ball->x, &ball->y, &ball->z};
    // The ball is placed directly when the picture is not clear, where a jump can't be seen, or
    // when state and touch kind are both 4. The remainder then comes out as 0.
    const bool direct = first || !fadeIsPictureClear() || (b[25] == 4 && b[24] == 4);
    for (int k = 0; k < 3; ++k) {
        if (direct) *cur[k] = pos[k];
        gBallRemain[k] = pos[k] - *cur[k];
    }
    gPending = b[30];
    gCorrecting = 1;
    gBallRate = 17.5f;
}

// Where the arrays of an actor block lie: block A, or block B of variant 3.
struct ActorLayout {
    int z, x, height, speedX, speedZ, angle;
};
// Byte offsets from the start of the block. Block A opens with 23 motion words and 23 frame bytes,
// padded to 70; block B has only eight of each, 24 bytes in all, so each of its offsets is 46
// lower.
constexpr ActorLayout kBlockA{70, 116, 162, 186, 232, 278};
constexpr ActorLayout kBlockB{24, 70, 116, 140, 186, 232};

// Steps 2 and 3 of a received motion: the frame synchronised when it plays
// already, else switched at once and blended from the pose shown now.
void takeMotion(int actor, MotionController* c, u16 motion, u8 frame) {
    // The frame on screen is noted before the sync or the switch below can change it.
    gTracks[actor].shownFrame = s16(c->frame);
    if (motion == c->motion) {
        nsyMotionFrameSync(actor, frame);
        return;
    }
    motSet(c, motion, frame);
    const MotionHeader* h = motGetHeader(motion);
    const MatchActor* m = mchActor(u32(actor));
    if (h && ((h->classByte >> 1) & 0x7F) == 21 && m && m->actionState == 149) return;  // no blend into it
    motBlendFromCurrentPose(c, 4);
}

MotionController* controllerOf(int actor) {
    MatchActor* m = actor >= 0 && actor < kNsyActors ? mchActor(u32(actor)) : nullptr;
    return m ? m->controller.get() : nullptr;
}

// Steps 1-4 for every actor; the motions are the caller's.
void applyPlaces(const u8* a, const ActorLayout& l, Scale scale, bool first) {
    for (int i = 0; i < kNsyActors; ++i) {
        MatchActor* m = mchActor(u32(i));
        if (!m) continue;
        NetActorTrack& tr = gTracks[i];
        f32 rx = scale(rd16(a + l.x + 2 * i)), rz = scale(rd16(a + l.z + 2 * i));
        // Heights are negative upward: a byte of 50 becomes -128. The factor is fixed here,
        // whatever scale the variant uses for x and z.
        f32 ry = -(f32(a[l.height + i]) * 256.0f / 100.0f);
        // The speeds must be in the actor before nsyActorTarget runs, because it predicts from
        // them.
        tr.speed[0] = m->speedX = nsyScaleQuarter(rd16(a + l.speedX + 2 * i));
        tr.speed[1] = m->speedZ = nsyScaleQuarter(rd16(a + l.speedZ + 2 * i));
        const f32 recv[3] = {rx, ry, rz};
        nsyActorTarget(&tr, m, recv);
        gDriftTable[i][0] = rx - tr.shown[0];
        gDriftTable[i][1] = rz - tr.shown[2];
        // The angle travels as its high byte only: 64 becomes 0x4000, a quarter turn.
        tr.receivedAngle = u16(a[l.angle + i] << 8);
        tr.shownAngle = m->facing;
        if (first) {
            for (int k = 0; k < 3; ++k) m->pos[k] = recv[k];
            m->facing = tr.receivedAngle;
        }
        tr.motionState = ry < 0 ? 1 : 0;
    }
}

// Sums up the drift table as a mean square distance and a count of actors more than 25.6 away
// (25.6 squared is 655.36).
void driftStats() {
    s64 sum = 0;
    s16 over = 0;
    for (const f32* d : gDriftTable) {
        const f32 sq = d[0] * d[0] + d[1] * d[1];
        sum += s64(sq);
        over = s16(over + (sq > 655.36f));
    }
    gDriftStats = {s32(sum / kNsyActors), over};
}

// Places come first: the motion step needs the received height that applyPlaces stores in the
// track.
void applyActors(const u8* a, Scale scale, bool first) {
    applyPlaces(a, kBlockA, scale, first);
    for (int i = 0; i < kNsyActors; ++i) {
        const u16 word = ru16(a + 2 * i);
        nsyApplyActorMotion(i, word & 0x7FFF, word >> 15, a[46 + i], gTracks[i].received[1]);
    }
    driftStats();
}

// Block B carries the motions of the users' actors only.
void applyActors3(const u8* b, const u8* users, Scale scale, bool first) {
    // The places cover all actors, but the motion words and frames are indexed by user, not by
    // actor. Users with actor 0 or 255 have their motion skipped.
    applyPlaces(b, kBlockB, scale, first);
    for (int u = 0; u < 8; ++u)
        if (users[u] >= 1 && users[u] <= 22) {
            const u16 word = ru16(b + 2 * u);
            nsyApplyActorMotion(users[u], word & 0x7FFF, word >> 15, b[16 + u], gTracks[users[u]].received[1]);
        }
    driftStats();
}

bool motionsFit(const u8* words, int n) {
    for (int i = 0; i < n; ++i)
        if ((ru16(words + 2 * i) & 0x7FFF) >= kMotionCount) return false;
    return true;
}

bool usersFit(const u8* users) {
    for (int u = 0; u < 8; ++u)
        if (!actorByte(users[u])) return false;
    return true;
}

// The checks variants 2-4 share: size, the actor bytes, the camera sub-mode
// and the motions of the actor block.
struct Offsets {
    int size, users, marked, ball, subMode, motions, motionCount;
};
bool fits(const u8* p, int size, const Offsets& o) {
    if (size < o.size) return drop("short", size);
    if (!inOrder(p, size)) return false;
    if (!usersFit(p + o.users) || !actorByte(p[o.marked]) || !actorByte(p[o.ball + 30])) return drop("actor outside 0-22", size);
    if (p[o.subMode] > 4) return drop("camera sub-mode above 4", size);
    if (!motionsFit(p + o.motions, o.motionCount)) return drop("motion outside the bank", size);
    return true;
}

// 255 leaves the user's actor as it is.
void takeUsers(const u8* users) {
    for (int u = 0; u < 8; ++u)
        if (users[u] != 255) mchSetUserActor(u, users[u]);
}

// A sub-mode of 0 keeps the current one, while the state byte is still taken.
void takeCamera(u8 subMode, u8 state, bool allowed) {
    if (!allowed) return;
    if (subMode) mcmSetSubMode(subMode);
    gRemote.cameraState = state;
}

// Variants 2 and 3 ask this of the camera; variant 4 its own.
bool cameraAllowed() { return mchRun()->playStateByte != 4 || (nloSyncFlags()->status & 8); }

// Variants 2 and 3: toward the goal of the touching actor's side at a restart
// (play states 2-4), else the packet's own direction. Not under a fade.
void takeBallDirection() {
    BallState* ball = balGet();
    if (!ball || !fadeIsPictureClear()) return;
    const u8 play = mchRun()->playStateByte;
    // The value is read as signed, so 0xFFFF gives side -1 and the goal point at x = -13465.
    const f32 side = f32(s16(gRemote.touchValue));
    u16 dir = u16(gRemote.ballDirDefault);
    if (play == 2 || play == 4) dir = gmoAngleToPoint(ball, 13465.0f * side, 0);
    else if (play == 3) dir = gmoAngleToPoint(ball, 11417.0f * side, 0);
    ball->dir = dir;
    nloSyncFlags()->ballDir = dir;
    const u8 toucher = mchRun()->touchActor;
    if (toucher >= 1 && toucher <= 22) mchActor(toucher)->kickDir = dir;  // the way it sent the ball
}

// Posted again for each packet with bit 3 set, until bit 0 or bit 3 of the own status is set.
void reportEvent9(u8 flags) {
    if ((flags & 8) && !(nloSyncFlags()->status & 9)) nloPostEvent(1, 9, 0, 0, senderMember(), 0, 0, 0);
}

// Step 1 of every variant: the first packet under the fade snaps everything
// and is reported.
bool firstPacket() {
    if (fadeIsPictureClear() || gFirstDone) return false;
    gFirstDone = 1;
    nloPostEvent(1, 14, 1, 0, senderMember(), 0, 0, 0);
    return true;
}

// Steps 3 and 4 that every variant shares, after its own fields.
void receiveCommon(const u8* p, const u8* ball, Scale ballScale) {
    s32 remote;
    std::memcpy(&remote, ball, 4);
    nsyDriftStep(remote, s32(mchGetStepCount()));
    u32 sequence;
    std::memcpy(&sequence, p + 4, 4);
    const u32 now = u32(sceKernelGetSystemTimeWide() / 1000);
    NsyArrival& a = gArrival;
    a.sequenceDelta = wrapSub(s32(sequence), s32(a.sequence));
    a.sequence = sequence;
    a.intervalMs = wrapSub(s32(now), s32(a.timeMs));
    a.timeMs = now;
    a.f0 = 1.0f / nloTimeScale(0);
    a.f2 = 1.0f / nloTimeScale(2);
    a.count++;
    // Must be read before gFrames goes back to 0. With an interval of 3, a packet after 5 frames
    // has a deviation of 2.
    const s32 dev = gFrames - nsyInterval();
    a.deviation = s8(dev < -128 ? -128 : dev > 127 ? 127 : dev);
    a.onSchedule += dev == 0;
    gArrived = 1;
    gFrames = 0;
    // Passing false loses nothing: a first packet is only reported while the picture is not clear,
    // and applyBall places the ball directly in that case anyway.
    applyBall(ball, ballScale, false);
}

}  // namespace

// A raw 100 becomes 256 here and 64 in nsyScaleQuarter.
f32 nsyScaleFine(s32 v) { return f32(v) * 256.0f / 100.0f; }
f32 nsyScaleQuarter(s32 v) { return f32(v) * 256.0f / 4.0f / 100.0f; }
// Logic frames expected between packets; outside modes 1 and 2 it follows the rate, 30 fps giving
// 3. nsyInterval raises a result of 0 to 1, because the curves are stretched over this number of
// frames.
int nsyIntervalFor(int mode, int fps) { return mode == 1 ? 4 : mode == 2 ? 8 : fps / 10; }
int nsyInterval() {
    int t = nsyIntervalFor(nloJitterIndex(), gFps);
    return t > 0 ? t : 1;
}
void nsySetLogicRate(int fps) { gFps = fps > 0 ? fps : 30; }
int nsyLogicRate() { return gFps; }
s32 nsyFramesSincePacket() { return gFrames; }
NetActorTrack* nsyTrack(int actor) { return actor >= 0 && actor < kNsyActors ? &gTracks[actor] : nullptr; }
u32 nsyDropped() { return gDropped; }
const NsyDrift* nsyDriftState() { return &gDrift; }
void nsyDriftClear() { gDrift = NsyDrift{}; }
void nsyClearFirstPacket() { gFirstDone = 0; }
void nsyRemoteClear() { gRemote = NsyRemote{}; }

// Compares how far the remote counter advanced, scaled to local time, with the local advance. At a
// time scale of 1, a remote advance of 4 against a local 2 gives an estimate of 2, which is kept.
// Only sizes between 1 and 3 count; smaller or larger ones become 0 and are tallied as discarded.
f32 nsyDriftStep(s32 remote, s32 local) {
    f32 estimate = 0;
    if (!gDrift.based) {
        // The base is taken once the match runs for this console.
        if ((nloSyncFlags()->status & 2) || nloSyncFlags()->hold == 0) {
            gDrift.based = true;
            gDrift.baseRemote = remote;
            gDrift.baseLocal = local;
            gDrift.sum = 0;
        }
    } else {
        // Only the low four bits of the local advance are used, so 17 steps count as 1. The sum
        // stays that of the history ring, with the new value replacing the oldest one.
        u8 d = u8(wrapSub(local, gDrift.lastLocal) & 0x0F);
        gDrift.sum = s16(gDrift.sum + d - gDrift.history[gDrift.index]);
        gDrift.history[gDrift.index] = d;
        estimate = f32(wrapSub(remote, gDrift.lastRemote)) * nloTimeScale(0) - f32(d);  // the counter wraps
        f32 size = std::fabs(estimate);
        if (size > 1 && size < 3) {
            (estimate <= 0 ? gDrift.keptLow : gDrift.keptHigh)++;
        } else {
            estimate = 0;
            gDrift.discarded++;
        }
    }
    gDrift.estimate = estimate;
    gDrift.lastRemote = remote;
    gDrift.lastLocal = local;
    gDrift.index = s16((gDrift.index + 1) & 15);
    return estimate;
}

void nsyActorTarget(NetActorTrack* tr, MatchActor* m, const f32 received[3]) {
    const int t = nsyInterval();
    // Both heights on the ground: whatever it was doing in the air is over.
    if (tr->received[1] == 0 && received[1] == 0) m->vertSpeed = 0;
    // Copied after the reset above, so an actor on the ground is predicted without leftover
    // vertical speed.
    const f32 speed[3] = {m->speedX, m->vertSpeed, m->speedZ};
    for (int k = 0; k < 3; ++k) {
        tr->shown[k] = m->pos[k];
        tr->end[k] = nsyPredictAxis(tr->shown[k], received[k], speed[k], t);
        tr->received[k] = received[k];
    }
    // Landing: a falling actor high above comes down to the ground, not past it.
    if (received[1] == 0 && m->vertSpeed < 0 && m->pos[1] < -25.6f) tr->end[1] = 0;
}

// Predicts where an axis should be t frames from now. If the correction points against the speed,
// the received place is ignored and the actor keeps going from where it is, which avoids a visible
// step back. Otherwise part of the gap is held back, up to 55 percent from 25.6 on. Example:
// previous 0, received 12.8, speed 10, t 3 gives k = 0.275 and 12.8 + 30 - 3.52 = 39.28.
f32 nsyPredictAxis(f32 previous, f32 received, f32 speed, int t) {
    f32 g = received - previous;
    if (g * speed < 0) return previous + speed * f32(t);
    f32 k = std::fabs(g) < 25.6f ? 0.55f * std::fabs(g) / 25.6f : 0.55f;
    return received + speed * f32(t) - g * k;
}

// Turns the shorter way round. From 0xF000 to 0x1000 the target is raised to 0x11000, so the curve
// passes through zero instead of going back almost a full turn, and the mask wraps the result.
// Frames past t stay at the end angle.
u16 nsyAngleAt(u16 from, u16 to, f32 frames, int t) {
    s32 a = from, b = to;
    if (b - a > 0x8000) b -= 0x10000;
    else if (a - b > 0x8000) b += 0x10000;
    NloCurve c{f32(a), f32(b), 0};
    f32 at = frames < f32(t) ? frames : f32(t);
    nloCurveEval(&c, 0, 2, at * nloTimeScale(2), f32(t));
    return u16(s32(std::lround(c.result)) & 0xFFFF);
}

int nsyReceiveState(int peer, const u8* p, int size) {
    if (!p || !valid(p, size)) return 0;
    const bool first = firstPacket();
    takeUsers(p + 8);
    // Action states go in before applyActors, because takeMotion reads them when it decides
    // whether to blend.
    for (int i = 0; i < kNsyActors; ++i) {
        MatchActor* m = mchActor(u32(i));
        m->actionState = p[16 + i];
        m->actionCounter = p[39 + i];
    }
    const bool settling = gmoFlowGet(2) == 9;
    if (settling && nloMemberState(senderMember()) == 1 && p[62] != gmoNetInputWork()->stateByte) nloStateMismatch(1);
    if (peer >= 0 && peer <= 4) gRemote.statusA[peer] = gRemote.statusB[peer] = p[63];
    if (settling) gRemote.matchByte[0] = p[68];
    gRemote.flags = p[69];
    // The bit is only ever set here; a packet without it does not clear it.
    if (p[69] & 4) nloSyncFlags()->status |= 4;
    gRemote.matchByte[1] = p[70];
    if (p[71] != 255) {
        // A held ball is drawn at its owner's feet: the host's holder owns it here too.
        mchRun()->ballHolder = p[71];
        // Holder 0 means a free ball: the holder is cleared but the last owner stays.
        if (p[71]) mchRun()->ballOwner = p[71];
    }
    receiveCommon(p, p + 72, nsyScaleFine);
    applyActors(p + 104, nsyScaleFine, first);
    nsyTakeCourse(p, size);
    return 0;
}

int nsyReceiveState2(int, const u8* p, int size) {
    // Users at 17, marked actor at 16, ball at 28, camera sub-mode at 25 and motions at 60 for all
    // actors.
    if (!p || !fits(p, size, {kNsyState2Size, 17, 16, 28, 25, 60, kNsyActors})) return 0;
    const bool first = firstPacket();
    takeUsers(p + 17);
    gRemote.touchValue = ru16(p + 12);
    gRemote.touchSecond = p[15];
    gRemote.marked = p[16];
    std::memcpy(&gRemote.ballDirDefault, p + 8, 4);
    takeCamera(p[25], p[26], cameraAllowed());
    gRemote.packets++;
    takeBallDirection();
    reportEvent9(p[2]);
    receiveCommon(p, p + 28, nsyScaleQuarter);
    applyActors(p + 60, nsyScaleFine, first);
    return 0;
}

int nsyReceiveState3(int, const u8* p, int size) {
    // Only eight motions are checked, as block B carries no more than one for each user.
    if (!p || !fits(p, size, {kNsyState3Size, 35, 31, 60, 32, 92, 8})) return 0;
    const bool first = firstPacket();
    std::memcpy(gRemote.landing, p + 8, 16);
    std::memcpy(&gRemote.ballDirDefault, p + 24, 4);
    gRemote.touchValue = ru16(p + 28);
    gRemote.touchSecond = p[30];
    gRemote.marked = p[31];
    takeCamera(p[32], p[33], cameraAllowed());
    takeUsers(p + 35);
    std::memcpy(gRemote.userAction, p + 43, 8);
    for (int side = 0; side < 2; ++side) {
        gRemote.sideByte[0][side] = p[51 + side];
        // The mask keeps the value within 0-3 whatever the packet holds.
        frmSetByte3Low(side, p[53 + side] & 3);
        gRemote.sideByte[1][side] = p[55 + side];
        gRemote.sideByte[2][side] = p[57 + side];
    }
    gRemote.packets++;
    takeBallDirection();
    reportEvent9(p[34]);
    receiveCommon(p, p + 60, nsyScaleQuarter);
    applyActors3(p + 92, p + 35, nsyScaleFine, first);
    return 0;
}

// The one variant that sends its actor places in quarter units as well; its camera rule depends on
// the hold and status flags instead of the play state.
int nsyReceiveState4(int peer, const u8* p, int size) {
    if (!p || !fits(p, size, {kNsyState4Size, 10, 28, 32, 26, 64, kNsyActors})) return 0;
    const bool first = firstPacket();
    if (peer >= 0 && peer <= 4) gRemote.statusA[peer] = p[9];
    takeUsers(p + 10);
    std::memcpy(gRemote.userAction, p + 18, 8);
    takeCamera(p[26], p[27], nloSyncFlags()->hold != 1 || (nloSyncFlags()->status & 2));
    gRemote.marked = p[28];
    gRemote.packets++;
    receiveCommon(p, p + 32, nsyScaleQuarter);
    applyActors(p + 64, nsyScaleQuarter, first);
    return 0;
}

// Settings have no sequence check, so they are taken in whatever order they arrive. The result is
// 0 for a taken packet and for a dropped one.
int nsyReceiveSettings(int, const u8* p, int size) {
    if (!p) return 0;
    if (size < kNsySettingsSize) return drop("short settings", size), 0;
    if (!usersFit(p + 31)) return drop("actor outside 0-22", size), 0;
    takeUsers(p + 31);
    for (int side = 0; side < 2; ++side) {
        frmSetByte3Low(side, p[64 + side] & 3);
        gRemote.sideByte[1][side] = p[66 + side];
        gRemote.sideByte[2][side] = p[68 + side];
    }
    return 0;
}

int nsyReceivePeerByte(int peer, const u8* p, int size) {
    if (!p) return 0;
    if (size < kNsyPeerByteSize) return drop("short peer byte", size), 0;
    if (peer >= 0 && peer <= 4) gRemote.statusB[peer] = p[8];
    return 0;
}

const NsyRemote* nsyRemote() { return &gRemote; }

int nsyTouchCheck() { return gTouchCheck; }
u8 nsyPendingActor() { return gPending; }
void nsySetPendingActor(u8 actor) { gPending = actor; }
void nsySetCameraState(u8 state) { gRemote.cameraState = state; }

// Ends the running correction and starts prediction afresh. With flag set the actors are put at
// their last received places; without it their present places count as received, so the gap is 0
// and the prediction is the place plus speed times the interval.
f32 nsyReset(int flag) {
    gCorrecting = 0;
    gTouchCheck = 0;
    for (f32& r : gBallRemain) r = 0;
    gBallRate = 0;
    gBallSpeedChange = 0;
    const int t = nsyInterval();
    gFrames = 3 * t;  // one more frame of prediction, then wait
    if (const BallState* ball = balGet()) gBallSpeed = ball->speed;
    for (int i = 0; i < kNsyActors; ++i) {
        MatchActor* m = mchActor(u32(i));
        NetActorTrack& tr = gTracks[i];
        if (flag) {
            for (int k = 0; k < 3; ++k) m->pos[k] = tr.received[k];
            m->facing = tr.receivedAngle;
        } else {
            for (int k = 0; k < 3; ++k) tr.received[k] = m->pos[k];
            tr.receivedAngle = m->facing;
        }
        const f32 speed[3] = {m->speedX, m->vertSpeed, m->speedZ};
        for (int k = 0; k < 3; ++k) {
            tr.shown[k] = m->pos[k];
            tr.end[k] = nsyPredictAxis(tr.shown[k], tr.received[k], speed[k], t);
        }
        tr.shownAngle = m->facing;
        gDriftTable[i][0] = tr.received[0] - tr.shown[0];
        gDriftTable[i][1] = tr.received[2] - tr.shown[2];
    }
    driftStats();
    // A count of 0 also lets the next packet through inOrder whatever its sequence.
    gArrival.count = gArrival.onSchedule = 0;
    gArrival.f0 = 1.0f / nloTimeScale(0);
    return gArrival.f0;
}

void nsyApplyActorMotion(int actor, u16 motion, int flagBit, u8 frame, f32 height) {
    MotionController* c = controllerOf(actor);
    if (!c || motion >= kMotionCount) return;
    c->netFlag = u8(flagBit & 1);
    gTracks[actor].motionState = height < 0 ? 1 : 0;
    // Playback speed follows the time scale, so the motion keeps pace with the stretched or
    // shortened frames.
    c->step = motFrameFactor() / nloTimeScale(2);
    takeMotion(actor, c, motion, frame);
}

void nsyApplyActorMotion2(int actor, u16 motion, int direct, u8 frame) {
    MotionController* c = controllerOf(actor);
    if (!c || motion >= kMotionCount) return;
    // The direct form sets the frame outright, with neither sync nor blend.
    if (direct) {
        motSet(c, motion, 0);
        c->frame = f32(frame);
        return;
    }
    takeMotion(actor, c, motion, frame);
}

void nsyFrame() {
    if (nloSyncFlags()->pause) return;
    const int t = nsyInterval();
    // With an interval of 3 the last moving call is the one that raises the count to 10.
    if (gFrames > 3 * t) return;  // no packets for three intervals: everything holds still
    gFrames++;
    for (int i = 0; i < kNsyActors; ++i) {
        MatchActor* m = mchActor(u32(i));
        NetActorTrack& tr = gTracks[i];
        m->facing = nsyAngleAt(tr.shownAngle, tr.receivedAngle, f32(gFrames), t);
        nsyActorMotionFrame(i);
        for (int k = 0; k < 3; ++k) {
            NloCurve c{tr.shown[k], tr.end[k], 0};
            // Samples slightly behind the count: at a time scale of 1 and an interval of 3, the
            // third frame reads the curve at 2.7 of 3.
            nloCurveEval(&c, 0, 3, nloTimeScale(0) * f32(gFrames) * 0.9f, f32(t));
            // Up is negative, so a positive height would lie below the ground and is held at 0.
            m->pos[k] = k == 1 && c.result > 0 ? 0 : c.result;
        }
    }
    gArrived = 0;
    BallState* ball = balGet();
    if (!ball) return;
    // Whether the ball may have been touched: a sharp change of speed, of
    // direction at speed, or a fast free ball under correction.
    const u32 turn = gmoAngleDiff(ball->dir, gBallDirReceived);
    gTouchCheck = 0;
    // The strongest sign wins. The speed change is cleared once reported, so 3 shows for a single
    // frame per packet, while 2 and 1 can last as long as their conditions hold.
    if (std::fabs(gBallSpeedChange) > 8000) {
        gTouchCheck = 3;
        gBallSpeedChange = 0;
    } else if (turn > 4096 && std::abs(gBallSpeed) > 8192) {
        gTouchCheck = 2;
    } else if (gCorrecting && gBallSpeed > 4096 && mchRun()->ballHolder == 0) {
        gTouchCheck = 1;
    }
    f32* axis[3] = {&ball->x, &ball->y, &ball->z};
    for (int k = 0; k < 3; ++k) {
        // Takes a share of what is left, so the correction fades out: from 100 at a rate of 17.5
        // the steps are 17.5, then 14.4, then 11.9. A rate of 0, as after nsyReset, leaves the
        // ball alone.
        f32 step = gBallRate < 0.1f ? 0 : gBallRate > 99.9f ? gBallRemain[k] : gBallRemain[k] * gBallRate / 100.0f;
        *axis[k] += step;
        gBallRemain[k] -= step;
    }
    // A dribbler keeps the ball at its feet, along the ball's own direction.
    const u8 marked = gRemote.marked;
    // 0 and 255 name no dribbler and must not reach mchActor.
    const MatchActor* m = marked >= 1 && marked <= 22 ? mchActor(marked) : nullptr;
    const MotionController* c = m ? m->controller.get() : nullptr;
    if (m && mchRun()->ballHolder == 0 && ((c && c->motion == 93) || m->actionState == 4)) {
        const f32 dx = ball->x - m->pos[0], dz = ball->z - m->pos[2];
        // The current ground distance between ball and actor is passed on, multiplied by 256, so
        // the push changes the ball's bearing from the actor and not how far away it is.
        balPushAlongAngle(marked, 0, ball->dir, s32(std::sqrt(dx * dx + dz * dz) * 256.0f));
    }
}

const NsyArrival* nsyArrival() { return &gArrival; }
const NsyDriftStats* nsyDriftStats() { return &gDriftStats; }
const f32* nsyDriftOf(int actor) { return actor >= 0 && actor < kNsyActors ? gDriftTable[actor] : nullptr; }
f32 nsyBallRemaining(int axis) { return axis >= 0 && axis < 3 ? gBallRemain[axis] : 0; }
