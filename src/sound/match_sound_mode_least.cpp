// Least form: the match sound sets its crowd data up when the match loads.
#include "sound/match_sound_mode.h"

void msndSetupForMode() {}
