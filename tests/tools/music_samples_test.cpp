// The disc's music: the tunes change note as melodies do, loop at their
// length and keep clear of the band above 16 kHz.
#include "music_samples.h"
#include "support/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr u32 kRate = 44100;
using spectrum::binLevel;
using spectrum::kWindow;
using spectrum::loudestAbove;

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
    // played again, the end runs into the start without a step: both are silent
    EXPECT_LT(std::abs(int(t.back())), 50);
    EXPECT_LT(std::abs(int(t.front())), 50);
    const std::vector<s16> s = music::sting(40, 3.0, kRate, 0.35);
    EXPECT_LT(loudestAbove(s, 0, 16000, kRate), -60.0);
    EXPECT_LT(std::abs(int(s.back())), 200);   // faded out, not cut
}

}  // namespace
