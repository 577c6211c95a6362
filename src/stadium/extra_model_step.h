// One logic step of an extra presentation model (models 23-27): its motion
// on the skeleton, the motion's root movement, and the turns some motions of
// the presentation files make in given frame windows.
#pragma once

#include "console/types.h"
#include "matchview/extra_slots.h"

// The slot record is the match camera's (matchview/extra_slots.h).
void rtbExtraModelStepSlot(ExtraModelSlot* slot);
void rtbExtraModelStartMotion(ExtraModelSlot* slot, u32 motion, s32 startFrame);
void rtbExtraModelSetMirror(ExtraModelSlot* slot, int mirror);

// The root-movement divisor K = 256 x fps / 60 the match frame-rate set-up
// stores (mchSetFrameRate).
f32 rtbRootDivisor();
