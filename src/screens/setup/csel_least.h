// Least form of the side select records: the side byte of records 0-3
// (-1 left, 1 right, 0 none). The set-up screens replace it.
#pragma once

#include "console/types.h"

s8 cselSide(int record);
void cselSetSide(int record, s8 side);
