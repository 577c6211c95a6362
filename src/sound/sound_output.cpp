#include "sound/sound_output.h"

void soutInit() {}
void soutTerm() {}
void soutFrame() {}
