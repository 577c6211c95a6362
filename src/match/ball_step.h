// The live ball's frame step, launches, hand-overs, the centre-spot reset and
// the stored path prediction.
#pragma once

#include "match/match_actors.h"

void balFrameStep();
void balPredictFrames(s32 n);
void balSimStep(s32 n);
s32 balPredict(f32 height, s32 mode);
void balLaunch(MatchActor* actor, u16 dir, s32 speed, s32 lift, int recordTouch);
void balLaunchWithSpin(MatchActor* actor, u16 dir, s32 signedSpeed, s32 lift);
void balGiveToActor(MatchActor* actor);
void balReportLoose();
void balReset();
void balSetLandingMarker();
void balSetSimX(f32 x);
// Places the ball at the holder's feet (the object word names the holder's
// actor) along the angle, at the distance x 256.
void balPushAlongAngle(u32 holder, int zero, u16 angle, s32 distance);
f32 balGetSimX();
void mchSetLandingX(s32 v);
void mchSetLandingZ(s32 v);
s32 mchGetLandingX();
s32 mchGetLandingZ();
