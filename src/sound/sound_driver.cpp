#include "sound/sound_driver.h"

namespace { int gHold = 0; }
void sdrvSetTickHold(int flag) { gHold = flag; }
int sdrvTickHold() { return gHold; }
