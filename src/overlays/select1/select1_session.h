#pragma once

#include "console/types.h"
#include "overlays/select1/select1_setup_view.h"

// The ladder screen of the party session: the 21 main and 4 extra stages with
// their states and clear counts, and where the session stands. CROSS (or 30
// seconds) passes it; non-zero when finished. `values` may be null.
int s1oLadderSetup(const s32* values);
// The ladder's rows as the session record holds them.
SetupViewText s1oLadderText();
