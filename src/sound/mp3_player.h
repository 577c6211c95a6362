// MP3 player.
#pragma once

#include "console/types.h"
void mp3NotifySuspend();
void mp3NotifyResume();
int mp3PowerNotice();
