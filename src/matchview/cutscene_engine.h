// The cut-scene engine as the event scene of camera mode 21 drives it.
#pragma once

#include "console/types.h"

inline constexpr u32 kEvsActors = 23;

void evsReset();
void evsSetMaxShotTime(f32 seconds);
void evsSetScriptList(const char* name);
void evsSetSide(u8 side);
void evsSetFlagWord(u32 v);
void evsLoadBaseValues(const u8* sideTable);
u8 evsBaseValue(u32 actor);
void evsSetWeight(u32 actor, s32 weight);
s32 evsWeight(u32 actor);
void evsSetExclusionMask(u32 mask);
u32 evsExclusionMask();
void evsFrame();
u32 evsShotCount();
