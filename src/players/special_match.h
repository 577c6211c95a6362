// The special match kinds the kits and the scene follow.
#pragma once

int mmsGetSpecialFlagA();
int mmsGetSpecialFlagB();
