/*
 * Plays background music in two layers. Below, each channel is a small state machine:
 * bgmRequestPlay and bgmStopChannel only record what is wanted, and bgmChannelsUpdate loads,
 * starts, watches and stops the streams. Above, playlists of shuffled tracks share one manager
 * record and one channel; bgmUpdate goes to the next track when that channel falls idle, or fades
 * the current one out at the time limit. Both updates have to be called regularly. A playlist is
 * built in order: table, row, count, tracks, then start.
 */
#include "sound/bgm.h"

#include "console/kernel.h"
#include "console/log.h"
#include "menu/jukebox_log.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "sound/sound_director.h"
#include "sound/sound_driver.h"
#include "sound/sound_front.h"
#include "sound/sound_router.h"
#include "sound/sound_sfx.h"
#include "sound/sound_stream.h"

#include <algorithm>
#include <cstring>

namespace {

// States: 0 idle, 1 load, 2 wait for the file, 3 start, 4 playing, 5 stop asked for, 6 waiting for
// the stream to end. playMode 0 loads the whole file first, 1 streams it, 2 hands the caller's
// buffer to the stream.
struct BgmChannel {
    int state = 0;
    u32 file = 0;
    void* defaultBuffer = nullptr;
    void* callerBuffer = nullptr;
    FileLoadOptions options{};
    volatile int loading = 0;
    int type = 0;
    int streamChannel = 0;
    int playMode = 0;
    int fade = 0;
    int stopFade = 0;
    bool ownBlock = false;  // the loader allocated the block of a whole-file load
};

BgmChannel gCh[kBgmChannels];

bool validChannel(int ch) { return ch >= 0 && ch < kBgmChannels; }
bool enabled() { return SD_isEnabled() != 0; }
bool streamIdle(int ch) { return sndStreamGetParam(ch, 12) == 0; }

bool loadsWhole(int type, u32 file) { return (type == 7 || type == 9) && fileGetSize(file) < kBgmWholeLoadMax; }

u32 gLoaded[kBgmChannels] = {};  // the block of a whole-file load the loader allocated

void loadDone(const FileLoadResult* r) {
    s32 ch = -1;
    std::memcpy(&ch, r->callerData, 4);
    if (!validChannel(ch)) return;
    // Only a load without a target buffer leaves a block that this code has to free.
    if (!gCh[ch].callerBuffer && !gCh[ch].defaultBuffer) gLoaded[ch] = r->data;
    gCh[ch].loading = 0;
}

// A block the loader allocated for a whole-file load is not used for the start
// (it plays by file id), so it goes back once the channel is idle again.
void freeLoaded(int ch) {
    if (gLoaded[ch]) memFree(reinterpret_cast<void*>(uintptr_t(gLoaded[ch])));
    gLoaded[ch] = 0;
}

// The type picks where the volume comes from and the stream kind, 12 for types 1, 2, 6 and 9,
// otherwise 10. An unknown type starts nothing.
void bgmStartStream(u32 file, int channel, int type, int fadeMs, int option) {
    int volume = 0, kind = 10;
    switch (type) {
    case 0: case 4: case 5: case 7: case 8: volume = SD_streamVolumeRaw(s32(file)); break;
    case 1: case 2: case 6: case 9: volume = SD_streamVolume(s32(file)); kind = 12; break;
    case 3: volume = SD_levelConstant(); break;
    case 10: volume = SD_levelForId(s32(file)); break;
    default: return;
    }
    sndStreamRequestPlay(file, channel, kind, volume, sfxScaleTime(fadeMs), option, 0, 1, 1, 1, 0);
}

// The stream takes the buffer address as a 32-bit option, so the buffer has to lie in that range.
int optionOf(const void* p) { return int(u32(reinterpret_cast<uintptr_t>(p))); }

}  // namespace

// Returns 1 when queued and also when sound is off, -1 for a bad or busy channel.
int bgmRequestPlay(u32 file, int channel, int type, int fadeMs, void* buffer, int keepBuffer, int sizeCheck) {
    if (!enabled()) return 1;
    if (!validChannel(channel)) return -1;
    BgmChannel& c = gCh[channel];
    if (c.state != 0) return -1;
    if (!buffer) {
        if (!keepBuffer) c.callerBuffer = nullptr;
        c.playMode = loadsWhole(type, file) ? 0 : 1;
    } else {
        if (sizeCheck == 1) {
            if (type == 7 || type == 9) c.playMode = loadsWhole(type, file) ? 0 : 1;
        } else {
            c.playMode = 2;
        }
        c.callerBuffer = buffer;
    }
    c.type = type;
    c.fade = fadeMs;
    c.streamChannel = channel;
    c.file = file;
    // Without a buffer, a type 7 file below kBgmWholeLoadMax has mode 0 and goes through the load;
    // modes 1 and 2 skip to the start.
    c.state = c.playMode == 0 ? 1 : 3;
    return 1;
}

int bgmStopChannel(int channel, int fadeMs) {
    if (!enabled()) return 1;
    if (!validChannel(channel) || gCh[channel].state == 0) return -1;
    // Works from any busy state, so a load or a start still pending is dropped as well.
    gCh[channel].state = 5;
    gCh[channel].stopFade = fadeMs;
    return 1;
}

int bgmGetChannelState(int channel) { return enabled() && validChannel(channel) ? gCh[channel].state : 0; }
int bgmGetChannelPlayMode(int channel) { return validChannel(channel) ? gCh[channel].playMode : 0; }

void bgmSetVolume(int channel, int volume, int ms) {
    if (!enabled() || !validChannel(channel)) return;
    sndStreamRamp(channel, std::clamp(volume, 0, 100), sfxScaleTime(ms));
}

void bgmChannelsReset() {
    for (int ch = 0; ch < kBgmChannels; ++ch) {
        freeLoaded(ch);
        gCh[ch] = BgmChannel{};
    }
}

void bgmChannelsUpdate() {
    for (int n = 0; n < kBgmChannels; ++n) {
        BgmChannel& c = gCh[n];
        switch (c.state) {
        case 1: {
            c.options = FileLoadOptions{};
            c.loading = 1;
            void* target = c.callerBuffer ? c.callerBuffer : c.defaultBuffer;
            c.options.flags = FILE_LOAD_UNCHANGED | FILE_LOAD_URGENT | (target ? FILE_OWN_TARGET_BUFFER : 0u);
            c.options.targetBuffer = u32(reinterpret_cast<uintptr_t>(target));
            // A repeated load comes back here from state 2, so the former block is released before
            // a new one can take its place.
            freeLoaded(n);
            const s32 user = n;
            // When the request is refused, the flag is lowered here without waiting for loadDone;
            // left at 1, state 2 would keep sending the channel back to 1.
            if (fileLoadEx(c.file, loadDone, &user, 4, &c.options) != 1) c.loading = 0;
            c.state = 2;
            break;
        }
        case 2:
            if (fileIsDone(c.file)) c.state = c.loading == 0 ? 3 : 1;
            break;
        case 3:
            // While sound is paused the start waits in this state.
            if (!sndPaused()) {
                const int option = c.playMode == 0 ? optionOf(c.callerBuffer ? c.callerBuffer : c.defaultBuffer)
                                   : c.playMode == 2 ? optionOf(c.callerBuffer)
                                                     : 0;
                bgmStartStream(c.file, n, c.type, c.fade, option);
                c.state = 4;
            }
            break;
        case 4:
            if (streamIdle(n)) {
                c.state = 0;
                freeLoaded(n);
            }
            break;
        case 5: {
            const int frames = sfxScaleTime(c.stopFade);
            sndStreamRequestStop(n, frames >= 1 ? frames : 0);
            c.state = 6;
            break;
        }
        case 6:
            if (!streamIdle(n)) break;
            if (c.playMode == 0) {
                // A stop during a whole-file load waits for the file, since the block must not be
                // freed while the loader may still write to it.
                if (c.loading != 0 && !fileIsDone(c.file)) break;
                c.loading = 0;
            }
            c.state = 0;
            freeLoaded(n);
            break;
        default: break;
        }
    }
}

// Playlists.

namespace {

struct BgmPlaylist {  // a row: 10 words
    // order holds track indexes and position is the place in it; current and chosen are the track
    // index picked. last is the final track of the latest shuffle.
    s32 current, chosen, position, keep, capacity, count, type, last;
    Ptr32<s32> order;
    Ptr32<u32> tracks;
};
static_assert(sizeof(BgmPlaylist) == 40);

constexpr u32 kJukeTracks[kBgmJukeTracks] = {60, 54, 62, 56, 57, 58, 59, 53, 61, 55,
                                             63, 64, 65, 66, 68, 69, 67, 70, 71};

struct Manager {
    int mode = 1;
    int channel = 1;
    int active = 0;
    int started = 0;
    BgmPlaylist* table = nullptr;
    int rows = 0;
    int activeRow = 0;
    int activeCount = 0;
    int value = 0;
    int fadeOut = 1000;
    int fading = 0;
    int limitOn = 0;
    int maxTime = 3000;
    s64 playStart = 0;
    s64 remaining = 0;
    int resumeMode = 0;
    int resumeIndex = 0;
    BgmNowPlaying nowPlaying = nullptr;
    int fromTopCalls = 0;
};

Manager M;

BgmPlaylist* rowOf(int row) { return M.table && row >= 0 && row < M.rows ? &M.table[row] : nullptr; }

void freeArrays(BgmPlaylist& r) {
    if (r.order.get()) memFree(r.order.get());
    if (r.tracks.get()) memFree(r.tracks.get());
    r.order.set(nullptr);
    r.tracks.set(nullptr);
}

// Position -1 makes the next start begin at place 0 and shuffle; last -1 matches no track. The
// array pointers are dropped, so free the arrays first.
void clearRow(BgmPlaylist& r) {
    r = BgmPlaylist{};
    r.chosen = -1;
    r.position = -1;
    r.last = -1;
}

u32 msNow() { return u32(sceKernelGetSystemTimeWide() / 1000); }

void restartStamp() {
    sdrvResetAlarmCount();
    M.playStart = sdrvGetAlarmCount();
    M.remaining = M.maxTime;
}

void pickCurrent(BgmPlaylist& r, int index) {
    // A resume index wins, then the shuffled index, and with keep set the plain position: position
    // 2 then plays track 2 whatever the order says. While resumeMode is on, the same track is
    // picked every time.
    r.current = r.chosen = M.resumeMode ? M.resumeIndex : r.keep == 0 ? index : r.position;
}

u32 trackAt(const BgmPlaylist& r, int i) {
    return r.tracks.get() && i >= 0 && i < r.count ? r.tracks.get()[i] : 0;
}

void announce(u32 file) {
    sfxApplyPendingVolume();
    if (M.nowPlaying) M.nowPlaying(file);
}

}  // namespace

void bgmInit(int mode) {
    M.mode = mode;
    M.active = 0;
    M.channel = 1;
    M.limitOn = 0;
    M.table = nullptr;
    M.rows = 0;
    M.activeRow = 0;
    M.activeCount = 0;
    M.fadeOut = 1000;
    M.fading = 0;
    M.maxTime = 3000;
    M.nowPlaying = nullptr;
    M.started = 0;
    M.fromTopCalls = 0;
    M.resumeMode = 0;
    M.resumeIndex = 0;
    crtSrand(msNow());
}

void bgmSetMaxPlayTime(int ticks) { M.maxTime = ticks; }
void bgmSetPlayTimeLimit(int on) { M.limitOn = on; }
int bgmGetPlaylistChannel() { return M.channel; }
int bgmIsPlaylistActive() { return M.active; }
int bgmGetMode() { return M.mode; }
int bgmIsStarted() { return M.started; }
void bgmSetNowPlayingCallback(BgmNowPlaying fn) { M.nowPlaying = fn; }

int bgmPlaylistTableAlloc(int rows) {
    // The old table goes with its arrays in any case, so a call with 0 rows just frees it.
    if (M.table) {
        for (int i = 0; i < M.rows; ++i) freeArrays(M.table[i]);
        memFree(M.table);
    }
    M.table = nullptr;
    M.rows = 0;
    if (rows <= 0) return 0;
    M.table = static_cast<BgmPlaylist*>(memAllocAny(u32(rows) * sizeof(BgmPlaylist)));
    if (!M.table) return 0;
    M.rows = rows;
    for (int i = 0; i < rows; ++i) clearRow(M.table[i]);
    return 1;
}

int bgmPlaylistAlloc(int row, int capacity, int type) {
    BgmPlaylist* r = rowOf(row);
    if (!r) return 0;
    freeArrays(*r);
    if (capacity <= 0 || capacity > 0x10000) {
        clearRow(*r);
        return 0;
    }
    auto* tracks = static_cast<u32*>(memAllocAny(u32(capacity) * 4));
    auto* order = static_cast<s32*>(memAllocAny(u32(capacity) * 4));
    if (!tracks || !order) {
        if (tracks) memFree(tracks);
        if (order) memFree(order);
        clearRow(*r);
        return 0;
    }
    r->tracks.set(tracks);
    r->order.set(order);
    // No track can be set until bgmPlaylistSetCount raises this from 0.
    r->count = 0;
    r->capacity = capacity;
    r->type = type;
    for (int i = 0; i < capacity; ++i) order[i] = i, tracks[i] = 0;
    return 1;
}

int bgmPlaylistSetCount(int row, int count) {
    BgmPlaylist* r = rowOf(row);
    if (!r || count < 0 || count > r->capacity) return 0;
    r->count = count;
    r->last = -1;
    r->current = 0;
    r->chosen = -1;
    r->position = -1;
    r->keep = 0;
    for (int i = 0; i < count; ++i) r->order.get()[i] = i;
    return 1;
}

int bgmPlaylistSetTrack(int row, int pos, u32 file) {
    BgmPlaylist* r = rowOf(row);
    if (!r || !r->tracks.get() || pos < 0 || pos >= r->count) return 0;
    r->tracks.get()[pos] = file;
    return 1;
}

int bgmPlaylistSetJukeTrack(int jukeNumber, int row, int pos) {
    const u32 n = u32(jukeNumber) & 0xff;
    return n < u32(kBgmJukeTracks) ? bgmPlaylistSetTrack(row, pos, kJukeTracks[n]) : 0;
}

u32 bgmJukeTrack(int number) { return number >= 0 && number < kBgmJukeTracks ? kJukeTracks[number] : 0; }

int bgmPlaylistCount(int row) {
    const BgmPlaylist* r = rowOf(row);
    return r ? r->count : 0;
}

int bgmShuffle(int count, int* order, int* last) {
    if (count <= 0 || !order || !last) return 0;
    // One track can only follow itself; the loop below would not end once last is 0.
    if (count == 1) {
        order[0] = 0;
        *last = 0;
        return 1;
    }
    // Shuffles again while the first track is the one that ended the former order, so none plays
    // twice running across the two. With last 2, the order 2, 0, 1 is rejected, while 0, 2, 1 is
    // taken and sets last to 1.
    do {
        for (int i = 1; i < count; ++i) {
            const u32 r = (msNow() + u32(crtRand())) % u32(count);
            std::swap(order[i], order[r]);
        }
    } while (order[0] == *last);
    *last = order[count - 1];
    return 1;
}

int bgmPlaylistStart(int row, int keep, int value, int startIndex, void* buffer, int restart) {
    BgmPlaylist* r = rowOf(row);
    if (!M.table || M.active || !r || bgmGetChannelState(M.channel) != 0) return 0;
    M.started = 1;
    const int n = r->count;
    if (n < 1 || !r->order.get()) return 0;
    s32* order = r->order.get();
    int index = 0;
    if (n > 1) {
        int next = r->position + 1;
        if (next >= n) next = 0;
        if (restart) {
            r->last = -1;
            bgmShuffle(n, order, &r->last);
        } else if (next == 0) {
            // Without a restart the order is shuffled only when the list begins anew; in between,
            // a start goes on from the place reached.
            bgmShuffle(n, order, &r->last);
        }
        index = order[next];
    }
    M.activeRow = row;
    M.activeCount = n;
    M.value = value;
    if (!restart) {
        r->position = r->position + 1 >= n ? 0 : r->position + 1;
    } else {
        // A restart opens with track 0: it changes places with the first entry, so 2, 0, 1 becomes
        // 0, 2, 1.
        for (int i = 0; i < n; ++i)
            if (order[i] == 0) {
                order[i] = order[0];
                order[0] = 0;
                break;
            }
        index = 0;
        r->position = 0;
    }
    r->keep = keep;
    if (startIndex >= 0) {
        M.resumeMode = startIndex < n ? 1 : 0;
        M.resumeIndex = startIndex < n ? startIndex : 0;
    }
    pickCurrent(*r, index);
    const u32 file = trackAt(*r, r->current);
    announce(file);
    if (buffer) SD_playStreamEx(file, M.channel, r->type, M.value, buffer);
    else SD_playStream(file, M.channel, r->type, M.value);
    M.fading = 0;
    restartStamp();
    M.active = 1;
    return 1;
}

void bgmPlaylistPlay(int row) {
    if (M.table) bgmPlaylistStart(row, 0, 0, -1, nullptr, 0);
}

void bgmPlaylistPlayFromTop(int row) {
    if (!M.table) return;
    // Only the first call after bgmInit restarts the list; later ones go on through the order.
    const int restart = M.fromTopCalls == 0 ? 1 : 0;
    ++M.fromTopCalls;
    bgmPlaylistStart(row, 0, 0, -1, nullptr, restart);
}

void bgmPlaylistFadeOut(int ms) {
    if (!enabled()) return;
    bgmStopChannel(M.channel, ms);
    M.fading = 0;
    restartStamp();
    // Lowered at once, while the channel still fades, so bgmUpdate does not take the coming idle
    // channel for a finished track.
    M.active = 0;
    M.started = 0;
}

void bgmPlaylistStop() {
    bgmPlaylistFadeOut(1000);
    mnJukeLogReset();
}

int bgmIsBusy() { return !enabled() || M.active || SD_isBgmBusy(M.channel); }

int bgmPlaylistRow() { return M.active ? M.activeRow : -1; }

u32 bgmPlaylistCurrent() {
    const BgmPlaylist* r = M.active ? rowOf(M.activeRow) : nullptr;
    return r ? trackAt(*r, r->current) : 0;
}

void bgmUpdate() {
    BgmPlaylist* r = M.active ? rowOf(M.activeRow) : nullptr;
    if (!r || r->count < 1 || !r->order.get()) return;
    // An idle channel under an active list means the track is over, by itself or through the fade
    // below.
    if (bgmGetChannelState(M.channel) == 0) {
        r->position = r->position + 1 >= r->count ? 0 : r->position + 1;
        int index = 0;
        if (r->count >= 2) {
            if (r->position == 0) bgmShuffle(r->count, r->order.get(), &r->last);
            index = r->order.get()[r->position];
        }
        pickCurrent(*r, index);
        const u32 file = trackAt(*r, r->current);
        announce(file);
        SD_playStreamResume(file, M.channel, r->type, M.value);
        M.fading = 0;
        restartStamp();
        return;
    }
    if (M.fading || !M.limitOn) return;
    // With maxTime 3000 and a start stamp of 10, a count of 3010 leaves 0 and plays on; 3011 gives
    // -1 and starts the fade.
    M.remaining = s64(M.maxTime) - (s64(sdrvGetAlarmCount()) - M.playStart);
    if (M.remaining < 0) {
        bgmStopChannel(M.channel, M.fadeOut);
        // Keeps the stop from being asked for again on each update of the fade.
        M.fading = 1;
        // Lets the next pick move on through the list instead of repeating the resumed track.
        M.resumeMode = 0;
    }
}
