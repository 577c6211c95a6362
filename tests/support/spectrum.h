// Levels of a sound's spectrum for the tests that listen for tones and their
// mirror images: a 4096-sample Hann window, dBFS (a full-scale sine at 0).
#pragma once

#include "console/types.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace spectrum {

constexpr int kWindow = 4096;

// Bin k of the window at `at` of every `step`-th sample from `first` (2 and 0
// or 1 for one side of interleaved stereo).
inline double binLevel(const std::vector<s16>& x, size_t at, int k, size_t step = 1, size_t first = 0) {
    std::complex<double> sum = 0;
    double wsum = 0;
    for (int i = 0; i < kWindow; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / kWindow);
        wsum += w;
        sum += w * double(x[(at + size_t(i)) * step + first]) / 32768.0 * std::polar(1.0, -2 * M_PI * k * i / kWindow);
    }
    return 20 * std::log10(std::abs(sum) * 2 / wsum + 1e-12);
}

inline int binOf(double hz, u32 rate) { return int(std::lround(hz * kWindow / rate)); }

// The loudest of every third bin from `hz` up.
inline double loudestAbove(const std::vector<s16>& x, size_t at, double hz, u32 rate, size_t step = 1, size_t first = 0) {
    double worst = -240;
    for (int k = int(hz * kWindow / rate); k < kWindow / 2; k += 3) worst = std::max(worst, binLevel(x, at, k, step, first));
    return worst;
}

}  // namespace spectrum
