// Least forms of the ad hoc set-up flow and the session records: the current
// ad hoc step, the profile fields the peer block carries, and the participant
// list. The set-up and session work replaces them.
#pragma once

#include "console/types.h"

s32 mod_adhoc_get_step();
void mod_adhoc_set_step(s32 step);
u8* sessProfileBytes();  // the own 1,796-byte profile record
void sessParticipantsBegin();
void sessSetParticipant(const u8* memberBlock, u8 side);
int sessParticipantCount();
void adhocSetupMessage(u32 type, const u8* message, const u8* mac);  // the set-up flow's receive handler
