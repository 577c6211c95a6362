#include "sound/mp3_player.h"

#include "console/log.h"

#include <algorithm>
#include <array>
#include <cstdio>

// Until the decoder thread is here, a play request ends at once, so the
// channel that asked moves on to its next track.
struct Mp3Player {
    int slot = 0;
    int channel = 0;
    int state = 0;
    int paused = 0;
    u32 volume = 0;
    char path[128] = {};
};

namespace {

constexpr std::array<u32, 128> kVolumes = {
    0,     524,   753,   1015,  1277,  1540,  1802,  2064,  2293,  2555,  2818,  3080,  3342,  3571,  3833,  4096,
    4358,  4620,  4849,  5111,  5373,  5636,  5898,  6160,  6389,  6651,  6914,  7176,  7438,  7667,  7929,  8192,
    8454,  8716,  8945,  9207,  9469,  9732,  9994,  10256, 10485, 10747, 11010, 11272, 11534, 11763, 12025, 12288,
    12550, 12812, 13041, 13303, 13565, 13828, 14090, 14352, 14581, 14843, 15106, 15368, 15630, 15859, 16121, 16384,
    16646, 16908, 17137, 17399, 17661, 17924, 18186, 18433, 18677, 18939, 19202, 19464, 19726, 19955, 20217, 20480,
    20742, 21004, 21233, 21495, 21757, 22020, 22282, 22544, 22773, 23035, 23298, 23560, 23822, 24051, 24313, 24576,
    24838, 25100, 25329, 25591, 25853, 26116, 26378, 26640, 26869, 27131, 27394, 27656, 27918, 28147, 28409, 28672,
    28934, 29196, 29425, 29687, 29949, 30212, 30474, 30736, 30965, 31227, 31490, 31752, 32014, 32342, 32505, 32768,
};

Mp3Player gPlayer;
Mp3Player* gCurrent = nullptr;
int gNotice = 0;

bool current(const Mp3Player* p) { return p && p == gCurrent; }

}  // namespace

Mp3Player* mp3Create(int slot, int channel) {
    if (slot != 0) return nullptr;
    if (!gCurrent) {
        gPlayer = Mp3Player{};
        gPlayer.channel = channel;
        gCurrent = &gPlayer;
    }
    return gCurrent;
}

void mp3StartThread(int) {}

void mp3Play(Mp3Player* p, const char* path) {
    if (!current(p) || (p->state != 0 && p->state != 5)) return;
    std::snprintf(p->path, sizeof p->path, "%s", path ? path : "");
    logf("mp3: cannot play %s", p->path);
    p->state = 5;
}

void mp3Stop(Mp3Player* p) {
    if (current(p)) p->state = 0;
}
void mp3StopCurrent() { mp3Stop(gCurrent); }

u32 mp3VolumeOf(int level) { return kVolumes[size_t(std::clamp(level, 0, 127))]; }

void mp3SetVolume(Mp3Player* p, int level) {
    if (current(p)) p->volume = mp3VolumeOf(level);
}
void mp3SetPause(Mp3Player* p, int on) {
    if (current(p)) p->paused = on != 0;
}
int mp3GetState(Mp3Player* p) { return current(p) ? p->state : 0; }
int mp3IsPlaying() { return gCurrent && gCurrent->state == 3; }

void mp3Delete(Mp3Player* p) {
    if (current(p)) gCurrent = nullptr;
}
void mp3EndThread(int) {}

void mp3NotifySuspend() { gNotice = 1; }
void mp3NotifyResume() { gNotice = 2; }
int mp3PowerNotice() { return gNotice; }
