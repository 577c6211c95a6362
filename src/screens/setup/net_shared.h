#pragma once

#include "console/types.h"

// The shared network table: 32 ids (u32), their values 128 bytes further on.
u8* mstNetShared();
