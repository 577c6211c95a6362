// Text textures.
#pragma once

#include "console/types.h"
void ttxReset();
