// The strategy module's record initialiser.
#pragma once

#include "console/types.h"

void stgRecordInit(u8* record);   // a 36-byte strategy-key record
