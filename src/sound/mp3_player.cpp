/*
 * Plays one MP3 file at a time as a state machine, normally on its own thread. mp3Play and mp3Stop
 * queue commands; mp3ThreadPass takes at most one per pass and otherwise moves the track on by one
 * step, through decode, output, check and feed, until a decode adds no samples. The decoder pulls
 * the file through a buffer inside the player record. mp3Create must come first, since calls that
 * take a player ignore a pointer that is not the current slot. Without a running kernel there is
 * no thread, and the caller steps the passes.
 */
#include "sound/mp3_player.h"

#include "console/audio.h"
#include "console/display.h"
#include "console/io.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/power.h"
#include "kits/streamkit/stream_decoder.h"
#include "runtime/heap.h"
#include "runtime/ms_monitor.h"
#include "sound/mp3_info.h"
#include "sound/sound_output.h"
#include "sound/user_music.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr u32 kPcmBytes = 9216;
// 2304 frames, which is 36 * 64, so rounding a block up to 64 frames never passes the end of the
// buffer.
constexpr u32 kPcmFrames = kPcmBytes / 4;  // 16-bit stereo
constexpr int kQueue = 32;
constexpr int kVolumes = 256;
// Differs from -1, which means no thread, so commands are still accepted for a player stepped by
// hand.
constexpr SceUID kHandThread = -2;         // stepped by hand: no console thread

// One set of codes serves both as queued commands and as the current step. C_PLAY, C_STOP and
// C_DELETE are posted; a playing track cycles through C_DECODE, C_OUTPUT, C_CHECK and C_FEED, and
// C_HOLD parks it.
enum Cmd : u32 { C_IDLE = 0, C_PLAY = 1, C_FEED = 2, C_OUTPUT = 3, C_DECODE = 4, C_END = 5, C_STOP = 7, C_HOLD = 8,
                 C_DELETE = 9, C_CHECK = 10 };

// Channel volume by level, rising almost evenly: level 0 is silent, 63 gives 16384 (half) and 127
// gives 32768 (full).
constexpr std::array<u32, 128> kVolumeTable = {
    0,     524,   753,   1015,  1277,  1540,  1802,  2064,  2293,  2555,  2818,  3080,  3342,  3571,  3833,  4096,
    4358,  4620,  4849,  5111,  5373,  5636,  5898,  6160,  6389,  6651,  6914,  7176,  7438,  7667,  7929,  8192,
    8454,  8716,  8945,  9207,  9469,  9732,  9994,  10256, 10485, 10747, 11010, 11272, 11534, 11763, 12025, 12288,
    12550, 12812, 13041, 13303, 13565, 13828, 14090, 14352, 14581, 14843, 15106, 15368, 15630, 15859, 16121, 16384,
    16646, 16908, 17137, 17399, 17661, 17924, 18186, 18433, 18677, 18939, 19202, 19464, 19726, 19955, 20217, 20480,
    20742, 21004, 21233, 21495, 21757, 22020, 22282, 22544, 22773, 23035, 23298, 23560, 23822, 24051, 24313, 24576,
    24838, 25100, 25329, 25591, 25853, 26116, 26378, 26640, 26869, 27131, 27394, 27656, 27918, 28147, 28409, 28672,
    28934, 29196, 29425, 29687, 29949, 30212, 30474, 30736, 30965, 31227, 31490, 31752, 32014, 32342, 32505, 32768,
};

struct Command {
    u32 code, param, spare;
};

// The decoder area: cleared whenever a track stops or ends.
struct Decoding {
    // `resume` is the step C_HOLD goes back to.
    u32 current = C_IDLE, resume = C_IDLE;
    int file = -1;
    u32 fileSize = 0;
    u32 suspended = 0;
    u32 lastBytes = 0, lastSamples = 0;
    // Both count stereo frames, not bytes or single 16-bit samples.
    u64 decodedTotal = 0, samplesWritten = 0;
    // File offsets that bound the MP3 data without its tags. The offsets feed and readStream take
    // count from streamStart.
    u64 streamStart = 0, streamEnd = 0;
    Mp3Info info{};
    u32 volume = 0, paused = 0;
    // The stream buffer's window of the stream (offsets from its start) and
    // where the decoder will read next.
    u64 bufAt = 0, readNext = 0;
    u32 bufLen = 0, fills = 0;
    std::unique_ptr<SkDecoder> dec;
};

}  // namespace

// The record shared by the calling side, which appends to `queue` and `volumes`, and the player
// thread, which takes from their fronts. The thread owns the steps in `d`; callers write its pause
// flag directly.
struct Mp3Player {
    u32 param = 0;
    u32 channel = 0;
    volatile u32 count = 0;
    // Set while an entry is being written; mp3ThreadPass leaves the queue alone until it is 0
    // again.
    volatile u32 posting = 0;
    volatile u32 state = 0;
    SceUID sema = -1;
    char path[128] = {};
    Command queue[kQueue] = {};
    Decoding d;
    u32 volume = 0;
    volatile u32 volumeCount = 0;
    u32 volumes[kVolumes] = {};
    u64 lastCheckTotal = 0;
    s16 pcm[kPcmFrames * 2] = {};
    alignas(64) u8 stream[kMp3StreamBuffer] = {};
    SceUID thread = -1;
    bool endThread = false;
};

namespace {

Mp3Player* gSlot = nullptr;
volatile u8 gPlaying = 0;
int gNotice = 0;

bool current(const Mp3Player* p) { return p && p == gSlot; }

void post(Mp3Player* p, u32 code) {
    if (!current(p) || p->thread == -1 || p->count >= u32(kQueue)) return;
    if (p->sema >= 0) sceKernelWaitSema(p->sema, 1, nullptr);
    p->posting = 1;
    p->queue[p->count] = {code, 0, 0};
    p->count = p->count + 1;
    p->posting = 0;
    if (p->sema >= 0) sceKernelSignalSema(p->sema, 1);
}

// Assigning a fresh Decoding frees the decoder and puts the step back to C_IDLE, and it also drops
// any pause. The file handle is only forgotten, so it must be closed before this. The volume is
// carried over for the next track.
void clearDecoding(Mp3Player* p) {
    const u32 keepVolume = p->d.volume;
    p->d = Decoding{};
    p->d.volume = keepVolume;
    p->lastCheckTotal = 0;
}

void mute(Mp3Player* p) { sceAudioChangeChannelVolume(int(p->channel), 0, 0); }

s64 readAt(int fd, u64 at, u8* out, u32 n) {
    if (msSeek(fd, s64(at), 0) < 0) return -1;
    return msRead(fd, out, n);
}

// Fills the stream buffer from the file at a stream offset; false when
// nothing could be read.
bool feed(Mp3Player* p, u64 at) {
    const u64 len = p->d.streamEnd - p->d.streamStart;
    // At or past the end the old window stays as it is, so C_FEED may ask for a fill there without
    // harm.
    if (at >= len) return false;
    const s64 got = readAt(p->d.file, p->d.streamStart + at, p->stream, u32(std::min<u64>(kMp3StreamBuffer, len - at)));
    if (got <= 0) {
        // An empty window makes the next read try a fill again instead of serving what the failed
        // read left behind.
        p->d.bufLen = 0;
        return false;
    }
    p->d.bufAt = at;
    p->d.bufLen = u32(got);
    ++p->d.fills;
    return true;
}

// The decoder's reads are served from the stream buffer; a read past what it
// holds asks for a fill there.
s64 readStream(Mp3Player* p, u64 off, u32 n, u8* out) {
    const u64 len = p->d.streamEnd - p->d.streamStart;
    u32 done = 0;
    // A read that straddles the window takes what is left, refills at the next offset and goes on.
    // With a window of 0 to 8192, 500 bytes from 8000 are copied as 192 and then 308.
    while (done < n && off + done < len) {
        const u64 at = off + done;
        if (at < p->d.bufAt || at >= p->d.bufAt + p->d.bufLen) {
            if (!feed(p, at)) break;
        }
        const u32 take = u32(std::min<u64>(n - done, p->d.bufAt + p->d.bufLen - at));
        std::memcpy(out + done, p->stream + (at - p->d.bufAt), take);
        done += take;
    }
    p->d.readNext = off + done;
    // Bytes already copied win over a failed fill. With none copied, 0 means the end of the stream
    // and -1 a read error.
    return done || n == 0 ? s64(done) : (off >= len ? 0 : -1);
}

int openStream(Mp3Player* p) {
    int fd = msOpenAsync(p->path, PSP_O_RDONLY, 0);
    s64 result = -1;
    // The open is polled once per vertical blank, so the thread sleeps while it is pending.
    if (fd >= 0) {
        while (msWaitAsync(fd, &result) == 1) sceDisplayWaitVblankStart();
    }
    if (fd < 0 || result < 0) {
        if (fd >= 0) msClose(fd);
        return -1;
    }
    // From here the handle belongs to the track: the failing returns below leave it open, and
    // endTrack closes it when C_END runs.
    p->d.file = fd;
    const int size = msGetFileSize(fd);
    if (size <= 0) return -1;
    p->d.fileSize = u32(size);
    u8 head[10] = {}, tail[128] = {};
    if (readAt(fd, 0, head, std::min(10, size)) < 0) return -1;
    p->d.streamStart = mp3Id3v2End(head, u64(size));
    p->d.streamEnd = u64(size);
    if (size >= 128 && readAt(fd, u64(size) - 128, tail, 128) == 128 && mp3HasId3v1(tail)) p->d.streamEnd -= 128;
    if (p->d.streamEnd <= p->d.streamStart) return -1;
    u8 first[64] = {};
    const s64 got = readAt(fd, p->d.streamStart, first, u32(std::min<u64>(sizeof first, p->d.streamEnd - p->d.streamStart)));
    // The facts are only kept and logged; a first frame that cannot be parsed does not stop the
    // track.
    if (got > 0 && mp3ReadInfo(first, u32(got), p->d.streamStart, p->d.streamEnd, &p->d.info) == 0)
        logf("music: %s, %d Hz, %d kbit/s, %u s", p->d.info.format, p->d.info.samplingRate, p->d.info.bitRate,
             p->d.info.duration);
    p->d.dec = std::make_unique<SkDecoder>();
    const u64 len = p->d.streamEnd - p->d.streamStart;
    // Filling now finds an unreadable stream before the decoder is opened. The reader below
    // captures p, which outlives it because the decoder is held in p->d.
    if (!feed(p, 0)) return -1;
    auto read = [p](u64 off, u32 n, u8* out) -> s64 { return readStream(p, off, n, out); };
    if (!p->d.dec->open(read, len)) return -1;
    // Muted while idle; the writes' own levels set the volume while it plays.
    sceAudioChangeChannelVolume(int(p->channel), 0x8000, 0x8000);
    p->state = 3;
    return 0;
}

int decodeStep(Mp3Player* p) {
    if (!p->d.dec) return -1;
    const u32 n = p->d.dec->decode(p->pcm, kPcmFrames);
    // Silence after the decoded frames, because outputStep rounds the length up and would
    // otherwise play the tail of the block before.
    std::fill(p->pcm + 2 * n, p->pcm + 2 * kPcmFrames, s16(0));
    p->d.lastSamples = n;
    p->d.lastBytes = n * 4;
    p->d.decodedTotal += n;
    return 0;
}

int outputStep(Mp3Player* p) {
    if (p->d.lastSamples == 0) return 0;
    // The console's audio channels take lengths in multiples of 64 frames: 100 decoded frames go
    // out as 128, while 1152 stay 1152.
    const int samples = int((p->d.lastSamples + 63) / 64 * 64);
    sceAudioSetChannelDataLen(int(p->channel), samples);
    // A pause can be set from another thread after the pass has tested for it; the block is then
    // written silent.
    const int level = p->d.paused ? 0 : int(p->d.volume);
    // The blocking write paces the loop during a track, since soundThread waits for a vertical
    // blank only when idle.
    sceAudioOutputPannedBlocking(int(p->channel), level, level, p->pcm);
    p->d.samplesWritten += p->d.lastSamples;
    return 0;
}

// Closes the file before clearDecoding resets the track. A stop leads to state 0, while a track
// that ended by itself or failed to open leads to 5; mp3Play accepts both.
void endTrack(Mp3Player* p, bool stop) {
    mute(p);
    const bool open = p->state == 1 || p->state == 3;
    if (p->d.file >= 0 && (open || stop)) msClose(p->d.file);
    p->d.file = -1;
    clearDecoding(p);
    p->state = stop ? 0 : open ? 5 : 0;
    gPlaying = 0;
}

// Only marks the track as over; the next pass reaches C_END, which closes the file and clears up.
void fail(Mp3Player* p) {
    gPlaying = 0;
    p->d.current = C_END;
}

}  // namespace

// One pass of the player thread's loop (without its vblank wait). False once
// the thread is to end.
bool mp3ThreadPass(Mp3Player* p) {
    if (!p || p != gSlot) return false;
    // Notice 1 stays set until the resume, so a track opened during a suspend is held too,
    // although endTrack clears the flag. Notice 2 is used up by one pass.
    if (gNotice == 1) p->d.suspended = 1;
    if (gNotice == 2) {
        gNotice = 0;
        p->d.suspended = 0;
    }
    // A C_PLAY at the front waits until the track before it is torn down, and holds back the
    // commands behind it. Other commands replace the current step at once, even C_HOLD.
    if (p->count > 0 && !p->posting && !(p->queue[0].code == C_PLAY && p->d.current != C_IDLE)) {
        p->d.current = p->queue[0].code;
        p->param = p->queue[0].param;
        if (p->sema >= 0) sceKernelWaitSema(p->sema, 1, nullptr);
        std::memmove(p->queue, p->queue + 1, sizeof(Command) * (kQueue - 1));
        p->count = p->count - 1;
        if (p->sema >= 0) sceKernelSignalSema(p->sema, 1);
    }
    // One level is taken per pass, so levels queued during a track are applied in order.
    if (p->volumeCount > 0) {
        p->d.volume = p->volumes[0];
        std::memmove(p->volumes, p->volumes + 1, sizeof(u32) * (kVolumes - 1));
        p->volumeCount = p->volumeCount - 1;
    }
    switch (p->d.current) {
    case C_PLAY:
        if (openStream(p) == 0) {
            gPlaying = 1;
            p->d.current = C_DECODE;
        } else {
            fail(p);
        }
        break;
    case C_DECODE: case C_OUTPUT: case C_FEED:
        if (p->d.paused || p->d.suspended) {
            // Remembering the step lets the track go on exactly where it was held, with no block
            // skipped or decoded twice.
            p->d.resume = p->d.current;
            p->d.current = C_HOLD;
            break;
        }
        if (p->d.current == C_DECODE) {
            // The comma runs fail and still returns true, so a decode error ends the track but not
            // the thread.
            if (decodeStep(p) != 0) return fail(p), true;
            p->d.current = C_OUTPUT;
        } else if (p->d.current == C_OUTPUT) {
            outputStep(p);
            p->d.current = C_CHECK;
        } else {
            // Step 2: when the decoder's next read lies past the buffer's
            // last quarter, the buffer moves on to it.
            const u64 end = p->d.bufAt + p->d.bufLen;
            // With a full window from 0 to 8192, a next read at 6144 leaves the buffer alone and
            // one at 6145 moves it.
            if (p->d.readNext + kMp3StreamBuffer / 4 > end) feed(p, p->d.readNext);
            p->d.current = C_DECODE;
        }
        gPlaying = 1;
        break;
    case C_CHECK:
        if (p->d.decodedTotal < p->d.samplesWritten) p->d.samplesWritten = p->d.decodedTotal;
        // An unchanged total means the last decode gave no frames, which is how the end of the
        // track is found.
        if (p->d.decodedTotal == p->lastCheckTotal) {
            p->d.current = C_END;
            break;
        }
        p->lastCheckTotal = p->d.decodedTotal;
        gPlaying = 1;
        p->d.current = C_FEED;
        break;
    case C_HOLD:
        if (p->d.paused || p->d.suspended) {
            // The tick keeps the console from going to sleep by itself during a pause. The 1 ms
            // delay gives up the processor, as nothing else in this step waits.
            sceKernelPowerTick(0);
            if (p->thread != kHandThread) sceKernelDelayThread(1000);
        } else {
            p->d.current = p->d.resume;
        }
        break;
    case C_END: endTrack(p, false); break;
    case C_STOP: endTrack(p, true); break;
    case C_DELETE:
        endTrack(p, true);
        return false;
    default: break;
    }
    return true;
}

namespace {

// The thread reads the slot itself, so a deleted player ends it.
int soundThread(SceSize, void*) {
    for (;;) {
        Mp3Player* p = gSlot;
        if (p && p->d.current == C_IDLE) sceDisplayWaitVblankStart();
        p = gSlot;
        if (!p || p->endThread) break;
        if (!mp3ThreadPass(p)) break;
    }
    return 0;
}

// Posts C_DELETE and lets the commands queued before it run first. A hand-stepped player is driven
// here until that pass returns false. A real thread must have ended before it can be deleted, so
// this must not be called on the player thread.
void stopThread(Mp3Player* p) {
    if (!p || p->thread == -1) return;
    if (p->thread == kHandThread) {
        post(p, C_DELETE);
        while (mp3ThreadPass(p)) {}
        p->thread = -1;
        return;
    }
    post(p, C_DELETE);
    sceKernelWaitThreadEnd(p->thread, nullptr);
    sceKernelDeleteThread(p->thread);
    p->thread = -1;
}

}  // namespace

Mp3Player* mp3Create(int slot, int channel) {
    if (slot != 0) return nullptr;
    // A second create returns the existing player and ignores the channel asked for.
    if (gSlot) return gSlot;
    // The record lives in heap 1 on a 64-byte boundary: the fall-back order would
    // put it in whichever heap is open at boot and starve that heap's owner.
    void* at = memAllocAligned(1, 64, u32(sizeof(Mp3Player)));
    if (!at) {
        logf("mp3: no memory for the player record (%u bytes)", unsigned(sizeof(Mp3Player)));
        return nullptr;
    }
    gSlot = new (at) Mp3Player{};
    gSlot->channel = u32(channel);
    // Starts at 1 with a maximum of 1, so it works as a lock on the queue. Without the kernel it
    // stays -1 and the locking is skipped.
    if (kernel::running()) gSlot->sema = sceKernelCreateSema("Mp3_sema", 0, 1, 1, nullptr);
    if (sceAudioChReserve(channel, int(kPcmFrames), PSP_AUDIO_FORMAT_STEREO) < 0)
        logf("mp3: output channel %d is taken", channel);
    mute(gSlot);
    gSlot->d.volume = kVolumeTable[127];
    gSlot->state = 0;
    mp3StartThread(0);
    return gSlot;
}

void mp3StartThread(int slot) {
    if (slot != 0 || !gSlot || gSlot->thread != -1) return;
    gSlot->endThread = false;
    if (!kernel::running()) {
        gSlot->thread = kHandThread;
        return;
    }
    gSlot->thread = sceKernelCreateThread("Mp3 Sound Thread", soundThread, 17, 32 * 1024, 0, nullptr);
    // Back to -1 on failure, which makes mp3Play and post refuse and lets a later call try again.
    if (gSlot->thread < 0 || sceKernelStartThread(gSlot->thread, 0, nullptr) < 0) gSlot->thread = -1;
}

void mp3Play(Mp3Player* p, const char* path) {
    if (!current(p) || (p->state != 0 && p->state != 5)) return;
    std::snprintf(p->path, sizeof p->path, "%s", path ? path : "");
    if (p->thread == -1 || p->count >= u32(kQueue)) return;
    // Set before posting, so a second mp3Play is refused at once and the thread's own state 3 is
    // not overwritten by a late 1.
    p->state = 1;
    post(p, C_PLAY);
}

void mp3Stop(Mp3Player* p) {
    if (current(p) && p->state != 0 && p->state != 5) post(p, C_STOP);
}
void mp3StopCurrent() { mp3Stop(gSlot); }

u32 mp3VolumeOf(int level) { return kVolumeTable[size_t(std::clamp(level, 0, 127))]; }

void mp3SetVolume(Mp3Player* p, int level) {
    if (!current(p) || p->volumeCount >= u32(kVolumes)) return;
    const u32 v = mp3VolumeOf(level);
    // With no track running only the last level matters, so it replaces the queue; during a track
    // levels are appended, and dropped once 256 are waiting.
    if (p->state == 0 || p->state == 5) {
        p->volumes[0] = v;
        p->volumeCount = 1;
    } else {
        p->volumes[p->volumeCount] = v;
        p->volumeCount = p->volumeCount + 1;
    }
}

void mp3SetPause(Mp3Player* p, int on) {
    if (current(p) && p->state != 0 && p->state != 5) p->d.paused = on != 0;
}

u32 mp3StreamFills(const Mp3Player* p) { return current(p) ? p->d.fills : 0; }

int mp3GetState(Mp3Player* p) { return current(p) ? int(p->state) : 0; }
// Stays 1 while a track is held by a pause or suspend; only fail and endTrack clear it.
int mp3IsPlaying() { return gPlaying; }

void mp3Delete(Mp3Player* p) {
    if (!current(p)) return;
    // The thread has to end first, while gSlot is still set, because post and mp3ThreadPass check
    // it. The destructor is called by hand since the record was built in place in heap memory.
    stopThread(p);
    if (p->sema >= 0) sceKernelDeleteSema(p->sema);
    sceAudioChRelease(int(p->channel));
    p->~Mp3Player();
    memFree(p);
    gSlot = nullptr;
}

// Ends the thread but keeps the record, so mp3StartThread can start it again.
void mp3EndThread(int slot) {
    if (slot == 0 && gSlot) stopThread(gSlot);
}

void mp3SetUserMusicPause(int on) {
    if (strmGetMode(1) == 2) strmSetPause(1, on);
}

void mp3NotifySuspend() { gNotice = 1; }
void mp3NotifyResume() { gNotice = 2; }
int mp3PowerNotice() { return gNotice; }

namespace {
s32 gSource = 0;
u32 gSourceWords[2] = {};   // the music-source table's two per-channel words
}  // namespace

int mp3SelectSource(int source) {
    // Choosing the same source again leaves the streams playing and returns 0, even for source 0.
    if (source == gSource) return 0;
    strmStop(0);
    strmStop(1);
    if (gSourceWords[0] || gSourceWords[1]) gSourceWords[0] = gSourceWords[1] = 0;
    gSource = source;
    return source == 0 ? 1 : 0;
}

int mp3GetSource() { return gSource; }
void mp3SetSourceWord(int channel, u32 value) {
    if (channel == 0 || channel == 1) gSourceWords[channel] = value;
}
u32 mp3SourceWord(int channel) { return channel == 0 || channel == 1 ? gSourceWords[channel] : 0; }
