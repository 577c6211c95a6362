// Least forms of the ad hoc set-up flow and the session records: the current
// ad hoc step, the profile fields the peer block carries, and the participant
// list. The set-up and session work replaces them.
#pragma once

#include "console/types.h"
#include "net/session_records.h"

s32 mod_adhoc_get_step();
void mod_adhoc_set_step(s32 step);
void adhocSetupMessage(u32 type, const u8* message, const u8* mac);  // the set-up flow's receive handler
