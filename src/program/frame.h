// One displayed frame: begin step, game-flow step, task pass, end step.
#pragma once

#include "console/types.h"

void sysFrame();
void sysFrameBegin();
void sysFrameEnd();

// 0..79, advanced at the very end of every frame.
u32 sysFrameCounter();
void sysFrameCounterSet(u32 value);  // tests

// The game-flow step the frame runs (flowFrame); tests put a probe in its place.
using SysFlowStep = void (*)();
void sysSetFlowStep(SysFlowStep fn);  // null: flowFrame
