// Match commentary: the phrase data and the start step of the boot finish.
#pragma once

#include "console/types.h"

int cmtReleasePhraseData();   // 1
void cmtMatchStartStep();     // the commentary start step of the boot finish
// The default name-call number of a language: word 2 + index of its six-word
// row of the number-base table, or of a registered table (0xffff: no row).
u16 cmtDefaultNameCall(u32 language, u32 index);
void cmtSetDefaultNameCallTable(const u16* words, u32 rows);   // null: the number-base table
// Start and end of the commentary with the match sound.
#include "commentary/lifecycle.h"
