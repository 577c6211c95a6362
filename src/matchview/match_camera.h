// Match camera: its settings record, the 35 camera modes with their enter,
// per-frame and leave actions, and the camera types and views they run.
#pragma once

#include "console/types.h"

using McmModeCallback = void (*)(int mode);

struct MatchCameraSettings {
    McmModeCallback modeCallback;   // null: mode requests are ignored
    f32 keptTarget[3];
    f32 keptEye[3];
    f32 smoothWeight;
    u8 mode;
    u8 enterHint;
    u8 lodFlag;
    u8 mipFlag;
    u16 timer;
    s32 holdFrames;
    u8 sceneStep;
    u8 sceneFlag;
    u8 shot;
    u8 cameraType;
    u8 zoomLevel;
    s16 flightRise;
    u16 viewAngle;
    s16 leadOffset;
    u8 subMode;
    u32 focusUser;                  // 0-7 a match user, 8 no lock
    u8 sceneDone;
};

inline constexpr u8 kCamModeCount = 35;
inline constexpr u32 kFocusNone = 8;

// Eye first, then target.
struct CameraPair {
    f32 eye[3];
    f32 target[3];
};

struct CameraTypeRecord {
    s16 leadDistance, targetHeight, endEyeOffsetX, eyeHeight, eyeOffsetZ, minTargetZ, maxTargetZ, maxTargetX;
    u16 eyeXDivisor;
};
const CameraTypeRecord* mcmTypeRecord(u32 type);   // null for types 12 and up

MatchCameraSettings* mcmSettings();

// Modes.
void mcmSetModeCallback(McmModeCallback fn);
inline void mcmSetModeChangeHandler(McmModeCallback fn) { mcmSetModeCallback(fn); }
void mcmChangeMode(int mode);
void mcmEnterMode(int mode);
void mcmLeaveMode(int mode);
void mcmRequestMode(int mode);
void mcmForceMode(int mode);
inline void mcmApplyMode(int mode) { mcmForceMode(mode); }
u8 mcmGetMode();
void mcmSetSubMode(u8 v);
u8 mcmGetSubMode();
void mcmReset();
void mcmUpdate();
void mcmUpdateInPlay();
void mcmLoadUserSettings();         // camera type, zoom and focus from the user settings
void mcmSetPresetTable();           // the follow camera's preset table
void mcmReloadModeFrame();          // flow mode 11
void mcmBallView();                 // mode 22
// The external camera of mode 27 (the extra scene models install it).
void mcmSetExternalCamera(void (*fn)());
// Called with every mode change, after the enter action (the log names them).
void mcmSetModeObserver(void (*fn)(int from, int to));

// Broadcast camera.
void mcmBroadcastCompute(CameraPair* pair);
void mcmBroadcastLive();
void mcmBroadcastKept();
void mcmBroadcastSnap();
void mcmUserFocus(u32 zoomAdd, CameraPair* pair);
void mcmFocusActor(u32 actor, CameraPair* pair, u32 zoomAdd);
int mcmSnapPending();

// Goal-facing view (type 13) and player view (type 12).
void mcmGoalViewSide(CameraPair* pair, int smoothed);
void mcmGoalViewCompute(f32 s, CameraPair* pair, int snap);
f32 mcmHeadingBetween(f32 fx, f32 fz, f32 tx, f32 tz, f32 dflt);
void mcmPlayerView(CameraPair* pair, int smoothed);
int mcmPlayerViewCheck(CameraPair* pair, int smoothed);
f32 mcmTurnToward(f32 current, f32 target, f32 maxStep);

// Fixed-position views (types 6 and 7).
void mcmFixedView(CameraPair* pair, int smoothed);
void mcmFixedViewReset(u8 index);
u8 mcmFixedViewPosition();
u8 mcmFixedViewState();
void mcmFixedViewSetState(u8 state);   // outside code may set state 4

// Close-up camera (mode 10).
void mcmCloseup();
void mcmCloseupBroadcast(int snap);
void mcmNearestJoint(u32 actor, f32 out[3], f32 x, f32 z);
void mcmEyeLimits();
void mcmLineShot();
void mcmLineShotReset();
// The line shot's step (4: the fallback view holds), kind and third player.
u8 mcmLineShotStep();
u8 mcmLineShotKind();
u8 mcmLineShotThird();

// Restart and presentation modes.
void mcmKickoffZoom();
void mcmTakerView();
void mcmRestartView(int kind);
void mcmStadiumBounds(int inner);
void mcmEventScene();
void mcmStadiumShots();

// Scene-part presets.
void mcmScenePartsFrame();
inline void mcmScenePartPresets() { mcmScenePartsFrame(); }
void mcmHideSides(u8 mask);

// Set-piece and presentation presets.
void mcmPresetStart();
void mcmPresetFollow();
void mcmPresetSideView();
void mcmPresetTableView();
void mcmPresetRandomOrbit();
void mcmPresetPan();
void mcmPresetZoomView();
void mcmPresetOrbit();
void mcmPresetRunUp(int reset, f32 sign);
void mcmPresetPostCam(int reset, f32 sx, f32 sz);
void mcmClockTask();                // task, priority 21
void mcmClockSet(f32 v);
f32 mcmClock();
void mcmActorBuffersFree();
u32* mcmActorBuffer(u32 actor);     // the per-actor camera buffer word (console address)
