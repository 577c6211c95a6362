// The league programme's restart word: set when a training level started from
// the career league hands back to it.
#pragma once

#include "console/types.h"

void lpoSetRestartWord(u32 value);
u32 lpoRestartWord();
