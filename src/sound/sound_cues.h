// Sound cues and the playlist parameter the system dialogs use.
#pragma once

#include "console/types.h"

#include "sound/sound_front.h"
