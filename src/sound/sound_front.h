// Sound front end.
#pragma once

#include "console/types.h"
void SD_init();
void SD_main();
void SD_setVolumeCat2(int level);
void sndSetLanguage(int language);
int sndGetLanguage();
int SD_isBgmBusy(int channel);  // 1 when sound is on and the BGM channel is busy

// The driver's boot settings: bank-set map, voice count, groups and their
// volumes, the fixed rate and the reserved slots.
void SD_driverSetup();
