// The character models' hooks and joint queries the match reads.
#pragma once

#include "console/types.h"

// Called with the character index after a character's model was built.
using ChrModelBuiltHook = void (*)(u32 index);
void chrSetModelBuiltHook(ChrModelBuiltHook fn);
ChrModelBuiltHook chrModelBuiltHook();
// The 4 x 4 matrix (row-major, 16 floats) of a joint of the actor's model;
// 0 when the model or the joint is not there.
int pmdGetJointMatrix(u32 actor, u32 joint, f32 out[16]);
