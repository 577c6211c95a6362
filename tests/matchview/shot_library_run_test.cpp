// The README's match with both sides one club in one kit: the camera's
// shot-sequence library, loaded while the match is prepared, stays what its
// file holds through the match loading and the kick-off's presentation
// shots (the loading renews the heap the presentation loads go to).
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "console/memory.h"
#include "matchview/follow_camera.h"
#include "runtime/flow_state.h"
#include "screens/setup/setup_flow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kLastFrame = 1300;
constexpr u32 kEntries = 60;
constexpr u32 kHeaderBytes = 24;   // what a sampled animation reads of its header

struct Entry {
    u32 addr = 0;
    std::array<u8, kHeaderBytes> head{};
};
struct Seen {
    bool sameSides = false;
    u32 firstLibFrame = 0, firstChange = 0, sequenceFrames = 0, matchFrames = 0;
    std::vector<Entry> lib;
} gSeen;

Entry entryOf(u32 e) {
    Entry out;
    if (const u8* p = mcmAnimLibEntry(1, e)) {
        out.addr = mem::addrOf(p);
        std::memcpy(out.head.data(), p, kHeaderBytes);
    }
    return out;
}

void hook(u32 frame) {
    // the README's two presses: the match row, then its first choice
    if (frame + 1 == 485 || frame + 1 == 505) ctrl::setInput(PSP_CTRL_CROSS, 128, 128);
    else if (frame == 485 || frame == 505) ctrl::setInput(0, 128, 128);
    const s32 mode = flowGetMode(0);
    if (mode == FLOW_MATCH_PREP && !gSeen.sameSides) {
        MatchSetup* s = mstSetup();
        s->teamId[1] = s->teamId[0];
        s->sideKitChoice[1] = s->sideKitChoice[0];
        gSeen.sameSides = true;
    }
    if (!gSeen.firstLibFrame) {
        if (!mcmAnimLibEntry(1, 0)) return;
        gSeen.firstLibFrame = frame;
        for (u32 e = 0; e < kEntries; ++e) gSeen.lib.push_back(entryOf(e));
        return;
    }
    if (mode == FLOW_MATCH) {
        ++gSeen.matchFrames;
        if (mcmGetSequenceIndex() != 0) ++gSeen.sequenceFrames;
    }
    if (gSeen.firstChange) return;
    for (u32 e = 0; e < kEntries; ++e) {
        const Entry now = entryOf(e);
        if (now.addr != gSeen.lib[e].addr || now.head != gSeen.lib[e].head) {
            gSeen.firstChange = frame;
            break;
        }
    }
}

TEST(ShotLibraryRun, OneClubInOneKitKeepsTheShotSequencesThroughTheKickOff) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    ctrl::reset();
    EXPECT_EQ(rig::runProgramUndrawn(disc, kLastFrame, hook), 0);
    ctrl::reset();
    ASSERT_TRUE(gSeen.sameSides);
    EXPECT_EQ(mstSetup()->teamId[0], mstSetup()->teamId[1]);
    ASSERT_NE(gSeen.firstLibFrame, 0u) << "the shot-sequence library was never registered";
    ASSERT_GT(gSeen.matchFrames, 0u) << "the match did not begin";
    EXPECT_GT(gSeen.sequenceFrames, 0u) << "no shot sequence ran";
    EXPECT_EQ(gSeen.firstChange, 0u) << "the library changed under the camera at frame " << gSeen.firstChange;
}

}  // namespace
