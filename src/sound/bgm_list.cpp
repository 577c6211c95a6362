/*
 * Plays one row of tracks at a time on a single stream channel and starts another track whenever
 * that channel falls idle. bgmListPlay copies a row into L, starts a track and enters state 1.
 * bgmListUpdate has to be called repeatedly: it moves 1 to 2 once the stream reports busy, and
 * back to 1 with a new track when it stops being busy. A stop goes through state 3, by way of 4 if
 * the stream was not yet busy, and returns to 0 when the channel is idle.
 */
#include "sound/bgm.h"

#include "sound/sound_front.h"
#include "sound/sound_sfx.h"
#include "sound/sound_stream.h"

namespace {

struct ListRow {
    u32 key;
    int startIndex;  // -1: random
    int random;
    int count;
    u32 tracks[5];
};

constexpr int kRows = 6;
constexpr ListRow kRowsTable[kRows] = {
    {0x9a0884c8, -1, 1, 0, {}},
    {0x9a0884c9, 2, 1, 4, {74, 75, 76, 77}},
    {0x9a0884cc, 0, 1, 3, {78, 79, 80}},
    {0x9a0884ca, -1, 1, 1, {51}},
    {0x9a0884cb, -1, 1, 1, {52}},
    {0x9a0884cd, 0, 0, 3, {60, 58, 61}},
};

struct ListState {
    int channel = 1;
    int state = 0;
    int row = 0;
    u32 played = 0;
    s32 current = -1, previous = -1;
    s32 pendingCode = -1;
    int pendingVolume = 0;
    int started[32] = {};
    const u32* tracks = nullptr;
    int count = 0;
    int startIndex = -1;
    int random = 0;
};

ListState L;

int randomIndex(int count) { return int(u32(crtRand()) % u32(count)); }

// Picks without marking: the caller sets the played bit only after the stream has started. In
// order, three tracks with mask 0b011 give 2; with 0b111 the mask is cleared and the round begins
// again at 0.
int nextIndex() {
    const int n = L.count;
    if (n == 1) return 0;
    const u32 all = (1u << n) - 1;
    if (L.random == 1) {
        int i = randomIndex(n);
        // Steps on to the first unplayed track: with four tracks, mask 0b0110 and i = 1, it ends
        // at 3. If all are played, n steps bring i back to where it began.
        for (int k = 0; k < n && (L.played >> i & 1); ++k) i = (i + 1) % n;
        if ((L.played & all) == all) {
            L.played = 0;
            // Keeps the last track of one round from also opening the next.
            if (s32(L.tracks[i]) == L.current) i = (i + 1) % n;
        }
        return i;
    }
    for (int i = 0; i < n; ++i)
        if (!(L.played >> i & 1)) return i;
    L.played = 0;
    return 0;
}

}  // namespace

int bgmListFind(u32 key) {
    for (int r = 0; r < kRows; ++r)
        if (kRowsTable[r].key == key) return r;
    return -1;
}

int bgmListPlay(u32 key) {
    if (key == kRowsTable[0].key) {
        L.row = 0;
    } else {
        const int row = bgmListFind(key);
        if (row < 0) return -1;
        if (L.state != 0) return -2;
        L.row = row;
        L.tracks = kRowsTable[row].tracks;
        L.count = kRowsTable[row].count;
        L.startIndex = kRowsTable[row].startIndex;
        L.random = kRowsTable[row].random;
    }
    if (!L.tracks || L.count < 1) return -1;
    int index = 0;
    if (L.count > 1) {
        if (L.startIndex == -1 || L.started[L.row]) {
            index = randomIndex(L.count);
        } else {
            index = L.startIndex < L.count ? L.startIndex : 0;
            // A random row uses its fixed start index once; later starts draw at random. A row
            // with random 0 keeps starting at its index.
            L.started[L.row] = L.random == 1;
        }
    }
    if (SD_playStream(L.tracks[index], L.channel, 1, 0) != 1) return -2;
    L.previous = -1;
    L.current = s32(L.tracks[index]);
    L.state = 1;
    L.played |= 1u << index;
    return 0;
}

int bgmListStop(int fadeMs) {
    if (L.state == 1) {
        // The stream has not reported busy yet, so the stop is left to the next update, which
        // fades over 100 instead of fadeMs.
        L.state = 4;
    } else if (L.state == 2) {
        SD_stopStream(L.channel, fadeMs);
        L.state = 3;
    }
    return 0;
}

int bgmListIsActive() { return L.state != 0; }

void bgmListSetPendingVolume(u32 code, int volume) {
    L.pendingVolume = volume;
    if (code == 0x22000118 || code == 0x82000019) L.pendingCode = s32(code);
    else if (code == 0x22000119 || code == 0x8200001a) L.pendingCode = -1;
}

void bgmListInit() { L = ListState{}; }

int bgmListUpdate() {
    switch (L.state) {
    case 4:
        SD_stopStream(L.channel, 100);
        L.state = 3;
        break;
    case 3:
        if (!sndStreamBusy(L.channel)) {
            L.current = L.previous = -1;
            L.state = 0;
        }
        break;
    case 1:
        if (sndStreamBusy(L.channel)) L.state = 2;
        break;
    case 2: {
        if (sndStreamBusy(L.channel) || !L.tracks || L.count < 1) break;
        const u32 mask = L.played;
        const int i = nextIndex();
        if (SD_playStream(L.tracks[i], L.channel, 1, 0) != 1) {
            L.played = mask;  // the same choice again next frame
            break;
        }
        if (L.pendingCode != -1) bgmSetVolume(L.channel, L.pendingVolume, 0);
        L.previous = L.current;
        L.current = s32(L.tracks[i]);
        L.state = 1;
        L.played |= 1u << i;
        break;
    }
    default: break;
    }
    return 0;
}
