#include "match/match_host.h"

#include "runtime/sys_utils.h"

namespace { u8 gDrawAfterUpdate = 0; }
void mchSetDrawAfterUpdate(u8 value) { gDrawAfterUpdate = value; }
u8 mchGetDrawAfterUpdate() { return gDrawAfterUpdate; }
int mchIsDrawAfterUpdate() { return sysGetNetFrameMode() == 1 ? 1 : gDrawAfterUpdate; }
