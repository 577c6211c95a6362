// Match host: whether this frame draws after the update.
#pragma once

#include "console/types.h"
void mchSetDrawAfterUpdate(u8 value);
u8 mchGetDrawAfterUpdate();
int mchIsDrawAfterUpdate();
