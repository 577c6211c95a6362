#include "match/match_host.h"
#include "runtime/game_work.h"

#include "runtime/sys_utils.h"

namespace { u8 gDrawAfterUpdate = 0; }
void mchSetDrawAfterUpdate(u8 value) { gDrawAfterUpdate = value; }
u8 mchGetDrawAfterUpdate() { return gDrawAfterUpdate; }
int mchIsDrawAfterUpdate() { return sysGetNetFrameMode() == 1 ? 1 : gDrawAfterUpdate; }

namespace { u32 gMatchFrames = 0; u8 gDoubleStep = 0; }
void mchFrame() { gMatchFrames++; }
u32 mchFrameCount() { return gMatchFrames; }
s8 mchGetPauseState() { return gwbGet()->run.pauseState; }
u8 mchGetDoubleStep() { return gDoubleStep; }
void mchSetDoubleStep(u8 value) { gDoubleStep = value; }
void mchSetHostSetting(int) {}
void mchInstallActorCallback() {}
void mchClearActorWords() {}
