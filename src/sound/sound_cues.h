// Sound cues and the playlist parameter the system dialogs use.
#pragma once

#include "console/types.h"

void SD_call(u32 soundId);
int bgmPlaylistParam(int row);  // the row's play parameter; 0 none
