// The Now-Loading screen between modes: opened, shown, closed. It opens and
// closes at once here.
#pragma once

#include "console/types.h"

int mnNowLoadingOpen(int speed);   // 1 once fully shown
int mnNowLoadingClose(int speed);  // 1 once closed and the screen fade is clear
int mnNowLoadingGetStat();         // 0 fully shown, 2 opening or closing, 1 closed
int mnNowLoadingIsActive();        // 1 while opening, shown or closing
int mnNowLoadingIsShown();         // 1 while fully shown

void mnNowloadingMainInit();   // builds the main screen
void mnNowLoadingTerm();       // releases it
