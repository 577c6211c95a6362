// One logic step of an extra presentation model (models 23-27): its motion
// on the skeleton, the motion's root movement, and the turns some motions of
// the presentation files make in given frame windows.
#pragma once

#include "console/types.h"

#include <cstddef>

// The slot record the camera and cut-scene code own; the fields this step uses.
struct ExtraModelSlot {
    u32 character;   // console address of the character record; 0: empty
    u8 active;
    u8 pad5[3];
    s32 speed;       // the root movement's speed of this step
    s32 baseSpeed;
    u16 motion;
    u8 mirror;
    u8 pad19;
    u16 facing;
    u16 moveDir;
    f32 frameStep;   // frames per step
    f32 pos[3];
    f32 disp[3];
    f32 frame;
};
static_assert(offsetof(ExtraModelSlot, speed) == 8 && offsetof(ExtraModelSlot, facing) == 20);
static_assert(offsetof(ExtraModelSlot, pos) == 28 && offsetof(ExtraModelSlot, disp) == 40);
static_assert(sizeof(ExtraModelSlot) == 56);

void rtbExtraModelStepSlot(ExtraModelSlot* slot);
void rtbExtraModelStartMotion(ExtraModelSlot* slot, u32 motion, s32 startFrame);
void rtbExtraModelSetMirror(ExtraModelSlot* slot, int mirror);

// The root-movement divisor K = 256 x fps / 60 the match frame-rate set-up
// stores (0 before it: the model does not move).
void rtbSetRootDivisor(s32 k);
s32 rtbRootDivisor();
