/*
 * Plays sound streams from device files, archive members or memory blocks on the console's audio
 * channels. A start call records the source in a handle and marks it starting; the next skServer
 * opens it through an SkDecoder, whose reads come back here to the file kit or to memory. Decoded
 * grains then go to the handle's channel from the kit's own thread, or from skServer when there is
 * no such thread. Calls and thread share the handle table, guarded by one lock that is let go
 * while a grain is output.
 */
#include "kits/streamkit/streamkit.h"

#include "console/audio.h"
#include "console/kernel.h"
#include "console/log.h"
#include "kits/fskit/fskit.h"
#include "kits/streamkit/stream_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Frames in one output call. Channels are reserved with this length, so a buffer passed to them
// must hold this many stereo frames.
constexpr u32 kGrain = 1024;

enum class Source { None, Name, Afs, Mem };

// The decoder's reader may point at the handle itself or into its whole buffer, so a handle stays
// in its table slot and whole must not change while dec is alive.
struct Handle {
    bool used = false;
    int state = SK_STATE_IDLE;
    bool paused = false;
    int attenuation = 0;
    int channel = -1;
    Source source = Source::None;
    std::string path;
    s32 binder = 0;
    u32 index = 0;
    const u8* mem = nullptr;
    u32 memSize = 0;
    std::unique_ptr<SkDecoder> dec;   // the open stream, decoded as it plays
    std::vector<u8> whole;            // a compressed member, which loads only whole
    size_t highWater = 0;             // the most bytes its decoding held at once
};

struct Kit {
    std::recursive_mutex lock;
    Handle h[kSkHandles];
    bool initialised = false;
    SceUID thread = -1;
    volatile bool run = false;
};

Kit K;

bool valid(SkHandle h) { return h >= 0 && h < kSkHandles && K.h[h].used; }

constexpr s64 kWholeMemberMax = 64 * 1024 * 1024;

// One load through the file kit, waited for; the bytes it read, -1 on a failure.
s64 fsRead(const Handle& h, u64 offset, u32 n, u8* out) {
    const FsLoader l = fsLoaderCreate();
    if (!l || offset > 0xffffffffu) return -1;
    const int r = h.source == Source::Afs ? fsLoadById(l, h.binder, h.index, u32(offset), n, out)
                                          : fsLoad(l, 0, h.path.c_str(), u32(offset), n, out);
    int st = r == 0 ? fsLoaderStatus(l) : kFsStatusError;
    // Polling is what carries the load out, so this loop drives it as well as waits. The bound
    // matters while the file kit's I/O is stopped: the load then stays busy, and the read ends as
    // a failure instead of hanging with the lock held.
    for (int i = 0; st == kFsStatusBusy && i < 1000; ++i) st = fsLoaderStatus(l);
    const s64 got = st == kFsStatusComplete ? fsLoaderLoadedSize(l) : -1;
    fsLoaderDestroy(l);
    return got;
}

// What the decoder reads: the memory block, the file or member a chunk at a
// time, or a compressed member loaded whole.
bool openReader(Handle& h, SkReadFn* read, u64* size) {
    auto fromMemory = [](const u8* base, u64 total) {
        return [base, total](u64 off, u32 n, u8* out) -> s64 {
            // An offset at or past the end answers 0, which the decoder takes as the end of input.
            // A read across the end is cut: 16 bytes at offset 96 of 100 give 4.
            if (off >= total) return 0;
            const u64 k = std::min<u64>(n, total - off);
            std::memcpy(out, base + off, size_t(k));
            return s64(k);
        };
    };
    if (h.source == Source::Mem) {
        if (!h.mem) return false;
        *read = fromMemory(h.mem, h.memSize);
        *size = h.memSize;
        return true;
    }
    const s64 total = h.source == Source::Afs ? fsFileSizeById(h.binder, h.index) : fsFileSize(0, h.path.c_str());
    if (total <= 0) return false;
    // A compressed member refuses a read of part of it: it is loaded whole at once.
    if (h.source != Source::Afs || !fsIsCompressedById(h.binder, h.index)) {
        // A known size does not prove the data can be read, so up to 16 bytes are tried before the
        // source is accepted.
        u8 probe[16];
        if (fsRead(h, 0, u32(std::min<s64>(total, 16)), probe) < 0) return false;
        // The reader looks up path, binder and index at each read. The start calls change these
        // under the lock that decoding also holds, and drop the old decoder before releasing it.
        Handle* hp = &h;
        *read = [hp](u64 off, u32 n, u8* out) { return fsRead(*hp, off, n, out); };
        *size = u64(total);
        return true;
    }
    if (total > kWholeMemberMax) return false;
    h.whole.assign(size_t(total), 0);
    if (fsRead(h, 0, u32(total), h.whole.data()) != total) return false;
    *read = fromMemory(h.whole.data(), h.whole.size());
    *size = h.whole.size();
    return true;
}

std::string describe(const Handle& h) {
    switch (h.source) {
    case Source::Name: return h.path;
    case Source::Afs: return "member " + std::to_string(h.index) + " of binder " + std::to_string(h.binder);
    default: return "memory block";
    }
}

// A stream that cannot be opened or decoded ends at once, so its channel moves on.
void open(Handle& h) {
    h.whole.clear();
    h.dec = std::make_unique<SkDecoder>();
    SkReadFn read;
    u64 size = 0;
    if (!openReader(h, &read, &size) || !h.dec->open(std::move(read), size)) {
        logf("streamkit: cannot open %s", describe(h).c_str());
        h.dec.reset();
        h.whole = {};
        h.state = SK_STATE_ENDED;
        return;
    }
    h.state = SK_STATE_PLAYING;
}

void close(Handle& h) {
    // The decoder goes first, since its reader may still point into whole.
    h.dec.reset();
    h.whole = {};
}

// Attenuation is in tenths of a decibel and 32768 is full volume: 0 gives 32768, -60 gives 16423,
// and kSkSilence or below gives 0.
int gain(int att) {
    if (att <= kSkSilence) return 0;
    return int(std::lround(32768.0 * std::pow(10.0, double(att) / 200.0)));
}

// A stream cut while it sounds: what its channel has queued fades out at
// once, so that the cut is no click.
void cutShort(const Handle& h) {
    if (h.state == SK_STATE_PLAYING && !h.paused && h.channel >= 0 && h.dec) audio::fadeQueued(h.channel);
}

void start(SkHandle hid, Source s) {
    Handle& h = K.h[hid];
    // This needs the old stream's state and decoder, so it comes before both are replaced.
    cutShort(h);
    if (h.channel >= 0) audio::newSound(h.channel);
    h.source = s;
    h.state = SK_STATE_STARTING;
    // A pause set before the start is lost; one set after it holds, as opening leaves the flag
    // alone.
    h.paused = false;
    close(h);
}

// A handle's next grain into buf, with its channel and volume; false when it has none.
bool nextGrain(Handle& h, std::vector<s16>& buf, u32 frames, int& ch, int& volume) {
    if (!h.used || h.channel < 0 || h.state != SK_STATE_PLAYING || h.paused || !h.dec) return false;
    // The last decode may fill just part of the grain; the rest then plays as silence.
    std::fill(buf.begin(), buf.end(), s16(0));
    h.dec->decode(buf.data(), frames);
    // Decodes ahead, so the state turns to ended along with the last grain, not one silent grain
    // later. The high-water mark must be taken before close drops the decoder.
    const bool ended = h.dec->finished();
    h.highWater = std::max(h.highWater, h.dec->highWater() + h.whole.capacity());
    if (ended) {
        h.state = SK_STATE_ENDED;
        close(h);
    }
    ch = h.channel;
    volume = std::min(gain(h.attenuation), 0xffff);
    return true;
}

// One grain of every playing stream; false when nothing played.
bool pumpGrain(u32 frames) {
    bool any = false;
    std::vector<s16> buf(size_t(frames) * 2);
    for (Handle& h : K.h) {
        int ch = -1, volume = 0;
        {
            // The lock covers decoding but not the blocking output below, so other calls need not
            // wait for the channel. Channel and volume are copied out for that reason.
            std::lock_guard<std::recursive_mutex> g(K.lock);
            if (!nextGrain(h, buf, frames, ch, volume)) continue;
        }
        sceAudioOutputPannedBlocking(ch, volume, volume, buf.data());
        any = true;
    }
    return any;
}

int kitThread(SceSize, void*) {
    // Blocking output paces the loop while something plays; otherwise it sleeps 10 ms between
    // looks.
    while (K.run)
        if (!pumpGrain(kGrain)) sceKernelDelayThread(10000);
    return 0;
}

}  // namespace

bool skDecode(const u8* data, u32 size, std::vector<s16>& stereo) {
    if (!data || size == 0) return false;
    SkDecoder d;
    auto read = [data, size](u64 off, u32 n, u8* out) -> s64 {
        if (off >= size) return 0;
        const u32 k = u32(std::min<u64>(n, size - off));
        std::memcpy(out, data + off, k);
        return k;
    };
    // On failure the caller's vector is left as it was; it is cleared once the stream has opened.
    if (!d.open(read, size)) return false;
    stereo.clear();
    s16 block[2 * 1024];
    while (u32 n = d.decode(block, 1024)) stereo.insert(stereo.end(), block, block + 2 * n);
    return true;
}

size_t skDecoderHighWater(SkHandle hid) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    return valid(hid) ? K.h[hid].highWater : 0;
}

void skInit() {
    if (K.initialised) return;
    K.initialised = true;
    // Without a running kernel, or if the thread fails to start, K.thread stays negative and
    // skServer does the pumping.
    if (kernel::running()) {
        K.run = true;
        K.thread = sceKernelCreateThread("streamkit", kitThread, 0x20, 16 * 1024, 0, nullptr);
        if (K.thread < 0 || sceKernelStartThread(K.thread, 0, nullptr) < 0) {
            logf("streamkit: no thread");
            K.run = false;
            K.thread = -1;
        }
    }
}

void skFinish() {
    if (K.thread >= 0) {
        K.run = false;
        // Waited for without the lock, which the thread may need to finish its grain, and before
        // the handles it uses are destroyed.
        sceKernelWaitThreadEnd(K.thread, nullptr);
        sceKernelDeleteThread(K.thread);
        K.thread = -1;
    }
    for (int i = 0; i < kSkHandles; ++i) skDestroy(i);
    K.initialised = false;
}

void skServer() {
    {
        std::lock_guard<std::recursive_mutex> g(K.lock);
        for (Handle& h : K.h)
            if (h.used && h.state == SK_STATE_STARTING) open(h);
    }
    if (K.thread < 0) pumpGrain(kGrain);
}

void skPump(u32 frames) {
    // Rounds up to whole grains: 1500 frames pump two, 2048 in all.
    for (u32 done = 0; done < frames; done += kGrain) pumpGrain(kGrain);
}

SkHandle skCreate(void*, u32, int, int) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    for (int i = 0; i < kSkHandles; ++i) {
        Handle& h = K.h[i];
        if (h.used) continue;
        h = Handle{};
        // Channels 0 and 2 belong to the movie player and the MP3 player.
        h.channel = -1;
        for (int ch = 3; ch < 8 && h.channel < 0; ++ch) h.channel = sceAudioChReserve(ch, int(kGrain), PSP_AUDIO_FORMAT_STEREO);
        // The handle is still handed out without a channel; its streams open, but nextGrain passes
        // them over.
        if (h.channel < 0) {
            logf("streamkit: no output channel");
            h.channel = -1;
        }
        h.used = true;
        return i;
    }
    return -1;
}

void skDestroy(SkHandle hid) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    if (!valid(hid)) return;
    Handle& h = K.h[hid];
    if (h.channel >= 0) sceAudioChRelease(h.channel);
    h = Handle{};
}

void skStartFname(SkHandle hid, const char* path) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    if (!valid(hid)) return;
    K.h[hid].path = path ? path : "";
    start(hid, Source::Name);
}

void skStartAfs(SkHandle hid, s32 binder, u32 index) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    if (!valid(hid)) return;
    K.h[hid].binder = binder;
    K.h[hid].index = index;
    start(hid, Source::Afs);
}

// The block is not copied, so it must stay valid until the stream ends, is stopped or is started
// anew.
void skStartMem(SkHandle hid, const void* data, u32 size) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    if (!valid(hid)) return;
    K.h[hid].mem = static_cast<const u8*>(data);
    K.h[hid].memSize = size;
    start(hid, Source::Mem);
}

void skStop(SkHandle hid) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    if (!valid(hid)) return;
    Handle& h = K.h[hid];
    cutShort(h);
    h.state = SK_STATE_IDLE;
    close(h);
}

void skSetPause(SkHandle hid, int on) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    // The decoder is kept, so playing resumes at the next undecoded frame.
    if (valid(hid)) K.h[hid].paused = on != 0;
}

int skGetStat(SkHandle hid) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    return valid(hid) ? K.h[hid].state : SK_STATE_IDLE;
}

void skSetOutVol(SkHandle hid, int attenuation) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    // Takes effect from the next grain decoded, and carries over to later streams on the handle.
    if (valid(hid)) K.h[hid].attenuation = std::clamp(attenuation, kSkSilence, 0);
}

int skOutVol(SkHandle hid) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    return valid(hid) ? K.h[hid].attenuation : 0;
}
