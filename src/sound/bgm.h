// Background music playlists.
#pragma once

#include "console/types.h"

int bgmIsBusy();               // 1 when sound is off, a playlist is active or the BGM channel is busy
int bgmPlaylistPlay(int row);  // 0 when no playlist table is loaded
void bgmPlaylistStop();        // fades the music out and ends the active playlist
int bgmPlaylistRow();          // the row playing, -1 none

// Until the music channels and track lists exist, a BGM request plays its
// stream straight on the stream channel of the same number.
int bgmRequestPlay(u32 file, int channel, int type, int fadeMs, void* buffer, int resume, int ex);
int bgmStopChannel(int channel, int fadeMs);
int bgmChannelBusy(int channel);
int bgmSetVolume(int channel, int volume, int ms);
int bgmPlaylistMode();                     // 1: playlists
int bgmPlaylistActive();
int bgmPlaylistChannel();
void bgmPlaylistFadeOut(int ms);
int bgmListFind(u32 key);                  // row, -1 none
void bgmListPlay(u32 key);
void bgmListStop(int ms);
int bgmListActive();
void bgmListSetPendingVolume(u32 id, int target);
