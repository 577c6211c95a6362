// The set-up screens' sub-mode as the broadcast camera asks for it.
#pragma once

int mstSubModeIs4();   // 1 in game mode 5 with sub-mode 4
// The sub-mode of game mode 5 (10 in any other mode) and its condition setting
// (0 random, else condition + 1).
int mstSubModeGet();
int mstSubModeConditionSetting();
