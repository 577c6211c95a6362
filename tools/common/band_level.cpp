/*
 * Measures band power with an in-place radix-2 FFT. loudestAbove chooses the window starts,
 * fetches the tables for the length, transforms the channels two at a time and keeps the channel
 * with the highest level in each window. over then joins neighbouring loud windows into stretches,
 * so it relies on the order in which loudestAbove returns them. The tables for kWindow are built
 * once and shared by all threads, while each thread keeps its own for one other length.
 */
#include "band_level.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace bandlevel {

namespace {

using Cx = std::complex<double>;

struct Tables {
    std::vector<double> hann;
    double gain = 0;            // a full-scale sine's power over its bins reads 1
    std::vector<Cx> twiddle;    // e^(-2 pi i k / n), k < n / 2
    std::vector<int> reversed;  // bit-reversed indices
};

Tables makeTables(int n) {
    Tables r;
    r.hann.resize(size_t(n));
    for (int i = 0; i < n; ++i) r.hann[size_t(i)] = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
    // Over the positive bins a sine of amplitude a holds a^2 n sum(w^2) / 4.
    double squares = 0;
    for (double w : r.hann) squares += w * w;
    // Samples enter the FFT as raw s16 values, so the division by 32768 squared brings full scale
    // to 1.
    r.gain = 4.0 / (double(n) * squares * 32768.0 * 32768.0);
    r.twiddle.resize(size_t(n / 2));
    for (int k = 0; k < n / 2; ++k) r.twiddle[size_t(k)] = std::polar(1.0, -2 * M_PI * k / n);
    r.reversed.resize(size_t(n));
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    // Reverses the lowest `bits` bits of each index: with n = 16, index 1 (0001) maps to 8 (1000)
    // and 3 to 12.
    for (int i = 0; i < n; ++i) {
        int v = 0;
        for (int b = 0; b < bits; ++b) v |= ((i >> b) & 1) << (bits - 1 - b);
        r.reversed[size_t(i)] = v;
    }
    return r;
}

// For a length other than kWindow the reference lasts until the same thread asks for a third
// length, which overwrites `other`.
const Tables& tables(int n) {
    static const Tables standard = makeTables(kWindow);
    static thread_local Tables other;
    if (n == kWindow) return standard;
    if (int(other.hann.size()) != n) other = makeTables(n);
    return other;
}

// Needs tables made for exactly a.size(), a power of two. The i < reversed test swaps each pair
// once, as a second swap would undo the first. A stage of length len uses each (n / len)th
// twiddle, so one table serves all stages.
void fft(std::vector<Cx>& a, const Tables& t) {
    const int n = int(a.size());
    for (int i = 0; i < n; ++i)
        if (i < t.reversed[size_t(i)]) std::swap(a[size_t(i)], a[size_t(t.reversed[size_t(i)])]);
    for (int len = 2; len <= n; len <<= 1) {
        const int half = len / 2, stride = n / len;
        for (int at = 0; at < n; at += len)
            for (int k = 0; k < half; ++k) {
                const Cx u = a[size_t(at + k)], v = a[size_t(at + k + half)] * t.twiddle[size_t(k * stride)];
                a[size_t(at + k)] = u + v;
                a[size_t(at + k + half)] = u - v;
            }
    }
}

double dB(double magnitude) { return magnitude > 0 ? std::max(kFloor, 20 * std::log10(magnitude)) : kFloor; }

}  // namespace

std::vector<Window> loudestAbove(const std::vector<s16>& pcm, u32 channels, u32 rate, double hz, int window, int hop) {
    std::vector<Window> out;
    if (channels == 0 || rate == 0 || window < 16 || (window & (window - 1)) != 0 || hop < 1) return out;
    const Tables& t = tables(window);
    const size_t n = size_t(window), frames = pcm.size() / channels;
    std::vector<size_t> starts;
    for (size_t at = 0; at + n <= frames; at += size_t(hop)) starts.push_back(at);
    // The tail gets a window of its own: 5000 frames with window 4096 and hop 1024 give starts 0
    // and 904. An empty sound still gives one window at 0.
    if (starts.empty() || starts.back() + n < frames) starts.push_back(frames > n ? frames - n : 0);
    // Rounds up so that no bin below hz counts: 16000 Hz at rate 44100 and window 4096 is bin
    // 1486.08, so 1487. Above half the rate the Nyquist bin is still read.
    const int first = std::clamp(int(std::ceil(hz * window / rate)), 0, window / 2);
    std::vector<Cx> z(n);
    for (size_t at : starts) {
        Window w;
        w.frame = at;
        w.frames = n;
        // Two channels at once: one real, one imaginary, told apart by symmetry.
        for (u32 c = 0; c < channels; c += 2) {
            const bool pair = c + 1 < channels;
            for (size_t i = 0; i < n; ++i) {
                const size_t f = at + i;
                const double re = f < frames ? pcm[f * channels + c] : 0;
                const double im = pair && f < frames ? pcm[f * channels + c + 1] : 0;
                z[i] = Cx(re, im) * t.hann[i];
            }
            fft(z, t);
            double power[2] = {0, 0}, peak[2] = {0, 0};
            int peakBin[2] = {first, first};
            for (int k = first; k <= window / 2; ++k) {
                // For real inputs X and Y packed as X + iY, the conjugated mirror bin is X - iY.
                // The sum is therefore 2X and the difference 2iY, and the factor 0.25 removes the
                // doubled amplitude from the power.
                const Cx a = z[size_t(k)], b = std::conj(z[size_t((window - k) % window)]);
                const double edge = k == 0 || k == window / 2 ? 0.5 : 1.0;   // DC and Nyquist bins stand alone
                const double p[2] = {std::norm(a + b) * 0.25 * edge, std::norm(a - b) * 0.25 * edge};
                for (int s = 0; s < 2; ++s) {
                    power[s] += p[s];
                    if (p[s] > peak[s]) peak[s] = p[s], peakBin[s] = k;
                }
            }
            for (int s = 0; s < (pair ? 2 : 1); ++s) {
                const double level = dB(std::sqrt(power[s] * t.gain));
                // The strict comparison keeps the lower channel on a tie, and leaves a silent
                // window at channel 0, 0 Hz and kFloor.
                if (level > w.level) {
                    w.level = level;
                    w.channel = int(c) + s;
                    w.hz = double(peakBin[s]) * rate / window;
                }
            }
        }
        out.push_back(w);
    }
    return out;
}

// A level equal to the limit ends a run. Stretches can overlap, because windows do: with the
// default sizes, loud windows at 0 and 2048 around a quiet one at 1024 give 0-4096 and 2048-6144.
std::vector<Stretch> over(const std::vector<Window>& windows, double limit) {
    std::vector<Stretch> out;
    bool open = false;
    for (const Window& w : windows) {
        if (w.level <= limit) {
            open = false;
            continue;
        }
        if (!open) out.push_back({w.frame, w.frame, w});
        open = true;
        Stretch& s = out.back();
        s.to = w.frame + w.frames;
        if (w.level > s.loudest.level) s.loudest = w;
    }
    return out;
}

}  // namespace bandlevel
