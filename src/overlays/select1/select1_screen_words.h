// The scene toolkit's per-pad words of the set-up screens: screen events
// (0x80 next, 0x40 previous, 0x20 and 0x10 the selection down and up) and
// decisions (1 decide, 2 cancel, 4 the special request, on START), read from
// pads 0-7 through the same pad codes as the other set-up screens.
#pragma once

#include "console/types.h"
#include "overlays/select1/select1_net.h"   // s1oSceneStart

u32 s1oSetupScreenData(int pad);
u32 s1oPadDecision(int pad);
