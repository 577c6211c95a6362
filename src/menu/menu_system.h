// Menu system start-up and menu task list 0.
#pragma once

#include "console/types.h"
void mnSysInit();
void mnTaskRunBeginList();
