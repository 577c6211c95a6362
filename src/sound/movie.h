// The movie player: one movie of our container played from start to end, or
// until a button on pad 0 is pressed. movPlay blocks: the decode loop runs on
// the caller, and three threads read the file, show pictures in step with the
// sound, and play the sound on wave channel 0.
#pragma once

#include "console/types.h"
#include "runtime/heap.h"

// 1 when a button ended the movie; 0 when it played to the end or could not be
// opened. `volume` 1.0 plays the sound at 22528 of 32768.
int movPlay(const char* path, HeapId heap, float volume);
// Stops a playing movie from another context (the exit callback).
void movAbort();
u32 movAbortCount();

// What the player asks of the program: whether the console is suspended.
void movSetSuspendQuery(int (*isSuspended)());
// Tells the program when a movie plays (1 from the open, 0 after the teardown).
void movSetActiveHook(void (*setActive)(int));
// Called on the caller's thread once for every vertical blank that passes while
// a movie plays: the program's frames go on counting through the movie. A
// nonzero answer stops the movie (movPlay answers 0).
void movSetFrameHook(int (*frame)());
// Vertical blanks the last movPlay counted through the frame hook.
u32 movFramesPlayed();

// Internal steps, open for tests.
int movSelectDevice(const char* path);  // the device kind after the path: 0 host0:, 1 ms0:, 2 disc0:
int movSyncDecision();                  // 0 show, 1 drop (late), 2 wait (early)
