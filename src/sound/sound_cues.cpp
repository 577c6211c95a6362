#include "sound/sound_cues.h"

