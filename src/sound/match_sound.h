// Match sound banks: the voice bank, the per-frame bank loading step, match start and end.
#pragma once

#include "console/types.h"

void msndLoadVoiceBank();
int msndLoadStep();            // non-zero while banks are loading
void msndStartupA();           // the two sound start-up steps of the boot load
void msndStartupB(int value);
void msndStart();              // sound start after the boot banks
void msndBootStart();          // the match-sound start step of the boot finish
void msndMatchStartFull();
void msndTraceGoalVoiceLanguage();
void msndMatchEnd();
u32 msndMatchEndCount();
