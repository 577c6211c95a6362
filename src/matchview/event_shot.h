// The event shot camera: short presentation shots tied to a match event and
// an actor. It picks one of ten shot kinds, varying the choice from event to
// event, and eases the camera from a start framing to an end framing.
#pragma once

#include "console/types.h"

inline constexpr int kEvcShotKinds = 10;

struct EventShotKind {
    f32 start[4];
    f32 end[4];
    f32 fov[2];
};
extern const EventShotKind kEventShotTable[kEvcShotKinds];

struct EventShotState {
    u16 counter;          // 0-9999
    u8 seeded;
    u8 side;              // 1 when the attacking side attacks towards +x
    u16 snapshot;
    u8 generalIndex;      // 0-5
    u8 kind4Index;        // 0-3
    u8 shot;
    u8 frameState;        // 0 first frame, 1 running, 2 released
    u8 targetMode;        // 0, 1, 2
    u8 actor;
    u8 flipZ;
    f32 eye[3];
    f32 target[3];
    f32 progress, progressEnd;
    f32 fov;
    u16 watchValue;
    u8 watchActor;
};

const EventShotState* evcState();
void evcReset();
void evcNextVariation();   // the variation part of the reset, without the camera
void evcShotSelect(int eventKind, int actor);
void evcFrame();
void evcSetWatch(int value, int actor);
void evcForgetForTest();   // the run's seed is taken again

// The engine's goal: the shot the director chooses for it (a general event of
// the scorer), logged; the goal scene keeps the camera.
int evcChooseGoalShot(int actor);
