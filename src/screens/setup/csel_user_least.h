// The side select's per-user records as the network set-up reads and sets
// them: the locked squad slot and the level of users 0-7 (the side select's
// own records; levels above 10 are stored as 10).
#pragma once

#include "console/types.h"

u8 cselUserSlot(int user);            // 255 outside 0-7
void cselUserSetSlot(int user, u8 slot);
u8 cselUserLevel(int user);
void cselUserSetLevel(int user, u8 level);
void cselTwoLevelSet(int on);
