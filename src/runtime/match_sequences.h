// Match set-up, loading and unloading sequences. Not built yet: the full load
// runs the characters' steps, starts the four character resource loads and
// waits for the loader;
// the other sequences finish at once. The set-up starts the statistics
// recording and clears the match-over byte, and the unloading's first step,
// the match end, stops it.
#pragma once

#include "console/types.h"

int mldFull();        // 0 while waiting, 1 done
int mldShort();
// The statistics recording the set-up starts and the match end stops.
struct MldStatsHooks {
    void (*startEventLog)(s32 flags);
    void (*stopEventLog)();
};
void mldSetStatsHooks(const MldStatsHooks& hooks);
// The characters' steps of the full load and its character resource loads.
struct MldCharHooks {
    void (*players)();
    void (*loadResource)(int slot);
};
void mldSetCharHooks(const MldCharHooks& hooks);
// The character resources of the mask's slots 0-3 (level 2): 0 while loading.
int mldCharResources(u32 mask);

int mldMatchSetup();  // 1
int mldMatchEnd();    // 1
int mldUnload();
