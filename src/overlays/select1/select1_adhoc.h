// Ad hoc messages the select1 overlay takes whole. Least forms: they count.
#pragma once

#include "console/types.h"

void s1oAmReceive3C(const u8* message);
void s1oAmReceiveTeamId(const u8* message);
void s1oAmReceive42(const u8* message);
int s1oAmReceivedCount();
