// The user-music folder on the memory card and its track list.
#pragma once

#include "console/types.h"

inline constexpr char kMp3FolderPath[] = "ms0:/MUSIC/FERROX_QAL_SOUND";

int mp3FolderExists();  // 1 when the folder is there
int mp3RescanFolder();  // 1 with tracks, -1 otherwise
int mp3GetTrackCount();
const char* mp3GetTrack(int i);  // the path, null past the count
u32 mp3GetTrackId(int i);
char* mp3GetTrackTitle(int i);   // writable, kSdTagTextBytes; null past the count
char* mp3GetTrackArtist(int i);
