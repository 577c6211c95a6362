// What the follow camera asks of the player models: refresh marks, the restart
// of their part dynamics, joint positions and whether a character is shown.
#pragma once

#include "console/types.h"

void chrMarkDirty(u32 character);
void pmdResetDynamics();
// The world position of joint `joint` of actor `actor`'s model; 0 when the
// model has no such joint (the camera then uses its cheap volume).
int pmdGetJointPos(u32 actor, u32 joint, f32 out[3]);
// 1 while the actor's character model is built and shown.
int pmdActorShown(u32 actor);
u32 pmdDynamicsResets();
// The character's height byte (183 when unknown).
u8 pmdActorHeight(u32 actor);
