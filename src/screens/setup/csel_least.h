// The side byte of the side select's records (negative left, positive right,
// 0 none), for the network exchange.
#pragma once

#include "console/types.h"

s8 cselSide(int record);
void cselSetSide(int record, s8 side);
