// Match runtime services: the elapsed-time clock, frame pacing, match words and frame hooks.
#pragma once

#include "console/types.h"

void mchUpdateElapsedTime();
void mchMeasureFrameLag();
void mchSetMatchWords(u32 first, u32 second);
using MchFrameHook = void (*)();
// The match-frame hook table (null when none is installed).
MchFrameHook* mchGetFrameHooks();
void mchSetFrameHooks(MchFrameHook* table);
