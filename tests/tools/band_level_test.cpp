// The top band's level window by window: tones read at their level in their
// own channel, a clean low tone reads nothing up there, a click does.
#include "band_level.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr u32 kRate = 44100;

// Stereo frames of a sine on one side (its level in dBFS), silence on the other.
std::vector<s16> sineOn(int channel, double hz, double dB, size_t frames) {
    std::vector<s16> pcm(frames * 2, 0);
    const double a = 32767.0 * std::pow(10.0, dB / 20);
    for (size_t i = 0; i < frames; ++i) pcm[2 * i + size_t(channel)] = s16(std::lround(a * std::sin(2 * M_PI * hz * double(i) / kRate)));
    return pcm;
}

TEST(BandLevel, TonesReadAtTheirLevelAndChannel) {
    struct {
        int channel;
        double hz, dB;
    } cases[] = {{0, 18000, -20}, {1, 18000, -20}, {1, 21000, -60}, {0, 16500, -3}};
    for (auto c : cases) {
        const auto w = bandlevel::loudestAbove(sineOn(c.channel, c.hz, c.dB, 3 * bandlevel::kWindow), 2, kRate, 16000);
        ASSERT_EQ(w.size(), 9u);   // whole windows a hop apart, the last one ending at the end
        for (const auto& x : w) {
            EXPECT_NEAR(x.level, c.dB, 1.5) << c.hz;   // a Hann window reads a sine between bins at most 1.4 dB low
            EXPECT_EQ(x.channel, c.channel);
            EXPECT_NEAR(x.hz, c.hz, 2.0 * kRate / bandlevel::kWindow);
        }
    }
}

TEST(BandLevel, ALowToneIsQuietAboveAndAClickIsNot) {
    std::vector<s16> pcm = sineOn(0, 1000, 0, 10 * bandlevel::kWindow);
    for (const auto& w : bandlevel::loudestAbove(pcm, 2, kRate, 16000)) EXPECT_LT(w.level, -100.0);
    // a cut: the tone stops dead at its peak, a third of the way in
    size_t peak = 3 * bandlevel::kWindow + bandlevel::kWindow / 3;
    for (size_t i = peak; i < peak + 45; ++i)
        if (pcm[2 * i] > pcm[2 * peak]) peak = i;
    for (size_t i = peak; i < pcm.size() / 2; ++i) pcm[2 * i] = 0;
    const auto w = bandlevel::loudestAbove(pcm, 2, kRate, 16000);
    const auto s = bandlevel::over(w, -60);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_LE(s[0].from, peak);
    EXPECT_GT(s[0].to, peak);
    EXPECT_GT(s[0].loudest.level, -50.0);
    EXPECT_TRUE(w.front().level < -100.0 && w.back().level < -100.0);
}

TEST(BandLevel, ShortAndEmptySoundsAndMono) {
    EXPECT_TRUE(bandlevel::loudestAbove({}, 2, kRate, 16000).size() == 1);   // one silent window
    EXPECT_EQ(bandlevel::loudestAbove({}, 2, kRate, 16000)[0].level, bandlevel::kFloor);
    EXPECT_TRUE(bandlevel::loudestAbove({1, 2}, 0, kRate, 16000).empty());
    std::vector<s16> mono(1000);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = s16(10000 * std::sin(2 * M_PI * 19000 * double(i) / kRate));
    const auto w = bandlevel::loudestAbove(mono, 1, kRate, 16000);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_GT(w[0].level, -30.0);   // a quarter of a window of a -10 dBFS tone, padded with silence
    EXPECT_EQ(w[0].channel, 0);
}

}  // namespace
