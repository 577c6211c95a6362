// The match-sound hook registry: seven hooks installed as a set, twenty event
// callbacks and a grid of side callbacks, each called by number.
#pragma once

#include "console/types.h"

// One argument form for every entry: two integers, passed through unchanged.
using MatchSoundFn = void (*)(int, int);
inline constexpr int kMatchHooks = 7, kMatchEvents = 20, kMatchSideKinds = 3;

struct HookSet {
    MatchSoundFn hooks[kMatchHooks];
};
struct EventTable {
    MatchSoundFn events[kMatchEvents];
};

void mhkInstall(const HookSet* set);
void mhkClear();
int mhkInstalled();
void mhkCall(int index, int a = 0, int b = 0);
void mhkSetEvents(const EventTable* table);
void mhkCallEvent(int index, int a = 0, int b = 0);
void mhkSetSide(int side, int kind, MatchSoundFn fn);
MatchSoundFn mhkSide(int side, int kind);
void mhkCallSide(int side, int kind, int a = 0, int b = 0);
