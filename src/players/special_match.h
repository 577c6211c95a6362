// The two match-kind bytes of the menu and match models.
#pragma once

#include "console/types.h"

u8 mmsGetSpecialFlagA();
void mmsSetSpecialFlagA(u8 value);
u8 mmsGetSpecialFlagB();
void mmsSetSpecialFlagB(u8 value);
// 1 for the two teams whose kits carry the marks.
int mmsIsMarkTeam(u32 team);
