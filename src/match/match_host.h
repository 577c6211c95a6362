// Match host: whether this frame draws after the update.
#pragma once

#include "console/types.h"
void mchSetDrawAfterUpdate(u8 value);
u8 mchGetDrawAfterUpdate();
int mchIsDrawAfterUpdate();
void mchFrame();              // one display frame of the match
u32 mchFrameCount();
s8 mchGetPauseState();
u8 mchGetDoubleStep();
void mchSetDoubleStep(u8 value);
void mchSetHostSetting(int value);
void mchInstallActorCallback();
void mchClearActorWords();
