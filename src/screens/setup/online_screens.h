// The online set-up screens of the set-up scene: their load step, the set-up
// screen, the side select and the formation screen, each keeping its step in
// the scene table, and the unload half that runs as a job while they stand.
// Each step answers 0 while running and 1 when done.
#pragma once

#include "console/types.h"

int mstOnlineSetUpLoadStep();    // scene-table slot 39
int mstOnlineSetUpStep();        // slot 38
int mstOnlineSideStep();         // slot 40
int mstOnlineFormationStep();    // slot 41
void mstOnlineSetUpUnload();     // the files the screens loaded
u32 mstOnlineSetUpJob();         // the unload job while it is registered, else 0
