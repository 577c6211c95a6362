// The ready flag of the side select records 0-7.
#pragma once

#include "console/types.h"

u8 cselReady(int record);
void cselSetReady(int record, u8 ready);
