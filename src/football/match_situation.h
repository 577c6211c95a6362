// Match situation requests.
#pragma once

#include "console/types.h"

int msitRequestBit(int bit);   // 1 when the request bit is set
void msitSetRequestBit(int bit, int on);
void msitStep();
