// A team's kit composition released after a demonstration. Least form until
// the kit cache lands: nothing is held.
#pragma once

#include "console/types.h"

void unxReleaseTeamKits(s32 side);
