#include "sound/user_music.h"

#include "console/io.h"

// Until the folder scan is here the list is empty.
int mp3FolderExists() {
    SceIoStat st{};
    return sceIoGetstat(kMp3FolderPath, &st) >= 0;
}
int mp3RescanFolder() { return -1; }
int mp3GetTrackCount() { return 0; }
const char* mp3GetTrack(int) { return nullptr; }
u32 mp3GetTrackId(int) { return 0; }
char* mp3GetTrackTitle(int) { return nullptr; }
char* mp3GetTrackArtist(int) { return nullptr; }
