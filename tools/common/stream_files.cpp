/*
 * Builds 16-bit audio in memory: WAV images from samples, and tones and syllables from sines. The
 * synthesisers return bare single-channel samples at the rate passed in, so wrapping them as WAV
 * needs that same rate and a channel count of 1. Both fade each sound in from silence and out
 * close to it, so that neighbours join without clicks.
 */
#include "stream_files.h"

#include <algorithm>
#include <cmath>

namespace streams {

namespace {
void put32(std::vector<u8>& v, u32 x) {
    for (int i = 0; i < 4; ++i) v.push_back(u8(x >> (8 * i)));
}
void put16(std::vector<u8>& v, u16 x) {
    v.push_back(u8(x));
    v.push_back(u8(x >> 8));
}
}  // namespace

std::vector<u8> wavBytes(const std::vector<s16>& samples, u32 channels, u32 rate) {
    std::vector<u8> v;
    const u32 data = u32(samples.size() * 2);
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 100 samples give 200 data bytes, 236 here
    // and an image of 244.
    put32(v, 36 + data);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(v, 16);
    put16(v, 1);
    put16(v, u16(channels));
    put32(v, rate);
    put32(v, rate * channels * 2);
    put16(v, u16(channels * 2));
    put16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    put32(v, data);
    for (s16 s : samples) put16(v, u16(s));
    return v;
}

std::vector<s16> tune(const std::vector<double>& hz, double seconds, u32 rate, double level) {
    const size_t n = size_t(seconds * rate);
    std::vector<s16> out(n);
    // The fades last 50 ms but at most a quarter of the tone, so that a short one still has a
    // level middle.
    const double edge = std::min(0.05 * rate, double(n) / 4);
    for (size_t i = 0; i < n; ++i) {
        double x = 0;
        for (double f : hz) x += std::sin(2 * M_PI * f * double(i) / rate);
        x /= double(std::max<size_t>(hz.size(), 1));
        const double env = std::min({1.0, double(i) / std::max(edge, 1.0), double(n - i) / std::max(edge, 1.0)});
        out[i] = s16(std::lround(x * env * level * 32767));
    }
    return out;
}

std::vector<s16> speech(const std::string& text, u32 rate) {
    std::vector<s16> out;
    const size_t syl = size_t(0.09 * rate);
    for (size_t c = 0; c < text.size(); ++c) {
        const char ch = char(std::tolower(static_cast<unsigned char>(text[c])));
        if (ch == ' ') {
            out.insert(out.end(), syl / 2, 0);
            continue;
        }
        // Formant pairs of the vowel nearest the letter.
        double f1 = 500, f2 = 1500;
        switch (ch) {
        case 'a': f1 = 730; f2 = 1090; break;
        case 'e': f1 = 530; f2 = 1840; break;
        case 'i': f1 = 270; f2 = 2290; break;
        case 'o': f1 = 570; f2 = 840; break;
        case 'u': f1 = 300; f2 = 870; break;
        // Other characters get formants from their code: 't' is 116, giving 400 + 20 * 4 = 480 and
        // 1200 + 90 * 8 = 1920 Hz.
        default: f1 = 400 + 20 * (ch % 7); f2 = 1200 + 90 * (ch % 9); break;
        }
        const double pitch = 120 + 15 * std::sin(double(c));
        for (size_t i = 0; i < syl; ++i) {
            const double t = double(i) / rate;
            // A pulse open for the first 30% of each pitch period gives the sines a voiced buzz.
            const double glottal = std::fmod(t * pitch, 1.0) < 0.3 ? 1.0 : 0.0;
            const double x = glottal * (0.6 * std::sin(2 * M_PI * f1 * t) + 0.4 * std::sin(2 * M_PI * f2 * t));
            const double env = std::sin(M_PI * double(i) / double(syl));
            out.push_back(s16(std::lround(x * env * 12000)));
        }
    }
    return out;
}

}  // namespace streams
