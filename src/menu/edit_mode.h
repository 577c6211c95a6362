// The edit mode (flow mode 6).
#pragma once

#include "console/types.h"

void mnEditModeFrame();
