#include "music_samples.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

double hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

u32 next(u32& s) { return s = s * 1664525u + 1013904223u, s >> 8; }

// Adds a note: harmonics with their weights, a short
// attack and an exponential fall (`decay` per second), cut by a release after
// `length` samples.
struct Voice {
    double harmonics[4];
    double attack, decay, release;
};

constexpr Voice kLead{{1.0, 0.35, 0.18, 0.06}, 0.006, 2.2, 0.05};
constexpr Voice kPad{{1.0, 0.2, 0.08, 0.0}, 0.08, 0.4, 0.2};
constexpr Voice kBass{{1.0, 0.5, 0.15, 0.0}, 0.004, 3.0, 0.04};

void addNote(std::vector<double>& out, u32 rate, size_t at, size_t length, int midi, double gain, const Voice& v) {
    const double f = hz(midi);
    const size_t tail = size_t(v.release * rate);
    for (size_t i = 0; i < length + tail; ++i) {
        const size_t k = at + i;
        if (k >= out.size()) break;
        const double t = double(i) / rate;
        double env = std::min(1.0, t / v.attack) * std::exp(-v.decay * t);
        if (i >= length) env *= 1.0 - double(i - length) / double(std::max<size_t>(tail, 1));
        double x = 0;
        for (int h = 0; h < 4; ++h)
            if (v.harmonics[h] > 0 && f * (h + 1) < 8000) x += v.harmonics[h] * std::sin(2 * M_PI * f * (h + 1) * t);
        out[k] += gain * env * x;
    }
}

// A soft kick: a falling sine, no noise.
void addKick(std::vector<double>& out, u32 rate, size_t at, double gain) {
    for (size_t i = 0; i < size_t(0.18 * rate) && at + i < out.size(); ++i) {
        const double t = double(i) / rate;
        const double phase = 2 * M_PI * (50 * t + 70 * (1 - std::exp(-t * 30)) / 30);
        out[at + i] += gain * std::min(1.0, t / 0.002) * std::exp(-t * 18) * std::sin(phase);
    }
}

std::vector<s16> finish(const std::vector<double>& x, double level) {
    double peak = 1e-9;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    std::vector<s16> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) out[i] = s16(std::lround(x[i] / peak * level * 32767));
    return out;
}

// Chord degrees of the scale (major), four progressions of four bars.
constexpr int kProgressions[4][4] = {{0, 4, 5, 3}, {0, 5, 3, 4}, {5, 3, 0, 4}, {0, 3, 4, 4}};
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};

int scaleNote(int root, int degree) {
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int d = degree - octave * 7;
    return root + 12 * octave + kMajor[d];
}

}  // namespace

std::vector<s16> tune(u32 seed, int bars, double seconds, u32 rate, double level) {
    const size_t n = size_t(seconds * rate);
    std::vector<double> x(n, 0.0);
    u32 r = seed * 2654435761u + 12345u;
    const int root = 55 + int(seed % 7);   // G3 .. C#4
    const int* prog = kProgressions[seed % 4];
    const size_t beat = n / size_t(bars * 4), eighth = beat / 2;
    // the melody's rhythm: one pattern of eighths per bar (1 a note, 0 a rest
    // or hold), two patterns taking turns
    static constexpr u8 kRhythms[4][8] = {{1, 0, 1, 1, 1, 0, 1, 0}, {1, 1, 1, 0, 1, 0, 0, 0},
                                          {1, 0, 1, 0, 1, 1, 1, 0}, {1, 0, 0, 1, 1, 0, 1, 1}};
    const u8* rhythmA = kRhythms[seed % 4];
    const u8* rhythmB = kRhythms[(seed + 1) % 4];
    int degree = 7 + prog[0];   // the melody starts on the first chord's root, an octave up
    for (int bar = 0; bar < bars; ++bar) {
        const int chord = prog[bar % 4];
        const size_t at = size_t(bar) * 4 * beat;
        // chords: the triad held for the bar
        for (int k = 0; k < 3; ++k) addNote(x, rate, at, 4 * beat, scaleNote(root, chord + 2 * k), 0.10, kPad);
        // bass: root on beats 1 and 3, the fifth on 2 and 4
        for (int b = 0; b < 4; ++b)
            addNote(x, rate, at + size_t(b) * beat, beat * 9 / 10, scaleNote(root - 12, chord + (b % 2 ? 4 : 0)), 0.30, kBass);
        for (int b = 0; b < 4; ++b) addKick(x, rate, at + size_t(b) * beat, b % 2 ? 0.12 : 0.2);
        // melody: steps of the scale that lean on the chord's notes, the last
        // bar of each four coming home to the root
        const u8* rhythm = bar % 2 ? rhythmB : rhythmA;
        for (int e = 0; e < 8; ++e) {
            if (!rhythm[e]) continue;
            size_t length = eighth;
            for (int f = e + 1; f < 8 && !rhythm[f]; ++f) length += eighth;
            if (bar % 4 == 3 && e >= 4) degree = 7 + prog[0];
            else {
                const int step = int(next(r) % 5) - 2;   // -2 .. 2
                degree = std::clamp(degree + (step == 0 ? 1 : step), 4, 13);
                // on the bar's strong eighths, the nearest chord note
                if (e % 4 == 0) {
                    const int rel = ((degree - chord) % 7 + 7) % 7;
                    if (rel != 0 && rel != 2 && rel != 4) degree += rel == 1 || rel == 3 || rel == 5 ? -1 : 1;
                }
            }
            addNote(x, rate, at + size_t(e) * eighth, length * 9 / 10, scaleNote(root + 12, degree - 7), 0.26, kLead);
        }
    }
    // The last notes die away in the last 50 ms, so that the tune ends in
    // silence, as it begins: played once, or again and again, it is never cut.
    const size_t fade = std::min(n, size_t(0.05 * rate));
    for (size_t i = n - fade; i < n; ++i) x[i] *= 0.5 + 0.5 * std::cos(M_PI * double(i - (n - fade) + 1) / double(fade));
    return finish(x, level);
}

std::vector<s16> sting(u32 seed, double seconds, u32 rate, double level) {
    const size_t n = size_t(seconds * rate);
    std::vector<double> x(n, 0.0);
    const int root = 57 + int(seed % 12);
    const size_t step = n / 6;
    for (int k = 0; k < 3; ++k) addNote(x, rate, 0, n - step, root + kMajor[2 * k], 0.12, kPad);
    addNote(x, rate, 0, n - step, root - 12, 0.3, kBass);
    // an arpeggio up the chord to the octave
    for (int k = 0; k < 4; ++k) addNote(x, rate, size_t(k) * step, k == 3 ? n - 3 * step - step / 2 : step, root + 12 + (k == 3 ? 12 : kMajor[2 * k]), 0.25, kLead);
    // fade the last tenth, so that nothing is cut
    for (size_t i = n - n / 10; i < n; ++i) x[i] *= double(n - i) / double(n / 10);
    return finish(x, level);
}

}  // namespace music
