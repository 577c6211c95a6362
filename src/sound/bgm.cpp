#include "sound/bgm.h"

namespace { int gRow = -1; }
int bgmIsBusy() { return gRow >= 0; }
int bgmPlaylistPlay(int row) {
    gRow = row;
    return 1;
}
void bgmPlaylistStop() { gRow = -1; }
int bgmPlaylistRow() { return gRow; }

#include "sound/sound_sfx.h"
#include "sound/sound_stream.h"

namespace {
bool validChannel(int ch) { return ch >= 0 && ch < 4; }
}  // namespace

int bgmRequestPlay(u32 file, int channel, int type, int fadeMs, void*, int, int) {
    if (!validChannel(channel)) return -1;
    const int kind = type == 1 ? 12 : 10;
    return sndStreamRequestPlay(file, channel, kind, 127, sfxScaleTime(fadeMs), 0, 0, 1, 1, 1, 0);
}

int bgmStopChannel(int channel, int fadeMs) {
    if (!validChannel(channel)) return -1;
    return sndStreamRequestStop(channel, sfxScaleTime(fadeMs));
}

int bgmChannelBusy(int channel) { return validChannel(channel) && sndStreamBusy(channel); }
int bgmSetVolume(int channel, int volume, int ms) {
    return validChannel(channel) ? sndStreamRamp(channel, volume, sfxScaleTime(ms)) : -1;
}
int bgmPlaylistMode() { return 0; }
int bgmPlaylistActive() { return gRow >= 0; }
int bgmPlaylistChannel() { return 1; }
void bgmPlaylistFadeOut(int ms) {
    gRow = -1;
    bgmStopChannel(1, ms);
}
int bgmListFind(u32) { return -1; }
void bgmListPlay(u32) {}
void bgmListStop(int) {}
int bgmListActive() { return 0; }
void bgmListSetPendingVolume(u32, int) {}
