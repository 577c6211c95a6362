// Match set-up, loading and unloading sequences. The stadium's steps, the
// characters' steps, the actors' model kinds and the statistics recording
// come through hooks the program installs; the full load runs the stadium's
// loading, the players' steps and the four character resource loads. The rest
// is not built yet: those parts finish at once, the set-up runs the actor
// set-up step, starts the recording and clears the match-over byte, and the unloading's first step,
// the match end, stops it.
#pragma once

#include "console/types.h"

int mldFull();        // 0 while waiting, 1 done
int mldShort();
// The players step: the characters' light set, the actors' model kinds (the
// match's hook) and the characters' cache acquisitions.
int mldPlayers();     // 1
void mldSetModelKindsHook(void (*modelKinds)());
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
    void (*acquireAll)();   // after the model kinds: the characters' caches
    void (*buildAll)();     // once the loads are done: the characters' models
};
void mldSetCharHooks(const MldCharHooks& hooks);
// The character resources of the mask's slots 0-3 (level 2): 0 while loading.
int mldCharResources(u32 mask);

// The stadium scene's loading sequence (0 while waiting, 1 done) and its stop.
using MldStepFn = int (*)();
using MldStopFn = void (*)();
void mldSetStadiumHooks(MldStepFn load, MldStopFn stop);

// The match's actor set-up step of the set-up, before the recording starts.
void mldSetActorSetupHook(void (*actorSetup)());
int mldMatchSetup();  // 1
int mldMatchEnd();    // 1
int mldUnload();

// The pause and result screens' end at the unloading (the engine loads and
// arms them once play runs, so the load before kick-off keeps its length).
struct MldScreenHooks {
    void (*end)();
};
void mldSetScreenHooks(const MldScreenHooks& hooks);
