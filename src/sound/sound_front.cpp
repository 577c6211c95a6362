#include "sound/sound_front.h"

namespace { int gLanguage = 0; }
void SD_init() {}
void SD_main() {}
void SD_setVolumeCat2(int) {}
void sndSetLanguage(int language) { gLanguage = language; }
int sndGetLanguage() { return gLanguage; }

int SD_isBgmBusy(int) { return 0; }
