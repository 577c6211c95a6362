// Network match synchronisation, the receiving side: state packets, the drift
// estimate, and the prediction that moves the actors and the ball between
// packets and stops when packets stop.
#pragma once

#include "console/types.h"

inline constexpr int kNsyActors = 23;
inline constexpr int kNsyState1Size = 104 + 301;
inline constexpr int kNsyState2Size = 60 + 301;
inline constexpr int kNsyState3Size = 92 + 255;
inline constexpr int kNsyState4Size = 64 + 301;
inline constexpr int kNsySettingsSize = 70;
inline constexpr int kNsyPeerByteSize = 9;

struct NetActorTrack {
    f32 shown[3];     // position shown when the packet arrived
    f32 received[3];
    f32 end[3];       // predicted end position
    u16 receivedAngle, shownAngle;
    s16 shownFrame, lastSyncFrame;
    u8 motionState;
    f32 speed[2];     // received speed x, z
};

struct NsyDrift {
    bool based;
    s32 baseRemote, baseLocal, lastRemote, lastLocal;
    u8 history[16];
    s16 sum, index;
    f32 estimate;
    s32 discarded, keptLow, keptHigh;
};

// What the other variants carry for the match engine to read: their meaning
// belongs to it.
struct NsyRemote {
    u8 statusA[5], statusB[5];  // by peer
    u32 ballDirDefault;
    u16 touchValue;
    u8 touchSecond, marked, cameraState;
    u8 userAction[8];
    s32 landing[4];
    u8 sideByte[3][2];          // per-side match bytes
    u8 packets;                 // packets of variants 2-4 received
    u8 matchByte[2];            // variant 1's +68 (taken at flow step 9) and +70
    u8 flags;                   // variant 1's flag bits
    u8 ballValueBytes[4];       // the ball's flight bytes A-D
    u16 ballValue;              // the ball's 16-bit value
};

// The arrival of the state packets.
struct NsyArrival {
    s32 count, onSchedule;
    s8 deviation;               // frames since the packet before, minus T
    u32 sequence;
    s32 sequenceDelta;
    u32 timeMs;
    s32 intervalMs;
    f32 f0, f2;                 // 1 / r0 and 1 / r2
};
// The drift of the shown actors from the received ones.
struct NsyDriftStats {
    s32 mean;                   // of the squared drift over the 23 actors
    s16 over;                   // actors drifted past 25.6 units
};

f32 nsyScaleFine(s32 v);
f32 nsyScaleQuarter(s32 v);
int nsyInterval();                     // T in frames
int nsyIntervalFor(int mode, int fps);
void nsySetLogicRate(int fps);
int nsyLogicRate();

int nsyReceiveState(int peer, const u8* packet, int size);  // 0; a bad packet is dropped and logged
int nsyReceiveState2(int peer, const u8* packet, int size);
int nsyReceiveState3(int peer, const u8* packet, int size);
int nsyReceiveState4(int peer, const u8* packet, int size);
int nsyReceiveSettings(int peer, const u8* packet, int size);
int nsyReceivePeerByte(int peer, const u8* packet, int size);
const NsyRemote* nsyRemote();
void nsyRemoteClear();
void nsyFrame();
f32 nsyReset(int flag);  // f0
void nsyClearFirstPacket();

// The followers' motions (match_sync_motion.cpp).
struct MotionHeader;
struct MotionController;
// The mode an actor's motion runs on by: 0 none, 1 keep in the loop window,
// 2 catch up, 3 follow on at the end; -1 without a header.
int nsyMotionModeFor(const MotionHeader* h, u16 motion, f32 frame, u8 actionState, u16 subState);
void nsyActorMotionMode(MotionController* c, u8 motionState, int mode);
void nsyActorMotionCatchUp(MotionController* c);
void nsyActorMotionFrame(int actor);
void nsyMotionFrameSync(int actor, s32 receivedFrame);
// A received motion: switched at once and blended, or kept and its frame
// synchronised when it is already playing.
void nsyApplyActorMotion(int actor, u16 motion, int flagBit, u8 frame, f32 receivedHeight);
// The same without the flag, state and speed; with `direct` the motion starts
// at exactly the received frame.
void nsyApplyActorMotion2(int actor, u16 motion, int direct, u8 frame);

// Touch attribution (match_sync_touch.cpp). The effect of an actor's action
// state: the touch kind (-1 none, -2 nothing at all), the cue (0, 2 or 3) and
// whether the actor becomes the touching actor.
struct NsyTouch {
    int touch, cue, touching;
};
NsyTouch nsyTouchEffect(u8 action, int motionKind, int ballTouchKind, f32 ballXBySide, u16 subState);
// The nearest of the 22 players to the ball (squared, in units of 100/256); 255 none.
u8 nsyNearestActor(s32* outSquared, f32 ballX, f32 ballZ);
// With the touch-check flag set: the pending actor, else the marked one, else
// the nearest, within 100 units; the touch is recorded. The actor, 0 none.
int nsyBallTouchStep(int checkFlag, u8 pending, u8 marked, int fps);
const NsyTouch* nsyLastTouch();
int nsyTouchCheck();     // 0 none, 1-3 why the ball may have been touched
u8 nsyPendingActor();    // the last packet's pending actor, 255 none
void nsyTouchClear();

// The users' input (match_sync_input.cpp): the input fields of the actor a
// user controls, from that user's input record.
struct MatchActor;
void nsyBuildUserInput(MatchActor* actor, int user);
void nsyUserControlStep();
void nsyUserActorsHold();
void nsySetPendingActor(u8 actor);
void nsySetCameraState(u8 state);

// The host's course of play (match_sync_course.cpp), carried in variant 1's
// spare bytes +64-+67: the match phase, the period and its steps left, the
// restart, and whether the period is over.
struct NsyCourse {
    bool known;
    u32 sequence;
    u8 phase, period, periodOver, restartKind, restartTeam;
    u16 stepsLeft;
};
void nsyWriteCourse(u8* packet);                  // the host's, into a variant-1 packet
int nsyTakeCourse(const u8* packet, int size);    // 1 when taken; late or bad ones are not
const NsyCourse* nsyCourse();
void nsyCourseClear();
// On a follower, once a step before the phase's work: the host's restart
// stops play here, and the host's period end ends this period.
void nsyFollowCourse();
// 1 while a follower's restart kick waits for the host's play to run.
int nsyCourseHoldsKick();
// 1 on a follower, whose clock is the host's: the steps left are taken from
// its packets and the period never runs out here on its own.
int nsyCourseClock();
// 1 while a follower's match, over here, waits for the host's to end.
int nsyHoldsMatchEnd();
// 1 while a follower's break screen waits for the host: the half-time one
// until the host's next period begins, the final one until its match ends.
int nsyHoldsBreak(int final);

// Parts open to tests.
f32 nsyDriftStep(s32 remote, s32 local);  // one packet's estimate
const NsyDrift* nsyDriftState();
const NsyArrival* nsyArrival();
const NsyDriftStats* nsyDriftStats();
const f32* nsyDriftOf(int actor);  // x and z, null outside 0-22
f32 nsyBallRemaining(int axis);
void nsyDriftClear();
// The predicted end of an actor's track from its received position and speeds.
void nsyActorTarget(NetActorTrack* tr, MatchActor* m, const f32 received[3]);
f32 nsyPredictAxis(f32 previous, f32 received, f32 speed, int t);  // the end point on one axis
u16 nsyAngleAt(u16 from, u16 to, f32 frames, int t);
s32 nsyFramesSincePacket();
NetActorTrack* nsyTrack(int actor);
u32 nsyDropped();
