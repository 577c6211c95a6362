// The friendly's stands as the camera sees them in play: the crowd's picture
// has no beat against the screen's pixels. Each look paints the crowd's
// palette one colour for a frame to find the crowd's pixels, then reads the
// next frame as drawn; along the rows and columns of those pixels each pixel
// is much like the next, as people and groups of people are, rather than
// alternating from pixel to pixel as a pattern too fine for the distance
// does where it beats into waves.
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "gfx3d/texture_manager.h"
#include "matchview/match_camera.h"
#include "overlays/game/game.h"
#include "runtime/flow_state.h"
#include "runtime/settings.h"
#include "scene_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kCap = 6000;          // frames: the friendly's start and its play have room to move
constexpr int kLooks = 6;           // looks of enough stand
constexpr u32 kMinPixels = 1500;    // crowd pixels a look needs
constexpr int kWindow = 32;         // pixels of a run, and of its spectrum
constexpr int kEdge = 2;            // pixels kept off the crowd's edges

struct Seen {
    int looks = 0;
    u32 runs = 0;
    double variance = 0, neighbours = 0;   // summed over every run, rows and columns alike
};
Seen gSeen;

int gStep = 0;   // 0 waiting, 1 crowd painted, 2 palette back
u32 gWait = 0;
std::vector<u8> gKept;
std::vector<bool> gCrowd;

// Play under the in-play camera (mode 3), the one that follows the game from the stand.
bool inPlay() {
    return flowGetMode(0) == FLOW_MATCH && gmoFlowGet(0) == 4 && !gmoPresentationActive() && mcmSettings()->mode == 3;
}

// The crowd's palette painted magenta (true) or given back.
bool paint(bool on) {
    TexImage* t = txmFind(scnw::kTexCrowd);
    if (!t) return false;
    const int n = txmClutEntryCount(t);
    if (on) gKept.assign(size_t(n) * 4, 0);
    for (int i = 0; i < n; ++i) {
        u8* e = txmClutEntry(t, i);
        if (on) std::memcpy(&gKept[size_t(i) * 4], e, 4), e[0] = 255, e[1] = 0, e[2] = 255;
        else std::memcpy(e, &gKept[size_t(i) * 4], 4);
    }
    return true;
}

bool magenta(int x, int y) {
    const u16 p = rig::shownPixel(x, y);
    const int r = p & 31, g = p >> 5 & 31, b = p >> 10 & 31;
    return r >= 12 && b >= 12 && g * 3 < std::min(r, b);
}

// The shown frame's crowd pixels, kEdge pixels in from every edge; their count.
u32 crowdMask() {
    std::vector<bool> any(480 * 272);
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x) any[size_t(y * 480 + x)] = magenta(x, y);
    gCrowd.assign(480 * 272, false);
    u32 n = 0;
    for (int y = kEdge; y < 272 - kEdge; ++y)
        for (int x = kEdge; x < 480 - kEdge; ++x) {
            bool all = true;
            for (int dy = -kEdge; dy <= kEdge && all; ++dy)
                for (int dx = -kEdge; dx <= kEdge && all; ++dx) all = any[size_t((y + dy) * 480 + x + dx)];
            if (all) gCrowd[size_t(y * 480 + x)] = true, ++n;
        }
    return n;
}

// One run's brightness about its mean: its variance and its covariance with
// the next pixel, added in.
void addRun(const std::array<double, kWindow>& run) {
    double mean = 0;
    for (double v : run) mean += v / kWindow;
    for (int i = 0; i < kWindow; ++i) {
        const double d = run[size_t(i)] - mean;
        gSeen.variance += d * d / kWindow;
        if (i + 1 < kWindow) gSeen.neighbours += d * (run[size_t(i + 1)] - mean) / (kWindow - 1);
    }
    ++gSeen.runs;
}

// Every run of kWindow crowd pixels along the rows and the columns of the shown frame.
void measure() {
    auto brightness = [](int x, int y) {
        const u16 p = rig::shownPixel(x, y);
        return double((p & 31) + (p >> 5 & 31) + (p >> 10 & 31));
    };
    for (int pass = 0; pass < 2; ++pass) {
        const int lines = pass ? 480 : 272, length = pass ? 272 : 480;
        for (int l = 0; l < lines; ++l) {
            std::array<double, kWindow> run{};
            int n = 0;
            for (int i = 0; i < length; ++i) {
                const int x = pass ? l : i, y = pass ? i : l;
                if (!gCrowd[size_t(y * 480 + x)]) {
                    n = 0;
                    continue;
                }
                run[size_t(n++)] = brightness(x, y);
                if (n == kWindow) addRun(run), n = 0;
            }
        }
    }
}

void hook(u32 frame) {
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    if (gWait) {
        --gWait;
        return;
    }
    switch (gStep) {
    case 0:
        if (inPlay() && paint(true)) gStep = 1, gWait = 1;
        return;
    case 1: {
        const u32 n = inPlay() ? crowdMask() : 0;
        paint(false);
        gStep = n >= kMinPixels ? 2 : 0;
        gWait = n >= kMinPixels ? 1 : 20;
        return;
    }
    default:
        if (!inPlay()) {
            gStep = 0;
            return;
        }
        measure();
        gStep = 0;
        gWait = 30;   // the next look a second on
        if (++gSeen.looks == kLooks) sysRequestExit();
        return;
    }
}

TEST(StandCrowdPicture, TheStandsInPlayShowNoFinePatternBeatingAgainstThePixels) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    gStep = 0;
    gWait = 0;
    EXPECT_EQ(rig::runProgram(disc, kCap, hook), 0);
    ASSERT_GE(gSeen.looks, 3) << "the stands were seen in play too seldom";
    ASSERT_GT(gSeen.runs, 100u);
    // A crowd drawn at its distance varies from person to person and group to
    // group, so a pixel is much like the next; a pattern too fine for the
    // distance alternates from pixel to pixel and beats into waves.
    const double correlation = gSeen.neighbours / gSeen.variance;
    EXPECT_GT(correlation, 0.5) << "over " << gSeen.runs << " runs in " << gSeen.looks << " looks";
}

}  // namespace
