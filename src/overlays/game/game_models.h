// What the match engine offers the player models: the phase start hooks, the
// pose of a model while the engine overrides the poses, and the look limits.
#pragma once

#include "console/types.h"

struct ModelInstance;

void gmoPhaseStartHook(s32 argument);
void gmoPhaseWaitHook(s32 on);
// Poses the actor's model from its motion controller's current motion.
void gmoPoseOverrideActor(u32 actor, ModelInstance* instance);
// Writes the engine's pitch and yaw limits into the player models' look tuning.
void gmoSetLookTuning();
