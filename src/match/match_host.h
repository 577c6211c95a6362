// Match host: the frame and its one or two logic steps, the phases of the
// match flow (reset, kick-off set-up, period start with the change of ends,
// restart, play), the period clock with added time, and the host's bytes.
#pragma once

#include "console/types.h"

void mchSetDrawAfterUpdate(u8 value);
u8 mchGetDrawAfterUpdate();
int mchIsDrawAfterUpdate();
void mchFrame();              // one display frame of the match
int mchFrameStep();   // the commentary hook's answer
void mchStep();
void mchPeriodClockStep();
u32 mchFrameCount();          // frames since the program started
s8 mchGetPauseState();
void mchSetPauseState(s8 v);
s8 mchIsPauseEnabled();
void mchSetPauseEnabled(s8 v);
u8 mchGetDoubleStep();
void mchSetDoubleStep(u8 value);
void mchSetPeriod(u8 period);
void mchSetStaminaReset(s32 value);
u8 mchGetStartPeriod();
void mchSetStartPeriod(u8 p);
void mchSetKickoffDone();
u8 mchGetKickoffDone();
u32 mchGetStepCount();
void mchSetStepCount(u32 v);
// The match's flag-pointer table: three flag bytes (null: none) the entrance
// raises as it hands over to the match.
inline constexpr int kMchFlagPointers = 3;
u8** mchFlagPointerTable();
void mchSetEntranceWord(s32 value);
s32 mchGetEntranceWord();
s32 mchGetResetWord();
void mchSetResetWord(s32 v);
void mchSetJointPosX(f32 v);
void mchSetJointPosY(f32 v);
void mchSetJointPosZ(f32 v);
f32 mchGetJointPosX();
f32 mchGetJointPosY();
f32 mchGetJointPosZ();
u8 mchGetPhaseStep();
void mchSetPhaseStep(u8 v);
u8 mchGetPhaseStepB();
void mchSetPhaseStepB(u8 v);
u8 mchGetFormationChanged();
void mchSetFormationChanged(u8 v);
void mchKickoffStamina();
// The line-up data the kick-off set-up read out of a side.
const u8* mchKickoffLineup(int side);
void mchNop();
// The character-model-built hook does nothing during a match.
void mchInstallModelHook();
void mchModelHookNop(u32 index);
void mchSetupNop();
// The online match frame: link is the network library's record with three frame callbacks.
int mchNetStep(u32 link);
// Texture 140 of the texture manager (null when not loaded).
struct TexImage;
TexImage* mchFindTexture140();
void mchClearActorWords();
