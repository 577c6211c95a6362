// The match preparation's stadium loading sequence. Least forms until the
// set-up road lands: the match's own loading brings the stadium, so the
// sequence is done once the loads asked for before it are.
#pragma once

#include "console/types.h"

void mstStadiumLoadReset();
int mstStadiumLoadStep(s32 kind);   // 1 when done
