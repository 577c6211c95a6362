// User records: start-up, frame and shutdown hooks.
#pragma once

#include "console/types.h"
void urecInit();
void urecExit();
void urecFrame();
void urecEnable();   // switches the user-record frame hook on
int urecIsEnabled();
