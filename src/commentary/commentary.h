// Match commentary: phrase data and the start step.
#pragma once

#include "console/types.h"

int cmtReleasePhraseData();   // 1
void cmtMatchStartStep();     // the commentary start step of the boot finish
// The default name-call number of a language (0xffff: no spoken name). The
// commentary keeps no name-call table yet.
u16 cmtDefaultNameCall(u32 language, u32 index);
// Start and end of the commentary with the match sound.
void cmtStart();
void cmtShutdown();
