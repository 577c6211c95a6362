#include "kits/streamkit/stream_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr u32 kOutRate = 44100;
constexpr size_t kMp3ReadBytes = 16 * 1024;
constexpr u32 kHalfTaps = 24;   // each side of an output frame, at the input rate

u32 rd32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
u16 rd16(const u8* p) { return u16(p[0] | p[1] << 8); }

}  // namespace

struct SkDecoder::Mp3 {
    mpg123_handle* m = nullptr;
    std::vector<unsigned char> pcm = std::vector<unsigned char>(kMp3ReadBytes);
    ~Mp3() {
        if (m) mpg123_delete(m);
    }
};

SkDecoder::SkDecoder() = default;
SkDecoder::~SkDecoder() = default;

void SkDecoder::note() {
    size_t bytes = chunk_.capacity() + in_.capacity() * sizeof(s16);
    if (mp3_) bytes += mp3_->pcm.capacity();
    highWater_ = std::max(highWater_, bytes);
}

bool SkDecoder::open(SkReadFn read, u64 size) {
    read_ = std::move(read);
    size_ = size;
    chunk_.reserve(kSkReadChunk);
    if (!read_ || size_ == 0) return false;
    if (openWav()) return true;
    return openMp3();
}

// The chunks of a RIFF file up to "data": the format, then where the samples lie.
bool SkDecoder::openWav() {
    u8 head[16];
    if (size_ < 12 || read_(0, 12, head) != 12) return false;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
    u32 fmt = 0, bits = 0;
    u64 at = 12;
    while (at + 8 <= size_) {
        if (read_(at, 8, head) != 8) return false;
        const u32 len = rd32(head + 4);
        const u64 avail = size_ - at - 8;
        if (std::memcmp(head, "fmt ", 4) == 0 && len >= 16 && avail >= 16) {
            u8 body[16];
            if (read_(at + 8, 16, body) != 16) return false;
            fmt = rd16(body);
            channels_ = rd16(body + 2);
            rate_ = rd32(body + 4);
            bits = rd16(body + 14);
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (fmt != 1 || bits != 16 || channels_ < 1 || channels_ > 2 || rate_ < 8000 || rate_ > 96000) return false;
            wav_ = true;
            dataAt_ = at + 8;
            dataBytes_ = std::min<u64>(len, avail);
            dataBytes_ -= dataBytes_ % (2 * channels_);
            note();
            return true;
        }
        if (len > size_) return false;
        at += 8 + u64(len) + (len & 1);
    }
    return false;
}

// MP3 through the decoder's feed: known once a format and a first frame came out.
bool SkDecoder::openMp3() {
    static const bool ready = mpg123_init() == MPG123_OK;
    if (!ready) return false;
    mp3_ = std::make_unique<Mp3>();
    mp3_->m = mpg123_new(nullptr, nullptr);
    if (!mp3_->m) return false;
    mpg123_param(mp3_->m, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(mp3_->m);
    for (long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(mp3_->m, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mp3_->m) != MPG123_OK) return false;
    channels_ = 0;
    rate_ = 0;
    while (in_.empty() && !inputEnded_ && !failed_) fillMp3();
    return !failed_ && rate_ > 0 && channels_ >= 1 && channels_ <= 2 && !in_.empty();
}

bool SkDecoder::fill() {
    if (inputEnded_ || failed_) return false;
    return wav_ ? fillWav() : fillMp3();
}

bool SkDecoder::fillWav() {
    const u32 frameBytes = 2 * channels_;
    const u64 left = dataBytes_ - dataRead_;
    const u32 want = u32(std::min<u64>(left, kSkReadChunk - kSkReadChunk % frameBytes));
    if (want == 0) {
        inputEnded_ = true;
        return false;
    }
    chunk_.resize(want);
    const s64 got = read_(dataAt_ + dataRead_, want, chunk_.data());
    if (got < 0) {
        failed_ = inputEnded_ = true;
        return false;
    }
    const u32 whole = u32(got) - u32(got) % frameBytes;
    const size_t at = in_.size();
    in_.resize(at + whole / 2);
    for (u32 i = 0; i < whole / 2; ++i) in_[at + i] = s16(rd16(chunk_.data() + 2 * i));
    dataRead_ += whole;
    if (whole < want) inputEnded_ = true;   // the file is shorter than its header says
    note();
    return whole > 0;
}

bool SkDecoder::fillMp3() {
    for (;;) {
        size_t got = 0;
        const int r = mpg123_read(mp3_->m, mp3_->pcm.data(), mp3_->pcm.size(), &got);
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, enc = 0;
            mpg123_getformat(mp3_->m, &rate, &channels, &enc);
            rate_ = rate > 0 ? u32(rate) : 0;
            channels_ = channels > 0 ? u32(channels) : 0;
            if (rate_ == 0 || channels_ < 1 || channels_ > 2) {
                failed_ = inputEnded_ = true;
                return false;
            }
            continue;
        }
        if (got && channels_) {
            const size_t samples = got / 2 - (got / 2) % channels_;
            const size_t at = in_.size();
            in_.resize(at + samples);
            std::memcpy(in_.data() + at, mp3_->pcm.data(), samples * 2);
            note();
            return true;
        }
        if (r == MPG123_NEED_MORE) {
            if (fed_ >= size_) {
                inputEnded_ = true;
                return false;
            }
            const u32 want = u32(std::min<u64>(kSkReadChunk, size_ - fed_));
            chunk_.resize(want);
            const s64 n = read_(fed_, want, chunk_.data());
            if (n <= 0) {
                if (n < 0) failed_ = true;
                inputEnded_ = true;
                return false;
            }
            fed_ += u64(n);
            if (mpg123_feed(mp3_->m, chunk_.data(), size_t(n)) != MPG123_OK) {
                failed_ = inputEnded_ = true;
                return false;
            }
            note();
            continue;
        }
        if (r != MPG123_OK) {
            inputEnded_ = true;
            return false;
        }
    }
}

// A Blackman-windowed sinc cut at the lower rate's half: some 74 dB down past
// the transition, so a slower stream stepped up leaves no mirror image of its
// sound above its own band, and a faster one folds nothing down. Each row sums
// to one, so a steady level passes unchanged.
void SkDecoder::buildTaps() {
    const u32 g = std::gcd(rate_, kOutRate);
    phases_ = kOutRate / g;
    // a faster stream is cut a little under the output's half, so that what
    // lies above that half is gone before it could fold down
    const double scale = rate_ < kOutRate ? 1.0 : 0.95 * double(kOutRate) / double(rate_);
    half_ = u32(std::ceil(kHalfTaps / scale));
    const u32 n = 2 * half_;
    taps_.assign(size_t(phases_) * n, 0.0f);
    for (u32 p = 0; p < phases_; ++p) {
        const double frac = double(p) / double(phases_);
        double h[2 * 128], sum = 0;   // half_ is at most 24 x 96000 / (0.95 x 44100) + 1
        for (u32 i = 0; i < n; ++i) {
            const double d = double(i) - double(half_ - 1) - frac;   // from the output frame, in input frames
            const double x = M_PI * scale * d, w = d / double(half_);
            const double win = 0.42 + 0.5 * std::cos(M_PI * w) + 0.08 * std::cos(2 * M_PI * w);
            h[i] = (x == 0 ? 1.0 : std::sin(x) / x) * win;
            sum += h[i];
        }
        for (u32 i = 0; i < n; ++i) taps_[size_t(p) * n + i] = float(h[i] / sum);
    }
}

// Output frame out_ lies at input frame out_ x rate / 44100 and is made from the
// input frames about it (the one below it alone at the output rate). It exists
// while that frame is decoded and the next output frame's source is not past the
// input decoded so far (at the end: past the input), which gives floor(frames x
// 44100 / rate) output frames in all; the filter waits for the input it reaches,
// and past the end and before the start it reads silence.
bool SkDecoder::haveOutputFrame() {
    if (rate_ != kOutRate && taps_.empty()) buildTaps();
    const u64 keep = half_ ? half_ - 1 : 0;
    for (;;) {
        const u64 j = out_ * rate_ / kOutRate, next = (out_ + 1) * rate_ / kOutRate;
        const u64 end = inBase_ + in_.size() / channels_;
        const bool ended = inputEnded_ || failed_;
        if (j >= inBase_ && j < end && next <= end && (ended || j + half_ < end)) return true;
        if (ended) return false;
        // What lies before the filter's reach is played: drop it before reading on.
        if (j > inBase_ + keep) {
            const u64 drop = std::min<u64>(j - keep - inBase_, in_.size() / channels_);
            in_.erase(in_.begin(), in_.begin() + ptrdiff_t(drop * channels_));
            inBase_ += drop;
        }
        fill();
    }
}

u32 SkDecoder::decode(s16* out, u32 frames) {
    if (!channels_ || !rate_) return 0;
    u32 n = 0;
    while (n < frames && haveOutputFrame()) {
        const u64 j = out_ * rate_ / kOutRate;
        if (taps_.empty()) {
            const s16* f = in_.data() + (j - inBase_) * channels_;
            out[2 * n] = f[0];
            out[2 * n + 1] = channels_ > 1 ? f[1] : f[0];
        } else {
            const u64 end = inBase_ + in_.size() / channels_;
            const u64 phase = (out_ * rate_ % kOutRate) * phases_ / kOutRate;
            const float* row = taps_.data() + phase * 2 * half_;
            const s64 first = s64(j) - s64(half_ - 1);
            // the rows reach past the input only at its two ends
            const u32 from = u32(std::max<s64>(0, s64(inBase_) - first));
            const u32 to = u32(std::min<s64>(2 * half_, s64(end) - first));
            const size_t right = channels_ > 1 ? 1 : 0;
            const s16* f = in_.data() + size_t(first + s64(from) - s64(inBase_)) * channels_;
#if defined(__SSE2__)
            // both channels side by side, each summed in the same order as one at a time
            __m128d lr = _mm_setzero_pd();
            for (u32 i = from; i < to; ++i, f += channels_)
                lr = _mm_add_pd(lr, _mm_mul_pd(_mm_set1_pd(double(row[i])), _mm_cvtepi32_pd(_mm_setr_epi32(f[0], f[right], 0, 0))));
            const double l = _mm_cvtsd_f64(lr), r = _mm_cvtsd_f64(_mm_unpackhi_pd(lr, lr));
#else
            double l = 0, r = 0;
            for (u32 i = from; i < to; ++i, f += channels_) {
                l += double(row[i]) * f[0];
                r += double(row[i]) * f[right];
            }
#endif
            out[2 * n] = s16(std::clamp(std::lround(l), -32768L, 32767L));
            out[2 * n + 1] = s16(std::clamp(std::lround(r), -32768L, 32767L));
        }
        ++n;
        ++out_;
    }
    return n;
}

bool SkDecoder::finished() { return !channels_ || !rate_ || !haveOutputFrame(); }
