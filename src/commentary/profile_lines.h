// The player-profile lines of phrase-item operations 15-25.
#pragma once

#include "console/types.h"

struct ConditionBitset;

// Says the operation's profile event nested in the say of `outer` (whose
// subject is the player): 3 when it queued speech, else 1.
int cmtProfileLine(u32 op, const ConditionBitset* outer);
