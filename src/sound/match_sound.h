// Match sound banks: the voice bank, the per-frame bank loading step, match start and end.
#pragma once

#include "console/types.h"

inline constexpr u32 kVoiceBankFile = 74387;

// Loads the voice bank file; its arrival asks for special id 100 (the system banks).
int msndLoadVoiceBank();
s32 msndFreeVoiceBank();
u32 msndVoiceBankBlock();
// Marks the voice bank loader (armed by SD_armVoiceBankLoad) as the step to poll.
void msndArmVoiceBankLoad();
int msndLoadStep();            // non-zero while banks are loading
void msndRequestSpecial101();
void msndStartupA();           // the two sound start-up steps of the boot load
void msndStartupB(int value);
void msndStart();              // sound start after the boot banks
void msndBootStart();          // the match-sound start step of the boot finish
void msndMatchStart();
void msndMatchStartFull();
void msndMarkMatchSound();
u8 msndMatchSoundFlag();
void msndVoiceBankLoaded(u32 block);

// Channel-1 wrappers for the modes.
int msndFadeBgm();
int msndBgmBusy();
int msndBgmIdle();
int msndChannelBusy(int ch);
int msndStopChannel(int ch, int ms);
int msndStopBgmSlow();
int msndPlayBgm(u32 file);
int msndPlayOn(u32 file, int ch, int type, int fadeMs);

// The crowd direction's latch and scene code.
int mnSeEnableOnce(int v);
void mnSeCodeSet(int code);

// The stadium scene for a match.
void msndSceneSetUp();
void msndSceneStandard();
void msndSceneMode10();
void msndSceneVariantOnly();
int msndScenePreset();
void msndSetPresetOverride(int preset);
// Tests: every stream play (ms -1) and stop (file 0) of the channel wrappers.
void msndSetStreamTrace(void (*fn)(u32 file, int ch, int ms));
void msndTraceGoalVoiceLanguage();
void msndMatchEnd();
u32 msndMatchEndCount();
