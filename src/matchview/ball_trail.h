// Ball trail: a rainbow ribbon drawn behind the ball from its last positions,
// a camera-facing strip that narrows and fades towards its tail.
#pragma once

#include "console/types.h"
#include "runtime/model_draw.h"

#include <cstddef>

inline constexpr u32 kTrailPoints = 20;

struct BallTrail {
    u32 count;         // valid history points
    u32 recording;
    u8 colourPhase;    // 0-199
    u8 head;           // 0-19
    u8 spacing;        // frames between recorded points, at most 10
    u8 spacingCounter;
    f32 points[kTrailPoints][4];       // match units, newest at the head
    MeshVertex vertices[2 * kTrailPoints];
    MeshBlock mesh;
};
static_assert(offsetof(BallTrail, points) == 12);

void trlEnable(u32 mask);
void trlDisable();
void trlReset();
void trlStart();
void trlClear();
void trlSetSpacing(u32 n);
void trlUpdateTask();   // task, priority 15
void trlDrawTask();     // task, priority 20
void trlUpdate();
void trlDraw();
void trlColourAt(int withAlpha, u8* outRgba, f32 t);
const BallTrail* trlRecord();   // null while off
