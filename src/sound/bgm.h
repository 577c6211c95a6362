// The four BGM channels (whole-file or streamed music on the stream channel
// of the same number) and the playlists on top of them.
#pragma once

#include "console/types.h"

inline constexpr int kBgmChannels = 4;
inline constexpr u32 kBgmWholeLoadMax = 0x119000;  // types 7 and 9 below this size load whole
inline constexpr int kBgmJukeTracks = 19;

using BgmNowPlaying = void (*)(u32 file);

// BGM channels.
int bgmRequestPlay(u32 file, int channel, int type, int fadeMs, void* buffer, int keepBuffer, int sizeCheck);
int bgmStopChannel(int channel, int fadeMs);
int bgmGetChannelState(int channel);  // 0 idle .. 6 stopping
void bgmSetVolume(int channel, int volume, int ms);
void bgmChannelsUpdate();
void bgmChannelsReset();
int bgmGetChannelPlayMode(int channel);  // 0 whole, 1 streamed, 2 from the caller's buffer

// Playlists.
void bgmInit(int mode);
void bgmSetMaxPlayTime(int ticks);
void bgmSetPlayTimeLimit(int on);  // nothing in the game turns it on
int bgmGetPlaylistChannel();
int bgmIsPlaylistActive();
int bgmGetMode();
int bgmIsStarted();
void bgmSetNowPlayingCallback(BgmNowPlaying fn);
int bgmPlaylistTableAlloc(int rows);
int bgmPlaylistAlloc(int row, int capacity, int type);
int bgmPlaylistSetCount(int row, int count);
int bgmPlaylistSetTrack(int row, int pos, u32 file);
int bgmPlaylistSetJukeTrack(int jukeNumber, int row, int pos);
int bgmPlaylistCount(int row);
int bgmPlaylistStart(int row, int keep, int value, int startIndex, void* buffer, int restart);
void bgmPlaylistPlay(int row);
void bgmPlaylistPlayFromTop(int row);
void bgmPlaylistStop();
void bgmPlaylistFadeOut(int ms);
int bgmIsBusy();
void bgmUpdate();
int bgmShuffle(int count, int* order, int* last);
int bgmPlaylistRow();         // the active row, -1 none
u32 bgmPlaylistCurrent();     // the file of the active row's current track, 0 none
u32 bgmJukeTrack(int number); // 0 past the table

// The keyed track lists.
int bgmListFind(u32 key);  // row, -1 none
int bgmListPlay(u32 key);
int bgmListStop(int fadeMs);
int bgmListIsActive();
void bgmListSetPendingVolume(u32 code, int volume);
void bgmListInit();
int bgmListUpdate();
