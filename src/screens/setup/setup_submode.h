// The set-up screens' sub-mode as the broadcast camera asks for it.
#pragma once

int mstSubModeIs4();   // 1 in game mode 5 with sub-mode 4
