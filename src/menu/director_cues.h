// The sound director's cue plays for the match modes.
#pragma once

#include "console/types.h"

int sdirCuePlay(int n);   // 1 when the cue went to SD_call
int sdirCueStop(int n);
inline int mnSePlay(int n) { return sdirCuePlay(n); }
inline int mnSeStop(int n) { return sdirCueStop(n); }
// 1 in sub-mode 6 of game mode 5 while the match engine's check answers 0
// (the chants are then skipped).
int mnSubMode6Done();
inline int mnSeSkipChant() { return mnSubMode6Done(); }
void sdirSetEffectSwitch(int on);
// Tests: every cue played (play 1) or stopped (play 0).
void sdirSetCueTrace(void (*fn)(int play, int cue));
