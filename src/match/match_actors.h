// The match world's shared records: the 23 actors and the ball, and the
// ball-play values of the run state.
#pragma once

#include "console/types.h"
#include "players/motion.h"
#include "runtime/game_work.h"

inline constexpr int kActorCount = 23;
inline constexpr int kPredFrames = 224;
inline constexpr f32 kBallRestY = -28.0f;
inline constexpr f32 kBallAirY = -36.0f;
inline constexpr s32 kGoalLineX = 13465;
inline constexpr s32 kTouchLineZ = 8729;

enum BallStateCode : u8 { BALL_STOPPED = 0, BALL_FLYING = 1, BALL_ROLLING = 2, BALL_HELD = 3, BALL_RELEASED = 4 };

struct MatchActor {
    u8 id;
    u8 posCode;
    u8 slot;
    u8 team;
    Ptr32<MotionController> controller;
    s16 playerId;
    u8 side;
    u8 actionState;
    s16 sideFactor;
    u16 actionCounter;
    s32 runSpeed;
    s32 kickSpeed;
    u8 engineFlag;
    u8 tiredness;
    u8 tiredness2;
    u8 skillA;
    u16 facing;
    u16 runDir;
    u16 sideAngle;
    u16 kickDir;
    u16 turnStep;
    u16 paceMax;
    s32 paceA;
    s32 paceB;
    u8 formValue;
    u8 skillB;
    u8 stateTimer;
    u8 touchCooldown;
    u8 ballActionKind;
    u8 lookActor;
    u8 pairActor;
    u8 pairByte;
    s32 contactFrame;
    u32 engineWord;
    f32 pos[4];
    u16 aimDir;
    u16 turnValue;
    u32 engineRange;
    u32 ballRange;
    u16 angleTo[kActorCount];
    u8 engineBytes[2];
    u32 distSqTo[kActorCount];
    u8 appearanceChanged;
    u8 formationFlagPrev;   // cleared when the side's formation flags are copied in
    u8 formationFlag;       // the formation slot's present byte
    u8 pad;
    u32 engineMeasure;
    // the match engine's own values
    f32 homeX, homeZ;
    u32 engineTimer;
    // set-piece values the restart views read
    u8 setPieceFlag;
    u8 padR;
    u16 restartKind;     // 2: a long restart
    u16 restartWord2;    // non-zero: the goal kick pans across
    u16 padR2;
    // the match engine's values the commentary reads
    s32 stateValue;
    s32 valueWord;
    u8 modeByte;
    u8 sideEntries[2][11];
    u8 padS;
    // the formation position's values
    u8 slotValueA, slotValueB;
    u8 markActor;        // the opponent this player marks, 0 none
    u8 padF;
    // the speeds a follower's prediction carries from the state packets
    f32 speedX, vertSpeed, speedZ;
};

// The ten motion fields of a ball step.
struct BallMotion {
    s32 spin;
    s32 speed;
    f32 vertSpeed;
    u16 curveCount;
    u8 curveSide;
    u8 state;
    u16 dir;
    u16 pad;
    f32 x, y, z;
};

struct BallTouchRecord {
    u8 holderKinds[10];   // the kind at each change of holder
    u8 kinds[10];         // kinds and holders of each recorded touch
    u8 holders[10];
    u8 pad[2];
    u16 prevKinds[10];    // replaced kinds, newest first
    s32 prevDurations[10];
};

struct BallState {
    u32 drawable;
    u8 active;
    u8 activeB;
    u8 state;
    u8 prevState;
    f32 x, y, z;
    f32 prevPos[3];
    u32 words[2];
    f32 vertSpeed;
    s32 speed;
    u16 dir;
    u16 prevDir;
    u16 goalAngle;
    u8 touchLock;
    u8 heldFrames;
    u8 contactDelay;
    u8 curveSide;
    u16 curveCount;
    u16 kindTimer;
    u8 contactPart;
    u8 knuckleKind;
    s32 spin;
    s32 preKickSpeed;
    u16 touchKind;
    u16 pad;
    s32 kindDuration;
    s32 frameCount;
    BallTouchRecord touches;
    f32 rollDamping;
    s32 launchSpeed;
    f32 orient[4];        // the drawn ball's orientation quaternion (x, y, z, w)
    BallMotion sim;
    s32 predSpeed[kPredFrames];
    f32 predX[kPredFrames];
    f32 predY[kPredFrames];
    f32 predZ[kPredFrames];
    u16 predDir[kPredFrames];
    s32 predVert[kPredFrames];
};

// The run state's ball-play values, kept in its 32 ball-play bytes.
struct BallPlayValues {
    u8 challengeCount;
    u8 kickKind;
    u16 controlDir;
    s32 takeValue;
    u8 blockTimer;
    u8 blockActor;
    u8 nearPairB[2][2];
    u8 touchSeqA;
    u8 touchSeqB;
    u8 holdSmoothing;
    u8 conditionWord;     // bit 0: rain on the pitch
    u8 spare;
    u8 pad[13];
};
static_assert(sizeof(BallPlayValues) == sizeof(MatchRunState::ballPlay));

MatchActor* mchActors();             // the 23 records, in console memory
// Actor by a stored id: 255 is actor 1, any other value is taken modulo 23.
MatchActor* mchActor(u32 id);
inline u32 mchActorIndex(u32 id) { return id == 255 ? 1 : id % kActorCount; }
BallState* balGet();
MatchRunState* mchRun();
BallPlayValues* mchBallPlay();

// Pose accessors (the engine answers while the pose override is set).
u16 mchGetActorRunDir(const MatchActor* a);
u16 mchGetActorAngle(const MatchActor* a);
void mchGetActorPos(const MatchActor* a, f32 out[4]);
u8 mchIsPoseOverride();
// Heading of a body joint of the actor's model (facing added outside the pose override).
u16 mchGetActorJointHeading(const MatchActor* a, u32 joint);
void mchSetPoseOverride(u8 v);
void mchGetBallPos(f32 out[3]);
int balIsRaining();
void balUpdateRainFlag();

// The ball's motion fields and their writing back.
BallMotion balLiveMotion();
void balSetLiveMotion(const BallMotion& m);
