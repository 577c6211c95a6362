// Match set-up, loading and unloading sequences. The stadium's steps, the
// actors' model kinds and the statistics recording come through hooks the
// program installs; the rest is not built yet: those parts finish at once,
// the set-up starts the recording and clears the match-over byte, and the
// unloading's first step, the match end, stops it.
#pragma once

#include "console/types.h"

int mldFull();        // 0 while waiting, 1 done
int mldShort();
// The players step: of its work only the actors' model kinds are built, set
// through the match's hook.
int mldPlayers();     // 1
void mldSetModelKindsHook(void (*modelKinds)());
// The statistics recording the set-up starts and the match end stops.
struct MldStatsHooks {
    void (*startEventLog)(s32 flags);
    void (*stopEventLog)();
};
void mldSetStatsHooks(const MldStatsHooks& hooks);

// The stadium scene's loading sequence (0 while waiting, 1 done) and its stop.
using MldStepFn = int (*)();
using MldStopFn = void (*)();
void mldSetStadiumHooks(MldStepFn load, MldStopFn stop);

int mldMatchSetup();  // 1
int mldMatchEnd();    // 1
int mldUnload();
