// Memory-card monitor: the change flags carried across a sleep.
#pragma once

#include "console/types.h"
void msMonStartup();
void msMonInit();
void msMonFrame();
int msMonGetChanged(int i);
void msMonClearChanged(int i);
int msMonCallback(int count, int notification, void* arg);
