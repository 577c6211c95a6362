// The commentary lines' level: brought to one loudness within 6 dB, no
// sample over the ceiling, and the gain whole away from a held peak.
#include "speech_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr u32 kRate = 22050;

double dbOf(double v) { return 20.0 * std::log10(v / 32768.0); }
double rmsDb(const std::vector<s16>& x) {
    double sum = 0;
    for (s16 v : x) sum += double(v) * v;
    return dbOf(std::sqrt(sum / double(x.size())));
}
int peakOf(const std::vector<s16>& x) {
    int p = 0;
    for (s16 v : x) p = std::max(p, std::abs(int(v)));
    return p;
}
// A second of 440 Hz at an RMS level, with a full-scale click every `every` samples (0: none).
std::vector<s16> toneWithClicks(double rmsDbfs, size_t every) {
    std::vector<s16> x(kRate);
    const double a = 32768.0 * std::pow(10.0, rmsDbfs / 20.0) * std::sqrt(2.0);
    for (size_t i = 0; i < x.size(); ++i) x[i] = s16(std::lround(a * std::sin(2 * M_PI * 440.0 * double(i) / kRate)));
    for (size_t i = every / 2; every && i < x.size(); i += every) x[i] = 32767;
    return x;
}

TEST(SpeechLevel, LinesComeToOneLoudnessWithinSixDecibels) {
    struct Case {
        double in, out;
    } cases[] = {{-18, -18}, {-21, -18}, {-15, -18}, {-30, -24}, {-6, -12}};
    for (const Case& c : cases) {
        const std::vector<s16> x = toneWithClicks(c.in, 0), y = speechlevel::levelled(x, kRate);
        ASSERT_EQ(y.size(), x.size());
        EXPECT_NEAR(rmsDb(y), c.out, 0.05) << c.in;
        // a sine 3 dB over its RMS stays under the ceiling: one gain for the whole line
        const double g = std::pow(10.0, (c.out - c.in) / 20.0);
        for (size_t i = 0; i < x.size(); i += 97) EXPECT_NEAR(y[i], double(x[i]) * g, 1.0) << c.in << " at " << i;
    }
}

TEST(SpeechLevel, PeaksAreHeldUnderTheCeilingAndTheRestKeepsItsGain) {
    const std::vector<s16> x = toneWithClicks(-24, kRate / 10), y = speechlevel::levelled(x, kRate);
    const double ceiling = 32768.0 * std::pow(10.0, speechlevel::kCeiling / 20.0);
    EXPECT_LE(peakOf(y), int(std::ceil(ceiling)));
    EXPECT_GT(peakOf(y), int(ceiling * 0.9));   // the click is held, not removed
    // more than 10 ms from a click the tone has the line's one gain
    const size_t every = kRate / 10;
    const auto nearClick = [&](size_t i) {
        const size_t phase = (i + every - every / 2) % every;   // 0 at a click
        return phase <= kRate / 100 || phase >= every - kRate / 100;
    };
    double sum = 0, xy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (nearClick(i)) continue;
        sum += double(x[i]) * x[i];
        xy += double(x[i]) * y[i];
    }
    const double gain = xy / sum;
    for (size_t i = 0; i < x.size(); ++i) {
        if (nearClick(i)) continue;
        ASSERT_NEAR(y[i], double(x[i]) * gain, 1.0) << i;
    }
    EXPECT_NEAR(20.0 * std::log10(gain), speechlevel::kLoudness - rmsDb(x), 0.05);   // the line's gain to its loudness
}

TEST(SpeechLevel, EmptyAndSilentLinesStayAsTheyAre) {
    EXPECT_TRUE(speechlevel::levelled({}, kRate).empty());
    const std::vector<s16> silent(500, 0);
    EXPECT_EQ(speechlevel::levelled(silent, kRate), silent);
    const std::vector<s16> one = {32767};
    EXPECT_LE(speechlevel::levelled(one, kRate)[0], 18500);
}

}  // namespace
