// Sound cues and the playlist parameter the system dialogs use.
#pragma once

#include "console/types.h"

#include "sound/sound_front.h"
int bgmPlaylistParam(int row);  // the row's play parameter; 0 none
