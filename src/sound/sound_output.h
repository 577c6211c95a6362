// Sound output: the two music stream players over the stream kit, and their
// per-frame server.
#pragma once

#include "console/types.h"

void soutInit();
void soutTerm();
void soutFrame();

// Player n (0 speech, 1 music). Play answers 1 while the player is locked
// (the start is retried), else 0.
int strmPlay(int player, u32 fileId, int option);
void strmStop(int player);
void strmSetPause(int player, int on);
void strmSetVolume(int player, int volume);  // 0-127
int strmGetState(int player);                // 0 idle, 3 playing, 5 ended, other: starting
// Attenuation in tenths of a decibel for a volume 0-127.
int strmAttenuation(int volume);

// Tests: a player whose state is scripted (-1 ends it); play sets it to 3 and
// stop to 0. The last volume and file given to a player.
void strmSetFake(int player, int state);
void strmSetFakeState(int player, int state);
int strmFakeVolume(int player);
u32 strmFakeFile(int player);
