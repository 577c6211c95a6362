// Least forms of the session records: the profile fields the peer block
// carries, and the participant list. The session work replaces them.
#pragma once

#include "console/types.h"
#include "net/adhoc_setup.h"

u8* sessProfileBytes();  // the own 1,796-byte profile record
void sessParticipantsBegin();
void sessSetParticipant(const u8* memberBlock, u8 side);
int sessParticipantCount();
