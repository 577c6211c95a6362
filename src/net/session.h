// Sessions of several consoles between matches.
#pragma once

#include "console/types.h"

void sessFlowMode16();
void sessFlowMode19();
