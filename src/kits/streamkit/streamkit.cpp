#include "kits/streamkit/streamkit.h"

#include "console/audio.h"
#include "console/kernel.h"
#include "console/log.h"
#include "kits/fskit/fskit.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr u32 kGrain = 1024;

enum class Source { None, Name, Afs, Mem };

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
    std::vector<s16> pcm;  // interleaved stereo
    size_t pos = 0;        // frames played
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

u32 rd32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
u16 rd16(const u8* p) { return u16(p[0] | p[1] << 8); }

void toOutputRate(const s16* in, size_t frames, u32 channels, u32 rate, std::vector<s16>& out) {
    if (rate == 0 || channels == 0) return;
    const size_t n = size_t(u64(frames) * 44100 / rate);
    out.resize(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = std::min(frames - 1, size_t(u64(i) * rate / 44100));
        const s16 l = in[j * channels], r = channels > 1 ? in[j * channels + 1] : l;
        out[2 * i] = l;
        out[2 * i + 1] = r;
    }
}

bool decodeWav(const u8* d, u32 size, std::vector<s16>& out) {
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return false;
    u32 channels = 0, rate = 0, bits = 0, fmt = 0;
    u32 at = 12;
    while (at + 8 <= size) {
        const u32 len = rd32(d + at + 4);
        const u8* body = d + at + 8;
        const u32 avail = size - at - 8;
        if (std::memcmp(d + at, "fmt ", 4) == 0 && len >= 16 && avail >= 16) {
            fmt = rd16(body);
            channels = rd16(body + 2);
            rate = rd32(body + 4);
            bits = rd16(body + 14);
        } else if (std::memcmp(d + at, "data", 4) == 0) {
            if (fmt != 1 || bits != 16 || channels < 1 || channels > 2 || rate < 8000 || rate > 96000) return false;
            const u32 bytes = std::min(len, avail);
            const size_t frames = bytes / (2 * channels);
            std::vector<s16> in(frames * channels);
            for (size_t i = 0; i < in.size(); ++i) in[i] = s16(rd16(body + 2 * i));
            out.clear();
            if (frames) toOutputRate(in.data(), frames, channels, rate, out);
            return true;
        }
        if (len > size) return false;
        at += 8 + len + (len & 1);
    }
    return false;
}

bool decodeMp3(const u8* d, u32 size, std::vector<s16>& out) {
    static const bool ready = mpg123_init() == MPG123_OK;
    if (!ready) return false;
    mpg123_handle* m = mpg123_new(nullptr, nullptr);
    if (!m) return false;
    mpg123_param(m, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(m);
    for (long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(m, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::vector<s16> raw;
    long rate = 0;
    int channels = 0, enc = 0;
    bool ok = mpg123_open_feed(m) == MPG123_OK && mpg123_feed(m, d, size) == MPG123_OK;
    unsigned char buf[16384];
    while (ok) {
        size_t got = 0;
        const int r = mpg123_read(m, buf, sizeof buf, &got);
        if (r == MPG123_NEW_FORMAT) {
            mpg123_getformat(m, &rate, &channels, &enc);
            continue;
        }
        raw.insert(raw.end(), reinterpret_cast<s16*>(buf), reinterpret_cast<s16*>(buf) + got / 2);
        if (r != MPG123_OK) break;
    }
    mpg123_delete(m);
    if (!ok || rate <= 0 || channels < 1 || channels > 2 || raw.empty()) return false;
    toOutputRate(raw.data(), raw.size() / size_t(channels), u32(channels), u32(rate), out);
    return true;
}

bool readAll(Handle& h, std::vector<u8>& bytes) {
    if (h.source == Source::Mem) {
        if (!h.mem) return false;
        bytes.assign(h.mem, h.mem + h.memSize);
        return true;
    }
    const s32 binder = h.source == Source::Afs ? h.binder : 0;
    const s64 size = h.source == Source::Afs ? fsFileSizeById(binder, h.index) : fsFileSize(0, h.path.c_str());
    if (size <= 0 || size > 64 * 1024 * 1024) return false;
    bytes.assign(size_t(size), 0);
    const FsLoader l = fsLoaderCreate();
    if (!l) return false;
    const int r = h.source == Source::Afs ? fsLoadById(l, binder, h.index, 0, u32(size), bytes.data())
                                          : fsLoad(l, 0, h.path.c_str(), 0, u32(size), bytes.data());
    int st = r == 0 ? fsLoaderStatus(l) : kFsStatusError;
    for (int i = 0; st == kFsStatusBusy && i < 1000; ++i) st = fsLoaderStatus(l);
    fsLoaderDestroy(l);
    return st == kFsStatusComplete;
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
    std::vector<u8> bytes;
    h.pcm.clear();
    h.pos = 0;
    if (!readAll(h, bytes) || !skDecode(bytes.data(), u32(bytes.size()), h.pcm)) {
        logf("streamkit: cannot open %s", describe(h).c_str());
        h.state = SK_STATE_ENDED;
        return;
    }
    h.state = SK_STATE_PLAYING;
}

int gain(int att) {
    if (att <= kSkSilence) return 0;
    return int(std::lround(32768.0 * std::pow(10.0, double(att) / 200.0)));
}

void start(SkHandle hid, Source s) {
    Handle& h = K.h[hid];
    h.source = s;
    h.state = SK_STATE_STARTING;
    h.paused = false;
    h.pcm.clear();
    h.pos = 0;
}

// One grain of every playing stream; false when nothing played.
bool pumpGrain(u32 frames) {
    bool any = false;
    std::vector<s16> buf(size_t(frames) * 2);
    for (Handle& h : K.h) {
        int ch = -1, left = 0;
        {
            std::lock_guard<std::recursive_mutex> g(K.lock);
            if (!h.used || h.state != SK_STATE_PLAYING || h.paused || h.channel < 0) continue;
            const size_t total = h.pcm.size() / 2;
            const size_t n = std::min<size_t>(frames, total - h.pos);
            std::fill(buf.begin(), buf.end(), s16(0));
            std::copy_n(h.pcm.begin() + ptrdiff_t(h.pos * 2), n * 2, buf.begin());
            h.pos += n;
            if (h.pos >= total) h.state = SK_STATE_ENDED;
            ch = h.channel;
            left = std::min(gain(h.attenuation), 0xffff);
        }
        sceAudioOutputPannedBlocking(ch, left, left, buf.data());
        any = true;
    }
    return any;
}

int kitThread(SceSize, void*) {
    while (K.run)
        if (!pumpGrain(kGrain)) sceKernelDelayThread(10000);
    return 0;
}

}  // namespace

bool skDecode(const u8* data, u32 size, std::vector<s16>& stereo) {
    if (!data || size == 0) return false;
    return decodeWav(data, size, stereo) || decodeMp3(data, size, stereo);
}

void skInit() {
    if (K.initialised) return;
    K.initialised = true;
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
    for (u32 done = 0; done < frames; done += kGrain) pumpGrain(kGrain);
}

SkHandle skCreate(void*, u32, int, int) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    for (int i = 0; i < kSkHandles; ++i) {
        Handle& h = K.h[i];
        if (h.used) continue;
        h = Handle{};
        h.channel = sceAudioChReserve(-1, int(kGrain), PSP_AUDIO_FORMAT_STEREO);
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
    h.state = SK_STATE_IDLE;
    h.pcm.clear();
    h.pos = 0;
}

void skSetPause(SkHandle hid, int on) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    if (valid(hid)) K.h[hid].paused = on != 0;
}

int skGetStat(SkHandle hid) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    return valid(hid) ? K.h[hid].state : SK_STATE_IDLE;
}

void skSetOutVol(SkHandle hid, int attenuation) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    if (valid(hid)) K.h[hid].attenuation = std::clamp(attenuation, kSkSilence, 0);
}

int skOutVol(SkHandle hid) {
    std::lock_guard<std::recursive_mutex> g(K.lock);
    return valid(hid) ? K.h[hid].attenuation : 0;
}
