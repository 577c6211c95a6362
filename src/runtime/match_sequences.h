// Match set-up, loading and unloading sequences. The stadium's steps come
// through hooks its module registers at start-up; the rest is not built yet:
// those parts finish at once, and the set-up clears the match-over byte.
#pragma once

#include "console/types.h"

int mldFull();        // 0 while waiting, 1 done
int mldShort();
int mldMatchSetup();  // 1
int mldUnload();

// The stadium scene's loading sequence (0 while waiting, 1 done) and its stop.
using MldStepFn = int (*)();
using MldStopFn = void (*)();
void mldSetStadiumHooks(MldStepFn load, MldStopFn stop);
