// Widgets.
#pragma once

#include "console/types.h"
void wgtSysInit();
