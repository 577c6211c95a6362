/*
 * Scales a whole line by one gain towards a target RMS, then lowers that gain smoothly around
 * samples that would pass the ceiling. The passes follow one another: the gain each sample needs,
 * the least need nearby, then a running-sum mean of those minima. Empty input comes back empty,
 * and silence keeps a gain of 1.
 */
#include "speech_level.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace speechlevel {

std::vector<s16> levelled(const std::vector<s16>& pcm, u32 rate) {
    const double target = 32768.0 * std::pow(10.0, kLoudness / 20.0), ceiling = 32768.0 * std::pow(10.0, kCeiling / 20.0);
    const size_t side = std::max<size_t>(1, rate / 200), width = 2 * side + 1;
    const size_t n = pcm.size();
    if (n == 0) return pcm;
    double sum = 0;
    for (s16 v : pcm) sum += double(v) * v;
    const double rms = std::sqrt(sum / double(n)), most = std::pow(10.0, kMostGain / 20.0);
    const double gain = rms > 0 ? std::clamp(target / rms, 1.0 / most, most) : 1.0;
    std::vector<double> need(n), least(n);
    for (size_t i = 0; i < n; ++i) {
        const double a = std::fabs(double(pcm[i]) * gain);
        need[i] = a > ceiling ? ceiling / a : 1.0;
    }
    // the least need over [i - side, i + side], by a queue of rising needs
    std::deque<size_t> q;
    for (size_t i = 0, j = 0; i < n; ++i) {
        for (; j < n && j <= i + side; ++j) {
            while (!q.empty() && need[q.back()] >= need[j]) q.pop_back();
            q.push_back(j);
        }
        while (q.front() + side < i) q.pop_front();
        least[i] = need[q.front()];
    }
    std::vector<double> run(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) run[i + 1] = run[i] + least[i];
    std::vector<s16> out(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i >= side ? i - side : 0, b = std::min(n, i + side + 1);
        // before and after the line the gain is whole
        const double g = (run[b] - run[a] + double(width - (b - a))) / double(width);
        // Places past the ends count as 1 in the mean, so a peak there can get more gain than it
        // needs; the clamp still holds it to the ceiling.
        out[i] = s16(std::lround(std::clamp(double(pcm[i]) * gain * g, -ceiling, ceiling)));
    }
    return out;
}

}  // namespace speechlevel
