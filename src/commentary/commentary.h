// Match commentary: phrase data and the start step.
#pragma once

#include "console/types.h"

int cmtReleasePhraseData();   // 1
void cmtMatchStartStep();     // the commentary start step of the boot finish
// The default name-call number of a language: word 2 + index of its six-word
// row in the registered table (0xffff: no table, no such row).
u16 cmtDefaultNameCall(u32 language, u32 index);
void cmtSetDefaultNameCallTable(const u16* words, u32 rows);   // null: none
// Start and end of the commentary with the match sound.
void cmtStart();
void cmtShutdown();
