// The match engine's side of the event shot camera: the shot's progress
// counters, its end, the targets it aims at and the field of view it takes.
#pragma once

#include "console/types.h"

inline constexpr u32 kGmoEventShotFrames = 90;   // a shot's length in progress units

void gmoEvcProgress(u32* start, u32* end);
int gmoEvcShotEnded();                           // non-zero once the shot's time is up
void gmoEvcBallTarget(f32 out[3], f32 eyeY);
void gmoEvcActorTarget(u32 actor, f32 out[3], f32 eyeY);
void gmoEvcSetFov(f32 fov);
f32 gmoEvcFov();
u16 gmoEvcPossessionCounter();
int gmoEvcAttackDir(int which);                  // 1 when the attacking side's direction word `which` is positive
void gmoEvcShotBegin();                          // the engine starts a shot: its clock from 0
void gmoEvcTick();
