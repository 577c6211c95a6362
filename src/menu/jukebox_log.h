// The jukebox now-playing log: what the music calls when a track starts and
// when the music stops.
#pragma once

#include "console/types.h"

void mnJukeLogReset();
void mnJukeLogShow(int song);
int mnJukeLogLastSong();  // the last song shown, -1 none
