/*
 * Stores match-sound callbacks and calls them by number, skipping empty entries. The hook set and
 * event table are copied, so callers may build them on the stack. mhkClear empties the hooks
 * alone; events and side callbacks stay until overwritten.
 */
#include "sound/match_hooks.h"

namespace {
u8 gInstalled = 0;
HookSet gHooks{};
EventTable gEvents{};
MatchSoundFn gSide[2 * kMatchSideKinds]{};

bool sideIndex(int side, int kind, int* i) {
    // Each kind takes two slots: side 1 with kind 2 gives 1 + 2 * 2 = 5, the last of six.
    if (side < 0 || side > 1 || kind < 0 || kind >= kMatchSideKinds) return false;
    *i = side + 2 * kind;
    return true;
}
}  // namespace

void mhkInstall(const HookSet* set) {
    // A null set keeps the current hooks but still marks the registry installed.
    if (set) gHooks = *set;
    gInstalled = 1;
}

void mhkClear() {
    gInstalled = 0;
    gHooks = HookSet{};
}

int mhkInstalled() { return gInstalled; }

// Indices outside the tables do nothing.
void mhkCall(int index, int a, int b) {
    if (index >= 0 && index < kMatchHooks && gHooks.hooks[index]) gHooks.hooks[index](a, b);
}

void mhkSetEvents(const EventTable* table) {
    if (table) gEvents = *table;
}

void mhkCallEvent(int index, int a, int b) {
    if (index >= 0 && index < kMatchEvents && gEvents.events[index]) gEvents.events[index](a, b);
}

void mhkSetSide(int side, int kind, MatchSoundFn fn) {
    int i;
    if (sideIndex(side, kind, &i)) gSide[i] = fn;
}

MatchSoundFn mhkSide(int side, int kind) {
    int i;
    return sideIndex(side, kind, &i) ? gSide[i] : nullptr;
}

void mhkCallSide(int side, int kind, int a, int b) {
    if (MatchSoundFn f = mhkSide(side, kind)) f(a, b);
}
