// The ball's motion step: flight under gravity, spin lift, curve, knuckle
// swerve, wind and drag; bounces; rolling; the ball held at a body.
#pragma once

#include "match/match_actors.h"

// One step of the live ball (simulate 0) or of a prediction copy (1), which
// then changes nothing but m. dt is the time factor; 0 is taken as 1.
void balMotionStep(int simulate, BallMotion& m, f32 dt);
// Turns the drawn ball about the axis of tilt and heading by rate / 10240 rad.
void balSpinDrawable(BallState* ball, f32 tilt, f32 heading, f32 rate);
