// Sound driver.
#pragma once

#include "console/types.h"
void sdrvSetTickHold(int flag);
int sdrvTickHold();
