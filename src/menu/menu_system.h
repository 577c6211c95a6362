// Menu system start-up: the task lists, the pad events and the text palette.
#pragma once

#include "console/types.h"
#include "menu/menu_task.h"

void mnSysInit();
void mnSysTerm();   // program end: the standard parts, the toolkit's lists and the pad events
