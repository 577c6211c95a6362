// The cut-scene director: compiled-in scripts (small decision trees) choose the
// subject, camera position, distance, hold time and director rules of each
// shot of a presentation scene and hand the shot to the match engine.
#pragma once

#include "console/types.h"
#include "matchview/follow_camera.h"

#include <cstddef>

enum class EvsOp : u32 {
    End, Call, Jump, JumpIfTrue, JumpIfFalse, JumpEither, Goto, GotoIfTrue, GotoIfFalse, GotoEither, Label,
    ShotFramed, ShotAnimated, ShotFollow, ShotHold,
    AddValueRandom, AddValueByPriority, SetFlags, SetTrackingGain, SetDistanceRandom, SetDistanceByKind,
    SetDistanceRandomNegative, SetTimeRandom, SetSubject, SetSubjectDefault, SetSubjectDefaultTarget,
    PickSubjectUnused, PickSubject, SetFramingWeights, SetGroupWeight, SetLookAt, SetLookAtDefaultSubject,
    SetLookAtDefaultTarget, SetOffsetA, SetOffsetB, SetOffsetC, SetKindFlags5, SetKindFlags3, SetKindFlags1,
    SetKindFlags6, SetKindFlags2, SetHeightOdds, SetPosition, PickPositionByDirection, PickPositionByFacing,
    PickPositionNearest, PickPositionByKind, SetAnimRandom, SetAnimFromBaseA, SetAnimFromBaseB, SetAnimDefault,
    StartCameraAnim, SetShotOptionRandom, SetShotOptionIfSubjectFlag, SetZoomMove, SetZoomMoveDefault,
    SetZoomMoveAuto, AddRule, AddConditions, AddActions,
    IfFlagsAll, IfFlagsAny, IfTimeBetween, IfShotCountBetween, IfTimeFractionBetween, IfVariant, IfRandomPercent,
    IfSubjectValid, IfDefaultSubjectValid, IfDefaultTargetValid, IfPriorityAtLeast, IfBasePriorityAtLeast,
    IfPriorityGainAtLeast, IfBaseRankAtMost, IfCameraAnimSetLoaded, IfDefaultCameraAnimNotPlaying,
    IfDistanceAtLeast, IfSituation, IfFraming,
};
inline constexpr u32 kEvsOpCount = 79;

struct EventInstruction {
    u32 op;
    u32 a[4];
};
static_assert(sizeof(EventInstruction) == 20);

// The header after a script's instruction array; `first` is the array's
// offset from the start of its block.
struct EventScript {
    u32 first;
    char name[24];
    u32 word;
};
static_assert(sizeof(EventScript) == 32);
static_assert(offsetof(EventScript, name) == 4 && offsetof(EventScript, word) == 28);

inline constexpr u8 kEvsNone = 29;          // no subject
inline constexpr u8 kEvsNoPosition = 43;
inline constexpr u32 kEvsLevels = 4;
inline constexpr u32 kEvsRunsPerFrame = 12;

struct EvsShotHistoryEntry {
    u32 shotValue;
    f32 distance;
    f32 spare;
    u8 subject;
    u8 cameraAnim;
};

struct EvsShotSelection {
    u8 flags;          // bit 0 situation cache valid, bit 1 framing cache valid
    u8 subject;
    u8 target;
    u8 position;
    f32 distance;
    f32 cameraDistance;
    // situation
    f32 speed;
    u8 attackParity;
    u8 rating;
    u32 endLineGap;
    u32 touchLineGap;
    u16 endLineDir, touchLineDir, endLineFacing, touchLineFacing;
    f32 targetDistanceSq;
    // framing
    ViewBasis basis;
    f32 targetX, targetY, targetDepth, targetW;
    f32 neededDistance;
    f32 positionDistance;
    u16 facingToPosition;
};

struct EvsState {
    const EventScript* root;
    u32 resortFlags;
    s32 depth;
    const EventScript* nextScript[kEvsLevels];
    u32 pendingLabel[kEvsLevels];
    u8 cond[kEvsLevels];
    u32 runFlags;
    f32 shotTime;
    u32 shotValue;
    f32 trackingGain;
    f32 spare;
    f32 framingWeightA;
    f32 framingWeightB;
    f32 groupWeight;
    u8 framingMode;
    u8 cameraAnim;
    s8 lookAtId;
    s8 cameraAnimStart;
    s8 shotOption;
    s8 heightOddsHigh;
    s8 heightOddsMid;
    f32 offsetA, offsetB, offsetC;
    DirectorRuleTable rules;
    u32 moveKind;
    s32 moveDistance;
    f32 moveTime;
    EvsShotSelection shot;
    f32 totalTime;
    u32 reserved;
    u32 lastShotValue;
    u32 shotCount;
    EvsShotHistoryEntry history[4];
    f32 sceneTime;
    f32 sceneTimeLimit;
    u32 candidates[kFixedCount];
    f32 maxShotTime;
    u32 defaultRunFlags;
    u32 excludedMask;
    u32 usedMask;
    u8 subjectHistory[4];
    u8 variant;
    u8 defaultSubject;
    u8 defaultTarget;
    u8 defaultPosition;
    u8 animBaseA, animBaseB;
    u8 defaultCameraAnim;
    u8 priority[kSubjectCount];
    u8 priorityOrder[kSubjectCount];
    u8 basePriority[kSubjectCount];
    u8 baseOrder[kSubjectCount];
    u8 defaultHeightOddsHigh, defaultHeightOddsMid;
};

EvsState* evsState();

// ---- scene entry and per-frame driver
void evsReset();
void evsSetScript(const EventScript* script);
void evsSetSceneTime(f32 seconds);
void evsSetMaxShotTime(f32 seconds);
void evsSetDefaultFlags(u32 flags);
void evsSetDefaultIds(u8 subject, u8 target);
void evsSetCameraAnim(u8 anim);
void evsSetHeightOdds(u8 high, u8 mid);
void evsSetVariant(u8 v);
void evsSetExcludedMask(u32 mask);
u32 evsGetExcludedMask();
void evsSetPriority(u32 id, u8 value);
void evsSetBasePriority(u32 id, u8 value);
void evsFrame();
void evsRunOnce(const EventScript* script);
int evsCutDue();
void evsLeaveScene();

// ---- the interpreter's pieces (the opcodes call them)
void evsResetRun();
void evsRun(const EventScript* const* list);
void evsApplyShot();
// The name of the script that took the last shot ("" before any).
const char* evsLastShotScript();
// The instructions one run may execute before it is cut off.
inline constexpr u32 kEvsRunInstructionCap = 4096;

// ---- script blocks
// Installs a checked block (it must outlive its use); 0 when refused, and the
// installed block stays as it was.
int evsInstallBlock(const u8* block, u32 size);
// The compiled-in block, checked; 0 when it fails the check.
int evsInstallBuiltinScripts();
const u8* evsBuiltinBlock(u32* size);
const EventScript* evsScriptByName(const char* name);   // in the installed block, null when absent
const EventScript* evsScriptAt(u32 offset);            // a header of the installed block, else null
const EventInstruction* evsInstructions(const EventScript* s);
u32 evsScriptOffset(const EventScript* s);
// The priority rule list after a script's header (the time-up scene's), null when none.
const u8* evsRuleListAfter(const EventScript* s);

// ---- opcodes
using EvsHandler = int (*)(const EventInstruction& in);
EvsHandler evsHandler(u32 op);
const char* evsOpName(u32 op);

// ---- priorities
void evsApplyPriorityRules(u8* priorities, const u8* rules);
void evsSortByPriority(u8* order, const u8* priorities, u32 count);
u32 evsPickByPriority(u8* subject, u32 rank, u32 allowed, const u8* priorities, const u8* order, u32 count);

// ---- shot geometry
void evsShotReset(EvsShotSelection* s);
void evsShotSetId(EvsShotSelection* s, int which, u8 id);
void evsShotSetPosition(EvsShotSelection* s, u8 position);
void evsUpdateSituation(EvsShotSelection* s);
void evsUpdateFraming(EvsShotSelection* s);
int evsTestFraming(u32 mask, EvsShotSelection* s, f32 value);
int evsTestSituation(u32 mask, EvsShotSelection* s, f32 value);
f32 evsChooseDistance(u32 kind, EvsShotSelection* s);
void evsChooseZoomMove(u32 kind, u32* moveKind, s32* moveDistance, f32* moveTime, EvsShotSelection* s);
void evsOrderByDistance(u8 subject, u32* list);
void evsOrderByFacing(u8 subject, u16 angle, u32* list);
void evsOrderByDirection(u8 subject, u16 angle, u32* list);
u16 evsAngleForKind(u32 kind, u8 subject, u8 target);
u32 evsPositionFacingDiff(u8 subject, u32 position);
s32 evsPositionDistance(u8 subject, u32 position);

// ---- the kind entries and the actor lookup of the match engine
struct MatchActor;
void evsActorBySlot(u32 team, u32 slot, MatchActor** out);
void evsSetEntryKind(u8* entry15, u8 kind);
void evsCopyEntryWithKind(u8* dst15, const u8* src15);

// ---- moving camera positions
void mcmApproachStep(f32* x, f32* v, f32 targetVelocity, f32 d, f32 vmax, f32 ramp, f32 dt);
// The point function of positions 39 and 40; dt <= 0 restarts.
void mcmRailPositionStep(V4* point, V4* velocity, V4* lastGoal, u32 position, u32 subject, f32 dt);
