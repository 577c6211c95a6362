// The intro of a sample-disc run: the boot's logo fades in and out over the
// logo texture, the start hub plays the logo movie from the disc with its
// jingle, and the menu still opens on frame 476.
#include "console/audio.h"
#include "console/display.h"
#include "logo_samples.h"
#include "program/flow.h"
#include "runtime/flow_state.h"
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Seen {
    std::vector<u32> movieFrames;   // frames that show a movie picture with the logo's bar
    std::vector<u64> movieTimes;    // their times in microseconds
    int bootGreen = 0, bootRed = 31;   // the logo sprite's bar at boot, 5551 levels
    u32 menuFrame = 0;
};
Seen gSeen;

void hook(u32 frame) {
    void* top = nullptr;
    int stride = 0, format = 0;
    sceDisplayGetFrameBuf(&top, &stride, &format, PSP_DISPLAY_SETBUF_IMMEDIATE);
    if (top && format == PSP_DISPLAY_PIXEL_FORMAT_8888 && stride == 512) {
        const u8* p = static_cast<const u8*>(top) + (logos::kProbeY * 512 + logos::kProbeX) * 4;
        if (p[0] == 40 && p[1] == 180 && p[2] == 80) {
            gSeen.movieFrames.push_back(frame);
            gSeen.movieTimes.push_back(kernel::now());
        }
    }
    if (flowGetMode(0) == FLOW_BOOT_CHECKS) {
        const u16 px = rig::shownPixel(logos::kProbeX, logos::kProbeY);
        const int g = (px >> 5) & 31, r = px & 31;
        if (g > gSeen.bootGreen) gSeen.bootGreen = g, gSeen.bootRed = r;
    }
    if (!gSeen.menuFrame && flowGetMode(0) == FLOW_MAIN_MENU) gSeen.menuFrame = frame;
}

// Tone of a window of the left channel from its zero crossings; 0 when quiet.
double toneAt(const std::vector<s16>& pcm, size_t from, size_t n) {
    if (2 * (from + n) > pcm.size()) return 0;
    int crossings = 0;
    double energy = 0;
    for (size_t i = from + 1; i < from + n; ++i) {
        const s16 a = pcm[2 * (i - 1)], b = pcm[2 * i];
        crossings += (a < 0) != (b < 0);
        energy += double(b) * b;
    }
    if (std::sqrt(energy / double(n)) < 1000) return 0;
    return crossings / 2.0 / (double(n) / 44100.0);
}

}  // namespace

TEST(IntroProgram, TheLogoFadesAtBootAndTheMovieAndItsJinglePlayBeforeTheMenu) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    audio::reset();
    audio::openCapture();
    flowSetAttractOn(0);   // the title without its hold: the movie comes round again and again
    EXPECT_EQ(rig::runProgram(disc, 480, hook, false), 0);
    flowSetAttractOn(1);
    const std::vector<s16> pcm = audio::captured();
    audio::close();
    audio::reset();

    // The boot's logo reached its full picture.
    EXPECT_GE(gSeen.bootGreen, 20);
    EXPECT_LE(gSeen.bootRed, 8);
    // Every showing of the movie counts frames: pictures of it on frames of
    // the hub, in eleven showings (the first, shortened by the boot's logo,
    // may end before its first picture), the last ending before the menu.
    ASSERT_FALSE(gSeen.movieFrames.empty());
    int runs = 1;
    for (size_t i = 1; i < gSeen.movieFrames.size(); ++i) runs += gSeen.movieFrames[i] > gSeen.movieFrames[i - 1] + 3;
    EXPECT_GE(runs, 10);
    EXPECT_LE(runs, 11);
    EXPECT_GT(gSeen.movieFrames.front(), 100u);
    EXPECT_LT(gSeen.movieFrames.back(), gSeen.menuFrame);
    // The menu opens on the frame every pad script counts on.
    EXPECT_EQ(gSeen.menuFrame, 476u);

    // The jingle's three notes, in order, around the second showing.
    size_t k = 0;
    while (k < gSeen.movieFrames.size() && gSeen.movieFrames[k] < 125) ++k;
    ASSERT_LT(k, gSeen.movieFrames.size());
    const size_t t0 = size_t(gSeen.movieTimes[k] * 44100 / 1000000);
    size_t firstAt[3] = {0, 0, 0};
    for (size_t at = t0 - 6000; at < t0 + 20000; at += 256) {
        const double f = toneAt(pcm, at, 1024);
        for (int n = 0; n < 3; ++n)
            if (!firstAt[n] && std::fabs(f - logos::noteHz(n)) < 30) firstAt[n] = at;
    }
    for (int n = 0; n < 3; ++n) EXPECT_GT(firstAt[n], 0u) << "note " << n;
    EXPECT_LT(firstAt[0], firstAt[1]);
    EXPECT_LT(firstAt[1], firstAt[2]);
}
