// Background music playlists.
#pragma once

#include "console/types.h"

int bgmIsBusy();               // 1 when sound is off, a playlist is active or the BGM channel is busy
int bgmPlaylistPlay(int row);  // 0 when no playlist table is loaded
void bgmPlaylistStop();        // fades the music out and ends the active playlist
int bgmPlaylistRow();          // the row playing, -1 none
