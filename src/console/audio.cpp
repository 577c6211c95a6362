/*
 * Mixes the blocks written to the channels into one queue of stereo sums and hands them, clamped
 * to 16 bits, to the open back end. The output calls meet in output(), which first consumes what
 * the kernel clock has made due, then adds its block and sleeps until that block's start.
 * Positions are absolute sink frames, with base the first one not yet consumed. Volume changes
 * reach sound already mixed through rampQueued, which works from the copies kept per channel. One
 * mutex guards the shared Sink, and the helpers that take a Sink& expect it to be held.
 */
#include "console/audio.h"

#include "console/kernel.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <unistd.h>

namespace {

// Index 8, one past the plain channels. validCh refuses it, so the wave library's volumes cannot
// be changed for this slot and stay at 0x8000.
constexpr int kSrc = kAudioChannels;  // the converting channel's slot

// A buffer a channel has queued, kept until it has played, so that a volume
// change reaches what is still to be heard.
struct Queued {
    u64 start = 0;
    int left = 0, right = 0;   // the output call's volumes
    std::vector<s16> frames;   // stereo
};

// A volume change reaches queued sound over this many frames: a step in level
// would be a click.
constexpr u64 kVolumeRamp = 256;

struct Channel {
    bool reserved = false;
    bool mono = false;
    int samples = 0;
    int left = 0x8000, right = 0x8000;  // wave library volumes
    u64 queueEnd = 0;                    // sink frame where its queued data ends
    std::deque<Queued> queued;
    // -1 means there is no block to ramp from, so the next one starts at its own volume.
    int lastLeft = -1, lastRight = -1;   // output volumes of the block ending at queueEnd
};

enum class Back { Null, Capture, Wav, Device };

struct Sink {
    std::mutex lock;
    Channel ch[kAudioChannels + 1];
    bool waveOn = false;
    // Frames not yet consumed, from frame `base` on (interleaved stereo).
    std::deque<s32> pending;
    // Sink frame of the front of pending; sample k of pending belongs to frame base + k / 2.
    u64 base = 0;
    u64 bootSeen = 0;
    u64 runBase = 0;   // the frame the run's sound began at
    Back back = Back::Null;
    std::vector<s16> capture;
    std::FILE* wav = nullptr;
    std::string wavPath;
    bool wavFailed = false;
    u64 wavFrames = 0;
    std::function<void(const s16*, u32)> device;
};

Sink& sink() {
    static Sink s;
    return s;
}

bool clocked() { return kernel::running(); }

u64 nowFrame() { return clocked() ? kernel::now() * kAudioRate / 1000000 : 0; }

// Rounds up where nowFrame rounds down, so a thread woken at this time finds the frame due. Frame
// 256 gives 5805 us, which nowFrame turns back into 256; 5804 us would still give 255.
u64 frameTimeUs(u64 frame) { return (frame * 1000000 + kAudioRate - 1) / kAudioRate; }

void emit(Sink& s, const s16* frames, u32 count) {
    switch (s.back) {
    case Back::Null: break;
    case Back::Capture: s.capture.insert(s.capture.end(), frames, frames + 2 * count); break;
    case Back::Wav:
        // A frame is 4 bytes, two s16 samples. After one short write nothing more is written, but
        // wavFrames goes on counting so that close still works out the run's length.
        if (s.wav && !s.wavFailed && std::fwrite(frames, 4, count, s.wav) != count) s.wavFailed = true;
        s.wavFrames += count;
        break;
    case Back::Device:
        if (s.device) s.device(frames, count);
        break;
    }
}

// Hands frames [base, upTo) to the back end; frames nobody wrote are silent.
void consume(Sink& s, u64 upTo) {
    s16 buf[2 * 512];
    // Works in pieces of 512 frames and does nothing if upTo is not past base. The sums are
    // clamped only here, after all channels are in: 30000 + 10000 goes out as 32767.
    while (s.base < upTo) {
        const u32 n = u32(std::min<u64>(upTo - s.base, 512));
        for (u32 i = 0; i < 2 * n; ++i) {
            s32 v = 0;
            if (!s.pending.empty()) {
                v = s.pending.front();
                s.pending.pop_front();
            }
            buf[i] = s16(std::clamp(v, -32768, 32767));
        }
        emit(s, buf, n);
        s.base += n;
    }
}

// A new kernel starts its clock at 0: the timeline follows it.
void followBoot(Sink& s) {
    if (!clocked() || s.bootSeen == kernel::bootCount()) return;
    s.bootSeen = kernel::bootCount();
    const u64 f = nowFrame();
    // Only a clock that lies behind base rewinds the timeline. The channels' queue positions
    // belong to the old timeline and must go with it, or new blocks would wait for frames far
    // ahead.
    if (s.base > f) {
        s.pending.clear();
        s.base = f;
        for (Channel& c : s.ch) c.queueEnd = 0, c.queued.clear();
    }
}

bool validCh(int ch) { return ch >= 0 && ch < kAudioChannels; }

// Queues one buffer on a channel and blocks until the one before it is taken.
int output(int slot, int left, int right, const void* buf) {
    Sink& s = sink();
    u64 start = 0;
    int samples = 0;
    {
        std::lock_guard<std::mutex> g(s.lock);
        followBoot(s);
        Channel& c = s.ch[slot];
        if (!c.reserved) return SCE_AUDIO_ERROR_NOT_INITIALIZED;
        if (left < 0 || left > kAudioVolumeMax || right < 0 || right > kAudioVolumeMax)
            return SCE_AUDIO_ERROR_INVALID_VOLUME;
        const u64 now = nowFrame();
        consume(s, now);
        samples = c.samples;
        // A writer in time continues where its last block ends; a late one starts now, leaving a
        // silent gap. With queueEnd 1000 and now 900, a block of 256 takes frames 1000 to 1255.
        // Without a clock now is 0, and base keeps the block from landing on frames already
        // consumed.
        start = std::max({c.queueEnd, now, s.base});
        while (!c.queued.empty() && c.queued.front().start + c.queued.front().frames.size() / 2 <= s.base)
            c.queued.pop_front();
        if (buf) {
            // 0x8000 is full level in both factors: an output volume of 0x4000 under a wave volume
            // of 0x8000 gives 0x4000, half level.
            const s64 l = s64(left) * c.left >> 15, r = s64(right) * c.right >> 15;
            // Counted in samples, two a frame. The queue only grows here, with zeros, because
            // another channel may already have mixed further ahead; for the same reason the block
            // is added, not stored.
            const u64 need = (start + u64(samples) - s.base) * 2;
            if (s.pending.size() < need) s.pending.resize(need, 0);
            const s16* in = static_cast<const s16*>(buf);
            const u64 at = (start - s.base) * 2;
            // A block that goes on from the last one at another volume ramps from
            // that one's volume, so that a fade by blocks is no staircase of clicks.
            const bool onFrom = start == c.queueEnd && c.lastLeft >= 0 && (c.lastLeft != left || c.lastRight != right);
            // Both ends of the ramp use the present wave volume, so only a step in the output
            // volume is smoothed here; a wave volume change is left to rampQueued.
            const s64 l0 = onFrom ? s64(c.lastLeft) * c.left >> 15 : l, r0 = onFrom ? s64(c.lastRight) * c.right >> 15 : r;
            const int ramp = onFrom ? std::min(samples, int(kVolumeRamp)) : 0;
            Queued q{start, left, right, std::vector<s16>(size_t(samples) * 2)};
            for (int i = 0; i < samples; ++i) {
                const s32 a = c.mono ? in[i] : in[2 * i], b = c.mono ? in[i] : in[2 * i + 1];
                // From 0 to 0x8000 over 256 frames, frame 64 gets 0x2000. A block shorter than
                // kVolumeRamp completes the ramp within its own length.
                const s64 li = i < ramp ? l0 + (l - l0) * i / ramp : l, ri = i < ramp ? r0 + (r - r0) * i / ramp : r;
                s.pending[at + 2 * u64(i)] += s32(a * li >> 15);
                s.pending[at + 2 * u64(i) + 1] += s32(b * ri >> 15);
                // Kept before any volume is applied, and with mono spread to both sides, so that
                // rampQueued can work out the block's share of the mix again at another level.
                q.frames[2 * size_t(i)] = s16(a);
                q.frames[2 * size_t(i) + 1] = s16(b);
            }
            c.queued.push_back(std::move(q));
        }
        // A null buffer also moves the end on: it queues that many silent frames, and the block
        // after it does not ramp.
        c.queueEnd = start + u64(samples);
        c.lastLeft = buf ? left : -1;
        c.lastRight = buf ? right : -1;
        // With no clock to wait for, the block is consumed at once, so blocks written to different
        // channels follow one another instead of mixing.
        if (!clocked()) consume(s, c.queueEnd);
    }
    // The lock has been given up before the sleep, so other threads can write while this one
    // waits. The wait lasts until this block starts, which is when the channel's previous one has
    // been taken; on an idle channel there is none.
    if (clocked()) {
        const u64 due = frameTimeUs(start), now = kernel::now();
        if (due > now) sceKernelDelayThread(SceUInt(due - now));
    }
    return samples;
}

int restLen(int slot) {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    const Channel& c = s.ch[slot];
    if (!c.reserved) return SCE_AUDIO_ERROR_NOT_INITIALIZED;
    const u64 now = std::max(nowFrame(), s.base);
    return c.queueEnd > now ? int(c.queueEnd - now) : 0;
}

// The channel's sound still queued from `from` on goes from the old wave
// volumes to the new ones over kVolumeRamp frames.
void rampQueued(Sink& s, Channel& c, u64 from, int oldLeft, int oldRight) {
    for (const Queued& q : c.queued) {
        const u64 n = q.frames.size() / 2;
        for (u64 f = std::max({q.start, from, s.base}); f < q.start + n; ++f) {
            // Counted from the moment of the change, not from the block's start, so one ramp runs
            // on across several queued blocks.
            const u64 into = f - from;
            const u64 i = f - q.start, at = (f - s.base) * 2;
            if (at + 1 >= s.pending.size()) break;
            const int vol[2] = {q.left, q.right}, was[2] = {oldLeft, oldRight}, now[2] = {c.left, c.right};
            for (int k = 0; k < 2; ++k) {
                const s64 before = s64(vol[k]) * was[k] >> 15;
                const s64 target = s64(vol[k]) * now[k] >> 15;
                const s64 after = into >= kVolumeRamp ? target : before + (target - before) * s64(into) / s64(kVolumeRamp);
                const s32 x = q.frames[2 * i + u64(k)];
                // Adds only the difference between new and old share, leaving the other channels'
                // part of the sum alone. A sample of 10000 going from 0x8000 to 0x4000 adds -5000.
                // The caller must have put the new volumes into the channel beforehand, since they
                // are read as the target.
                s.pending[at + u64(k)] += s32(x * after >> 15) - s32(x * before >> 15);
            }
        }
    }
}

void closeBack(Sink& s) {
    if (s.wav) {
        // The frame count is known only now, so the header written on opening is replaced. A
        // failure stays in wavFailed for close to report. Captured frames are kept and can still
        // be read afterwards.
        u8 h[44];
        audio::wavHeader(h, s.wavFrames);
        if (std::fseek(s.wav, 0, SEEK_SET) != 0 || std::fwrite(h, 1, 44, s.wav) != 44) s.wavFailed = true;
        if (std::fclose(s.wav) != 0) s.wavFailed = true;
        s.wav = nullptr;
    }
    s.device = nullptr;
    s.back = Back::Null;
}

}  // namespace

int sceAudioChReserve(int ch, int samples, int format) {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    if (ch == -1) {
        // Runs downwards without stopping, so the last match, the lowest free channel, wins.
        for (int i = kAudioChannels - 1; i >= 0; --i)
            if (!s.ch[i].reserved) ch = i;
        if (ch == -1) return SCE_AUDIO_ERROR_NO_CHANNELS_AVAILABLE;
    }
    if (!validCh(ch)) return SCE_AUDIO_ERROR_INVALID_CHANNEL;
    if (s.ch[ch].reserved) return SCE_AUDIO_ERROR_OUTPUT_BUSY;
    if (samples < kAudioSampleMin || samples > kAudioSampleMax || samples % 64 != 0)
        return SCE_AUDIO_ERROR_OUTPUT_SAMPLE_DATA_SIZE_NOT_ALIGNED;
    if (format != PSP_AUDIO_FORMAT_STEREO && format != PSP_AUDIO_FORMAT_MONO) return SCE_AUDIO_ERROR_INVALID_FORMAT;
    Channel& c = s.ch[ch];
    // Wave volumes return to 0x8000 and the old queue records go. Sound already mixed for an
    // earlier user still plays, but volume changes no longer reach it.
    c = Channel{};
    c.reserved = true;
    c.mono = format == PSP_AUDIO_FORMAT_MONO;
    c.samples = samples;
    return ch;
}

int sceAudioChRelease(int ch) {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    if (!validCh(ch)) return SCE_AUDIO_ERROR_INVALID_CHANNEL;
    if (!s.ch[ch].reserved) return SCE_AUDIO_ERROR_CHANNEL_NOT_RESERVED;
    s.ch[ch].reserved = false;
    s.ch[ch].lastLeft = s.ch[ch].lastRight = -1;
    return 0;
}

int sceAudioSetChannelDataLen(int ch, int samples) {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    if (!validCh(ch)) return SCE_AUDIO_ERROR_INVALID_CHANNEL;
    if (!s.ch[ch].reserved) return SCE_AUDIO_ERROR_CHANNEL_NOT_RESERVED;
    if (samples < kAudioSampleMin || samples > kAudioSampleMax || samples % 64 != 0)
        return SCE_AUDIO_ERROR_OUTPUT_SAMPLE_DATA_SIZE_NOT_ALIGNED;
    // Holds from the next block on; blocks already queued keep their own length.
    s.ch[ch].samples = samples;
    return 0;
}

int sceAudioChangeChannelVolume(int ch, int left, int right) { return sceWaveAudioSetVolume(ch, left, right); }

int sceAudioOutputPannedBlocking(int ch, int left, int right, const void* buf) {
    if (!validCh(ch)) return SCE_AUDIO_ERROR_INVALID_CHANNEL;
    return output(ch, left, right, buf);
}

int sceAudioOutputBlocking(int ch, int volume, const void* buf) { return sceAudioOutputPannedBlocking(ch, volume, volume, buf); }

int sceAudioGetChannelRestLen(int ch) {
    if (!validCh(ch)) return SCE_AUDIO_ERROR_INVALID_CHANNEL;
    return restLen(ch);
}

int sceAudioOutput2Reserve(int samples) {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.ch[kSrc].reserved) return SCE_AUDIO_ERROR_OUTPUT_BUSY;
    if (samples < 17 || samples > 4111) return SCE_AUDIO_ERROR_OUTPUT_SAMPLE_DATA_SIZE_NOT_ALIGNED;
    s.ch[kSrc] = Channel{};
    s.ch[kSrc].reserved = true;
    s.ch[kSrc].samples = samples;
    return 0;
}

int sceAudioOutput2Release() {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.ch[kSrc].reserved) return SCE_AUDIO_ERROR_NOT_INITIALIZED;
    s.ch[kSrc].reserved = false;
    return 0;
}

int sceAudioOutput2ChangeLength(int samples) {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.ch[kSrc].reserved) return SCE_AUDIO_ERROR_NOT_INITIALIZED;
    if (samples < 17 || samples > 4111) return SCE_AUDIO_ERROR_OUTPUT_SAMPLE_DATA_SIZE_NOT_ALIGNED;
    s.ch[kSrc].samples = samples;
    return 0;
}

int sceAudioOutput2OutputBlocking(int volume, const void* buf) { return output(kSrc, volume, volume, buf); }

int sceAudioOutput2GetRestSample() { return restLen(kSrc); }

int sceWaveInit() {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    s.waveOn = true;
    for (int i = 0; i < kAudioChannels; ++i) s.ch[i].left = s.ch[i].right = 0x8000;
    return 0;
}

int sceWaveExit() {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    s.waveOn = false;
    return 0;
}

int sceWaveStart(int samples) { return samples > 0 ? 0 : SCE_AUDIO_ERROR_OUTPUT_SAMPLE_DATA_SIZE_NOT_ALIGNED; }
int sceWaveStop() { return 0; }

int sceWaveAudioSetVolume(int ch, int left, int right) {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    if (!validCh(ch)) return SCE_AUDIO_ERROR_INVALID_CHANNEL;
    if (left < 0 || left > 0x8000 || right < 0 || right > 0x8000) return SCE_AUDIO_ERROR_INVALID_VOLUME;
    Channel& c = s.ch[ch];
    const int oldLeft = c.left, oldRight = c.right;
    c.left = left;
    c.right = right;
    // The ramp starts at the present frame, or at base if that is further on, because earlier
    // frames are already due or consumed.
    if (c.reserved && (left != oldLeft || right != oldRight)) rampQueued(s, c, std::max(nowFrame(), s.base), oldLeft, oldRight);
    return 0;
}

int sceWaveAudioGetVolume(int ch, int* left, int* right) {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    if (!validCh(ch) || !left || !right) return SCE_AUDIO_ERROR_INVALID_CHANNEL;
    *left = s.ch[ch].left;
    *right = s.ch[ch].right;
    return 0;
}

namespace audio {

void openNull() {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    closeBack(s);
}

void openCapture() {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    closeBack(s);
    s.back = Back::Capture;
    s.capture.clear();
}

bool openWav(const std::string& path, std::string& error) {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    // The previous back end is closed before the new file is tried, so a failed open leaves the
    // null back end in place.
    closeBack(s);
    s.wav = std::fopen(path.c_str(), "wb");
    if (!s.wav) {
        error = path + ": cannot be written";
        return false;
    }
    u8 h[44];
    wavHeader(h, 0);
    s.wavFailed = std::fwrite(h, 1, 44, s.wav) != 44;
    s.wavFrames = 0;
    s.wavPath = path;
    s.back = Back::Wav;
    return true;
}

void openDevice(std::function<void(const s16*, u32)> feed) {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    closeBack(s);
    // The feed is called from consume with the sink's mutex held, so it must not call back into
    // functions that lock it.
    s.device = std::move(feed);
    s.back = Back::Device;
}

void beginRun() {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    followBoot(s);
    // Start-up sound has to reach the back end before the rewind below. Consumed later, it would
    // land in the run's part of the file. Bytes left over from a longer start-up are cut off in
    // close.
    consume(s, nowFrame());
    s.runBase = nowFrame();
    if (s.back == Back::Wav && s.wav) {
        if (std::fseek(s.wav, 44, SEEK_SET) != 0) s.wavFailed = true;
        s.wavFrames = 0;
    }
    s.capture.clear();
}

bool close(u64 totalFrames, std::string& error) {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.back == Back::Wav) {
        // Frames already queued count towards the end; the rest is silence.
        if (s.wavFrames < totalFrames) consume(s, s.base + (totalFrames - s.wavFrames));
        const u64 keep = std::min(s.wavFrames, totalFrames);
        // Must be set before closeBack, which takes the header's length from it. The file is cut
        // only after it has been closed and its buffer flushed: 1000 frames leave 4044 bytes.
        s.wavFrames = keep;
        const std::string path = s.wavPath;
        closeBack(s);
        bool ok = !s.wavFailed && ::truncate(path.c_str(), off_t(44 + keep * 4)) == 0;
        s.wavFailed = false;
        if (!ok) error = path + ": write failed";
        return ok;
    }
    closeBack(s);
    return true;
}

bool close() {
    std::string e;
    // A total of 0 cuts an open WAV file down to its 44-byte header.
    return close(0, e);
}

u64 runFrames() {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    const u64 now = nowFrame();
    return now > s.runBase ? now - s.runBase : 0;
}

u64 framesConsumed() {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    return s.base;
}

std::vector<s16> captured() {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    return s.capture;
}

void clearCaptured() {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    s.capture.clear();
}

void newSound(int ch) {
    if (!validCh(ch)) return;
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    // Makes the ramp test in output fail for the next block, so call it before writing that block.
    // Queued sound is not touched.
    s.ch[ch].lastLeft = s.ch[ch].lastRight = -1;
}

void fadeQueued(int ch) {
    if (!validCh(ch)) return;
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    Channel& c = s.ch[ch];
    if (!c.reserved) return;
    const int left = c.left, right = c.right;
    // rampQueued reads its target from the channel, so the volumes are 0 just for this call and
    // then put back for later blocks. The ramp takes 256 frames, about 5.8 ms, and what is queued
    // beyond it is silent. queueEnd stays, so the writer's pacing does not change.
    c.left = c.right = 0;
    rampQueued(s, c, std::max(nowFrame(), s.base), left, right);
    c.left = left;
    c.right = right;
    c.queued.clear();   // faded: no later volume change reaches it
}

void reset() {
    Sink& s = sink();
    std::lock_guard<std::mutex> g(s.lock);
    for (Channel& c : s.ch) c = Channel{};
    s.pending.clear();
    s.base = 0;
    // Marks the running boot as seen, so followBoot does not take it for a new one. The back end
    // stays open.
    s.bootSeen = clocked() ? kernel::bootCount() : 0;
    s.waveOn = false;
}

void wavHeader(u8 h[44], u64 frames) {
    constexpr u32 kChannels = 2, kBytes = 2;
    // The RIFF size field holds 36 plus the data bytes in 32 bits, which caps the count at
    // 1073741814 frames. For 1000 frames the data size is 4000 and the RIFF size 4036.
    frames = std::min<u64>(frames, (0xffffffffull - 36) / (kChannels * kBytes));
    const u32 data = u32(frames * kChannels * kBytes);
    auto put4 = [&](int at, const char* t) { std::copy(t, t + 4, h + at); };
    put4(0, "RIFF");
    wrU32(h + 4, 36 + data);
    put4(8, "WAVE");
    put4(12, "fmt ");
    wrU32(h + 16, 16);
    wrU16(h + 20, 1);  // PCM
    wrU16(h + 22, kChannels);
    wrU32(h + 24, kAudioRate);
    wrU32(h + 28, kAudioRate * kChannels * kBytes);
    wrU16(h + 32, kChannels * kBytes);
    wrU16(h + 34, 16);
    put4(36, "data");
    wrU32(h + 40, data);
}

}  // namespace audio
