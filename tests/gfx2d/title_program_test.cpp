// The title screen inside the running program on the sample disc: its two
// lines of text reach the displayed frame through the layer passes, the start
// line blinks, and the lines go once the hub moves on to a demonstration.
#include "program/flow.h"
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// What a band of rows of the shown frame holds (the busy indicator in the
// top-right corner stays outside every band).
struct Band {
    int lit = 0, bluish = 0, brightest = 0;
};

Band probe(int y0, int y1) {
    Band b;
    for (int y = y0; y < y1; ++y)
        for (int x = 40; x < 440; ++x) {
            const u16 p = rig::shownPixel(x, y);
            const int r = p & 31, g = (p >> 5) & 31, bl = (p >> 10) & 31;
            if (r + g + bl == 0) continue;
            ++b.lit;
            if (bl > r + 2) ++b.bluish;   // the outline's dark blue
            b.brightest = std::max(b.brightest, r + g + bl);
        }
    return b;
}

struct Seen {
    int titleFrames = 0;            // hub frames that showed the name
    int nameLit = 0, nameBluish = 0, startLit = 0;
    int startBright = 0, startDim = 1 << 30;
    int shownAfterHub = 0;          // frames past the hub that still showed it
    int afterHubFrames = 0;
};
Seen gSeen;

void hook(u32) {
    const Band name = probe(86, 126), start = probe(166, 206);
    if (flowGetMode(0) == FLOW_START_HUB) {
        if (name.lit == 0) return;
        ++gSeen.titleFrames;
        gSeen.nameLit = std::max(gSeen.nameLit, name.lit);
        gSeen.nameBluish = std::max(gSeen.nameBluish, name.bluish);
        gSeen.startLit = std::max(gSeen.startLit, start.lit);
        gSeen.startBright = std::max(gSeen.startBright, start.brightest);
        gSeen.startDim = std::min(gSeen.startDim, start.brightest);
    } else if (gSeen.titleFrames && flowGetMode(0) == FLOW_ATTRACT) {
        ++gSeen.afterHubFrames;
        if (name.lit || start.lit) ++gSeen.shownAfterHub;
    }
}

TEST(Program, TheTitleScreenShowsItsTextUntilTheHubMovesOn) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    // unattended: the title holds its 15 s, and the hub goes on to a demonstration
    EXPECT_EQ(rig::runProgram(disc, 2000, hook, false), 0);
    // Shown over the frames of the title and of the intro's screen after the
    // movie (the movie shows its own pictures).
    EXPECT_GE(gSeen.titleFrames, 15);
    EXPECT_GT(gSeen.nameLit, 300);
    EXPECT_GT(gSeen.nameBluish, 50);
    EXPECT_GT(gSeen.startLit, 150);
    EXPECT_GT(gSeen.startBright, gSeen.startDim + 8);   // full and dimmed turns of the blink
    // A demonstration starts on a clear screen.
    EXPECT_GT(gSeen.afterHubFrames, 0);
    EXPECT_EQ(gSeen.shownAfterHub, 0);
}

}  // namespace
