// The voice phrase queue: lists of speech phrases played one after another on
// stream channel 0, each after its own silent gap.
#pragma once

#include "console/types.h"

int vcqCommand(int track, int command, int value, int lead, int volume, int gap, int spare);
int vcqGetQueuedCount(int track);
int vcqGetGap(int player);
int vcqGetGapCounter(int player);
int vcqGetElapsed(int player);
int vcqGetLength(int player);
u32 vcqGetClock();
void vcqTick();
// The vblank form of the tick.
void vcqTickVbl(u32 userData);
// Set once the vblank tick is registered: the frame-end tick then adds nothing.
void vcqSetVblDriven(int on);
void vcqSetPause(int on);
void vcqInit();
void vcqUpdate();
// Player state for the tests (-1 for a player outside 0-3).
int vcqPlayerState(int player);
