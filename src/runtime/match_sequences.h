// Match set-up, loading and unloading sequences. Not built yet: each sequence
// finishes at once, and the set-up clears the match-over byte.
#pragma once

#include "console/types.h"

int mldFull();        // 0 while waiting, 1 done
int mldShort();
int mldMatchSetup();  // 1
int mldUnload();
