// The match preparation's stadium loading sequence. Least forms until the
// set-up road lands: the match's own loading brings the stadium, so the
// sequence is done at once.
#pragma once

#include "console/types.h"

void mstStadiumLoadReset();
int mstStadiumLoadStep(s32 kind);   // 1 when done
