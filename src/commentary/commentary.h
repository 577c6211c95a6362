// Match commentary: phrase data and the start step.
#pragma once

#include "console/types.h"

int cmtReleasePhraseData();   // 1
void cmtMatchStartStep();     // the commentary start step of the boot finish
