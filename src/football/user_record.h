// User records: start-up, frame and shutdown hooks.
#pragma once

#include "console/types.h"
void urecInit();
void urecExit();
void urecFrame();
