// The disc's music and speech rates: the tunes change note as melodies do,
// loop at their length and keep clear of the band above 16 kHz; speech
// doubled in rate keeps its sound and leaves no mirror image up there.
#include "music_samples.h"
#include "stream_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

constexpr u32 kRate = 44100;
constexpr int kWindow = 4096;

// Level (dBFS, a full-scale sine at 0) of bin k of a Hann window at `at`.
double binLevel(const std::vector<s16>& x, size_t at, int k) {
    std::complex<double> sum = 0;
    double wsum = 0;
    for (int i = 0; i < kWindow; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / kWindow);
        wsum += w;
        sum += w * double(x[at + size_t(i)]) / 32768.0 * std::polar(1.0, -2 * M_PI * k * i / kWindow);
    }
    return 20 * std::log10(std::abs(sum) * 2 / wsum + 1e-12);
}

double loudestAbove(const std::vector<s16>& x, size_t at, double hz, u32 rate) {
    double worst = -240;
    for (int k = int(hz * kWindow / rate); k < kWindow / 2; k += 3) worst = std::max(worst, binLevel(x, at, k));
    return worst;
}

TEST(MusicSamples, TunesChangeNoteAndStayUnder16kHz) {
    const std::vector<s16> t = music::tune(72, 8, 15.0, kRate, 0.35);
    ASSERT_EQ(t.size(), size_t(15 * kRate));
    // the loudest bin of the melody's range every tenth of a second
    int changes = 0, last = -1;
    for (size_t at = 0; at + kWindow < t.size(); at += kRate / 10) {
        int best = 0;
        double level = -240;
        for (int k = 400 * kWindow / int(kRate); k < 2000 * kWindow / int(kRate); ++k)
            if (const double l = binLevel(t, at, k); l > level) level = l, best = k;
        if (last >= 0 && std::abs(best - last) > 1) ++changes;
        last = best;
    }
    EXPECT_GE(changes, 8);
    for (size_t at : {size_t(0), size_t(5 * kRate), t.size() - kWindow}) EXPECT_LT(loudestAbove(t, at, 16000, kRate), -60.0) << at;
    // the loop's seam: the end runs into the start without a step
    EXPECT_LT(std::abs(int(t.back()) - int(t.front())), 2000);
    const std::vector<s16> s = music::sting(40, 3.0, kRate, 0.35);
    EXPECT_LT(loudestAbove(s, 0, 16000, kRate), -60.0);
    EXPECT_LT(std::abs(int(s.back())), 200);   // faded out, not cut
}

TEST(MusicSamples, DoubledSpeechKeepsItsToneWithoutAnImage) {
    std::vector<s16> in(22050);
    for (size_t i = 0; i < in.size(); ++i) in[i] = s16(std::lround(16000 * std::sin(2 * M_PI * 3000 * double(i) / 22050)));
    const std::vector<s16> out = streams::doubleRate(in);
    ASSERT_EQ(out.size(), 2 * in.size());
    const size_t at = 10000;
    const int tone = int(std::lround(3000.0 * kWindow / kRate)), image = int(std::lround(19050.0 * kWindow / kRate));
    EXPECT_NEAR(binLevel(out, at, tone), 20 * std::log10(16000.0 / 32768.0), 2.0);
    EXPECT_LT(binLevel(out, at, image) - binLevel(out, at, tone), -70.0);
    // the same stepped up sample by sample mirrors the tone loudly
    std::vector<s16> stepped(2 * in.size());
    for (size_t i = 0; i < stepped.size(); ++i) stepped[i] = in[i / 2];
    EXPECT_GT(binLevel(stepped, at, image) - binLevel(stepped, at, tone), -30.0);
}

}  // namespace
