// The follow camera: one work record that films players, the ball and scene
// objects from fixed positions, keyed paths and camera animations, and frames
// them like an operator (subject framing, framing motion, shake, lens and the
// shot director's rules).
#pragma once

#include "console/types.h"
#include "gfx3d/animation.h"

// Work flags.
inline constexpr u32 kFwDolly = 0x1;
inline constexpr u32 kFwDepthOfField = 0x2;
inline constexpr u32 kFwHoldFocus = 0x4;
inline constexpr u32 kFwNoNearPush = 0x8;
inline constexpr u32 kFwOverlayAnim = 0x100;
inline constexpr u32 kFwFocalRequest = 0x200;
inline constexpr u32 kFwFixedShot = 0x400;
inline constexpr u32 kFwShotRunning = 0x800;
inline constexpr u32 kFwCloseView = 0x1000;
// The names the scene-part switching reads them by.
inline constexpr u32 kFollowFixedInUse = kFwFixedShot;
inline constexpr u32 kFollowCornerRule = kFwShotRunning;
inline constexpr u32 kFollowExtraClip = kFwCloseView;

inline constexpr u8 kFixedCount = 43;
inline constexpr u8 kFollowNoFixed = 43;
inline constexpr u8 kSubjectCount = 29;   // 0-22 actors, 23-26 extra objects, 27 ball, 28 fixed point
inline constexpr u8 kSubjectBall = 27;
inline constexpr u8 kSubjectPoint = 28;
inline constexpr u8 kSubjectNone = 29;

struct V4 {
    f32 x, y, z, w;
};
inline V4 v4(f32 x, f32 y, f32 z, f32 w = 0.0f) { return {x, y, z, w}; }

struct ViewBasis {
    V4 forward, side, up, origin;   // origin.w: the aim distance
};

struct SubjectVolume {
    V4 bottom;   // w radius
    V4 top;
    f32 margin;
};

struct CameraShot {
    u16 index;
    u8 kind;
    u8 state;       // 0 off, 1 held at the end, 2 playing
    u8 endAction;   // 1 hold, 2 loop, 3 next entry
    u8 optionBits;  // 1 mirror z, 2 mirror x, 4 backwards
    V4 target[4];
    V4 eye[4];
    f32 focal[4];
    f32 param[4];
    f32 focus[4];
    f32 aperture;
    f32 roll;
    KeyframePlayer animPlayer;
    f32 rate;
    f32 time;
    f32 length;
    const void* entryData[5];
    f32 entryEnd[5];
    u8 entryCount;
    u8 currentEntry;
};

struct WindowFilter {
    f32 output, windowSum, windowStartSum;
    u16 count, lastCount, flags;
    f32 max, min, prevMax, prevMin, smoothed;
    u32 reserved;
};

struct OscCentreFilter {
    f32 output;
    u16 count, flags;
    f32 halfSum, swingSum, prevSwingSum, halfCount, swingCount, prevSwingCount;
    f32 max, min, lastDelta, lastSmoothed;
    u16 sinceChange;
    f32 lastResult;
};

struct FramingMotion {
    f32 urgency[4];
    f32 desired[4];         // x, y, depth, distance
    f32 motion[4];          // x, y, distance change, zoom change
    f32 velocity[4];        // x, y, depth, zoom
    f32 step[4];
    f32 lastHalfWidth;
    f32 zoomInRatio;
    WindowFilter window[4];
    OscCentreFilter osc[3];
};

struct FramingChannels {
    u8 panState, zoomState, panRequests, zoomRequests;
    f32 response[4];
    f32 gain[4];            // x, y, depth; [3] the zoom dead band
    f32 moveTime[4];
    f32 remaining[4];
    u16 plan[4];
};

struct CameraShake {
    u32 state;
    f32 amplitude, rate;
    u8 rollFactor;
    V4 control, end;
    f32 u, du;
    f32 bx[4], by[4];
};

struct MatchCameraWork {
    u32 flags;
    void (*hook)();
    u8 framed[2], relative[2];
    u8 framedCount, relativeCount;
    u16 subjectFlags;
    u32 lookMask;
    f32 groupRadius, densityLimit;
    f32 followStrength;
    f32 leadFacing, leadVelocity, leadVertical;
    f32 leadX, leadY;
    u8 shotOptions;
    u32 framedMask;
    V4 regionLower, regionUpper;
    f32 regionMargin;
    V4 point;
    u16 pointAngle;
    f32 volumeScale;
    SubjectVolume primaryVolume;
    f32 reqHalfWidth, reqHalfHeight;
    u8 centreOrder[kSubjectCount], depthOrder[kSubjectCount];
    f32 viewPos[kSubjectCount][3];
    f32 viewExt[kSubjectCount][2];
    u16 sideClass;
    u16 offsetMode;
    V4 viewOffset;
    f32 followTime;
    CameraShot shot;
    FramingMotion motion;
    FramingChannels channels;
    CameraShake shake;
    f32 framingRequest, minFocal, measured, focusDepth, aperture, groundDepth;
    ViewBasis basis;
    ViewBasis prevBasis;
    V4 prevDesiredAim;
    f32 prevDesiredFocal;
    V4 newAim;
    f32 controlledFocal;
    V4 eyeCopy;
    f32 margins[4];
    V4 target, eye;
    f32 roll;
    f32 focal;
    KeyframePlayer overlayPlayer;
    f32 overlayTime;
    const u32* lib[2];      // entry words (console addresses) of the two animation libraries
    u32 libCount[2];
    // this frame's subject depth and raw aim depth, between the steps
    f32 subjectDepth;
    f32 rawAimDepth;
};

MatchCameraWork* mcmWork();

// ---- work record and frame driver
void mcmResetWork();
void mcmLoadPresets();
void mcmCutReset();
int mcmFollowUpdate();       // 1 on the frame the shot reaches its end
void mcmLensShakeFraming();
void mcmSetKeepPoses(u32 word);
void mcmSetFreeze(u32 word);
u32 mcmKeepPoses();
int mcmFollowOverridesScene();
void mcmSetHook(void (*fn)());
u32 mcmGetFlags();
void mcmSetFlagsLow(u32 bits);
void mcmClearFlagsLow(u32 bits);
void mcmClearFlags(u32 mask);
void mcmGetEyeBasis(f32 out[3]);
// Ends the actors' blends, marks their characters and frees the camera buffers.
void mcmSparePoses();

// Subjects by id.
void mcmSubjectPos(V4* out, u32 subject);
u16 mcmSubjectAngle(u32 subject);
void mcmSubjectVelocity(V4* out, u32 subject);
f32 mcmSubjectSpeed(u32 subject);
inline u32 mcmSubjectBit(u32 id) { return id < 32 ? 1u << id : 0u; }

// View basis.
void mcmViewBasis(ViewBasis* b, const V4& target, const V4& eye);
void mcmViewBasisFromUp(ViewBasis* b, const V4& up, const V4& origin);
void mcmWorldToView(const ViewBasis& b, V4* out, const V4& p);
void mcmViewToWorld(const ViewBasis& b, V4* out, const V4& v);

// ---- spline paths
void mcmSplineSegment(f32 out[4], int kind, f32 p0, f32 p1, f32 p2, f32 p3);
void mcmPathEval3(const V4* points, u32 count, f32 out[3], f32 t);
void mcmPathEval2(const f32 (*points)[2], u32 count, f32 out[2], f32 t);
f32 mcmSplineArcLength(const f32 cubic[8], f32 n);

// ---- shots
inline constexpr u32 kShotKeySize = 20;
struct FixedCameraEntry;
using FixedCameraCallback = void (*)(V4* pos, V4* scratch1, V4* scratch2, u32 position, u32 subject, f32 seconds);
struct FixedCameraEntry {
    f32 x, y, z;
    u32 classBits;
    FixedCameraCallback callback;
};
void mcmStartShot(u8 options, u8 kind, const void* data, u8 optionBits, u32 length);
int mcmStartShotSequence(u8 options, u8 sequence);   // 0 when the sequence is refused
void mcmStartFixedShot(u8 position);
int mcmShotClock();
void mcmShotStep(CameraShot* shot);
void mcmSetOverlayAnimOn(int on);
void mcmStartOverlayAnim(u8 entry);
u8 mcmGetSequenceIndex();
u8 mcmGetFixedIndex();
u8 mcmGetShotFlags();
void mcmSetShotFlags(u8 bits);
void mcmSetShotRate(f32 r);
f32 mcmGetShotTime();
f32 mcmGetShotLength();
void mcmSeekShot(f32 fraction);
void mcmSetShotEndAction(u8 action);
int mcmFixedCameraPos(V4* out, u32 position, u32 subject);   // 0 for a position past the table
const FixedCameraEntry* mcmFixedCameraEntry(u32 position);   // null past the table
// Position callbacks (positions 39 and 40 take the rail camera's).
void mcmSetFixedCallback(u32 position, FixedCameraCallback fn);

// Animation libraries: `entries` words (console addresses) handed over by the
// stadium's object table; they may be filled after the hand-over, so every
// use checks them.
void mcmSetAnimLib(u32 lib, const u32* entries, u32 count);
inline void mcmSetPathEntries(u32 mode, const u32* entries, u32 count) { mcmSetAnimLib(mode, entries, count); }
const u8* mcmAnimLibEntry(u32 lib, u32 entry);   // null when unset, out of range or not inside its block
// Checks and relocates a library block of `size` bytes in place (the object
// table layout: relocatable block, entry 0's second word relative to entry 0)
// and copies up to `max` entry words; the entry count, or -1 when refused.
s32 mcmAnimLibParse(u8* block, u32 size, u32* entries, u32 max);

// ---- subject framing
void mcmSetSubject(u32 id);
void mcmSetRelSubject(u32 id);
u8 mcmGetSubject();
void mcmSetSubjectFlags(u16 bits);
void mcmSetGroup(f32 radius, f32 limit, u32 kinds);
f32 mcmGetGroupRadius();
f32 mcmGetGroupLimit();
void mcmSetFollowStrength(f32 v);
f32 mcmGetFollowStrength();
void mcmSetLeadFacing(f32 v);
void mcmSetLeadVelocity(f32 v);
void mcmSetLeadVertical(f32 v);
void mcmSetShotOptions(u8 options);
u8 mcmGetShotOptions();
void mcmApplySubjectOptions(u8 options);
void mcmSetPoint(f32 x, f32 y, f32 z);
void mcmSetPointScaled(f32 x, f32 y, f32 z);
void mcmSetPointAngle(f32 radians);
void mcmSetRegion(f32 x, f32 y, f32 z);
void mcmSubjectStep();
f32 mcmWantedFraming();
f32 mcmGroupDensity(u32 kinds, u32 count, f32 factor, f32 limit);
void mcmUpdateLookAround();
int mcmSubjectValid(u32 id);
void mcmSubjectVolumeOf(u32 id, SubjectVolume* v, int full);
void mcmAimFromSubjects(V4* aim, f32* margins);
u32 mcmCandidateMask(u32 kinds, u32 primary);

// ---- framing motion
void mcmSetFramingTime(f32 t);
f32 mcmGetFramingTime();
void mcmSetPanTime(f32 t);
void mcmSetZoomTime(f32 t);
void mcmFramingMotionStep();
void mcmFramingReset();

// ---- lens
void mcmSetFraming(f32 v);
f32 mcmGetFraming();
f32 mcmGetFramingRequest();
void mcmFocalFromDepth(f32 depth);
void mcmLensStep();
f32 mcmGroundDepthAtBottom(f32* k);
void mcmDepthOfField(f32 focusDepth, f32 focal, f32 aperture);
u8 mcmCornerMask();
f32 mcmNearOf(f32 focal);
f32 mcmNearMargin(f32 framing);

// ---- shake
void mcmSetShake(f32 amplitude, f32 rate, u8 rollFactor);
void mcmSetViewOffset(f32 x, f32 y, f32 z);
void mcmShakeStep();

// ---- planner and filters
void mcmPlanSolve(f32* p, f32* q, f32* t, f32 a, f32 b, f32 c);
void mcmPlanStep(f32* step, f32* v, f32* t, f32 a, f32 b, f32 c, f32 dt);
void mcmWindowFilter(f32* value, WindowFilter* s, f32 seconds);
f32 mcmOscCentreFilter(f32* value, OscCentreFilter* s, f32 seconds, f32 amplitude);

// ---- pitch-aware aim
void mcmPitchAimAdjust(V4* aim, f32 framing);
void mcmPitchAimCounters(u8 out[3]);

// ---- shot director
inline constexpr u32 kDirGroups = 18, kDirConditions = 20, kDirActions = 20;
struct DirectorRuleTable {
    u8 groups[kDirGroups][4];   // first condition, count, first action, count
    u32 lastGroup;
    u32 conditions[kDirConditions];
    u8 ops[kDirActions];
    f32 args[kDirActions];
};
static_assert(sizeof(DirectorRuleTable) == 256);
void mcmDirStart(u8 a, u8 b);
void mcmDirLoadRules(const DirectorRuleTable* t);
void mcmDirRulesClear(DirectorRuleTable* t);
int mcmDirRulesAddCondition(DirectorRuleTable* t, u32 word);   // 0 when the table is full
int mcmDirRulesAddAction(DirectorRuleTable* t, u8 op, f32 arg);
void mcmDirStep();
int mcmDirCondition(u32 word);
void mcmDirAction(u8 op, f32 arg);
void mcmDirMeasure();
void mcmDirZoomStep();
void mcmDirZoomFollow();
void mcmDirZoomTo(f32 framing, f32 seconds);
struct ShotDirectorView {
    u32 bitsNow, bitsLast, zoomState;
    f32 distance, density, rampStep, rampTarget;
    u16 facingAngle;
};
ShotDirectorView mcmDirView();
// Observes every action the director runs (the log names them).
void mcmDirSetActionObserver(void (*fn)(u8 op, f32 arg));

// ---- what the match camera's modes read
inline u32 mcmFollowFlags() { return mcmGetFlags(); }
inline void mcmFollowClearFlags(u32 bits) { mcmClearFlags(bits); }
inline u8 mcmFollowFixedIndex() { return mcmGetFixedIndex(); }
inline u8 mcmFollowSideMask() { return mcmCornerMask(); }
inline int mcmFollowEventFlag() { return mcmFollowOverridesScene(); }
void mcmFixedPosition(u32 index, f32 out[3]);
