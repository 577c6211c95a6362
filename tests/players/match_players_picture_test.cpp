// A match on the sample disc, looked at: the players stand upright at a
// sensible size, and nothing of theirs spreads over the pitch on screen.
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_instance.h"
#include "overlays/game/game.h"
#include "runtime/settings.h"
#include "runtime/flow_state.h"
#include "players/character_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The friendly is looked at this many frames into play (its opening
// presentation over); the run's cap leaves the match's start room to move.
constexpr u32 kPlayFrames = 80, kFriendlyCap = 2600;

struct Seen {
    u32 players = 0, upright = 0;
    f32 tallest = 0, shortest = 0;
    u32 pitchPixels = 0, otherPixels = 0;
};
Seen gSeen;

// A joint's place in the world: its model-space point through the instance's world matrix.
void worldPoint(const ModelInstance* in, const ScePspFMatrix4& joint, f32 out[3]) {
    const f32* t = &joint.m[12];
    const Mat4& w = in->world;
    for (int c = 0; c < 3; ++c) out[c] = t[0] * w.m[0][c] + t[1] * w.m[1][c] + t[2] * w.m[2][c] + w.m[3][c];
}

// Head above the feet (y grows downwards) by about a man's height, and no wider than tall.
void players() {
    for (u32 a = 1; a < 23; ++a) {
        const CharacterRecord* c = chrByIndex(a);
        const ModelInstance* in = c ? c->instance.get() : nullptr;
        const MdiPartSlot* main = in && in->enabled ? in->mainPart.get() : nullptr;
        if (!main || !main->work || !main->model || mdlJointCount(main->model.get()) < 19) continue;
        const ScePspFMatrix4* j = mdlWorkMatrices(main->work.get());
        f32 head[3], left[3], right[3];
        worldPoint(in, j[16], head);
        worldPoint(in, j[12], left);
        worldPoint(in, j[13], right);
        ++gSeen.players;
        const f32 tall = std::max(left[1], right[1]) - head[1];
        f32 wide = 0;
        for (int k : {0, 2}) wide = std::max(wide, std::max({head[k], left[k], right[k]}) - std::min({head[k], left[k], right[k]}));
        gSeen.tallest = std::max(gSeen.tallest, tall);
        gSeen.shortest = gSeen.players == 1 ? tall : std::min(gSeen.shortest, tall);
        if (tall > wide) ++gSeen.upright;
    }
}

// Below the score bar and left of the radar the picture is pitch: green or white
// lines, with a few small players on it.
void picture() {
    for (int y = 24; y < 272; y += 2)
        for (int x = 0; x < 420; x += 2) {
            const u16 p = rig::shownPixel(x, y);
            const int r = p & 31, g = (p >> 5) & 31, b = (p >> 10) & 31;
            const bool pitch = (g > r && g > b) || (r > 24 && g > 24 && b > 24);
            ++(pitch ? gSeen.pitchPixels : gSeen.otherPixels);
        }
}

u32 gLookFrame = 0;
u32 gPlayFrames = 0;   // friendly frames with play running

void hook(u32 frame) {
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    if (flowGetMode(0) != FLOW_MATCH || gmoFlowGet(0) != 4 || gmoPresentationActive()) return;
    if (++gPlayFrames != kPlayFrames) return;
    gLookFrame = frame;
    players();
    picture();
    sysRequestExit();   // the run ends where it looked
}

// The unattended boot's demonstration match, in play after its entrance.
constexpr u32 kDemonstrationCap = 3600;
void demonstrationHook(u32 frame) {
    if (gmoFlowGet(0) != 4 || gmoPresentationActive()) return;
    if (++gPlayFrames != kPlayFrames) return;
    gLookFrame = frame;
    players();
    picture();
    sysRequestExit();
}

void expectUprightAndSmall() {
    ASSERT_GE(gSeen.players, 5u);   // those in view
    EXPECT_EQ(gSeen.upright, gSeen.players);
    // the models stand about 80 units tall, on a pitch some 3,000 long
    EXPECT_GT(gSeen.shortest, 40.0f);
    EXPECT_LT(gSeen.tallest, 120.0f);
    // players, ball and shadows cover a small part of the picture
    EXPECT_LT(gSeen.otherPixels * 20, gSeen.pitchPixels + gSeen.otherPixels);
}

TEST(MatchPlayersPicture, PlayersStandUprightAndSmallOnThePitch) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    gLookFrame = 0;
    gPlayFrames = 0;
    EXPECT_EQ(rig::runProgram(disc, kFriendlyCap, hook), 0);
    ASSERT_NE(gLookFrame, 0u) << "the friendly never played " << kPlayFrames << " frames";
    expectUprightAndSmall();
}

TEST(MatchPlayersPicture, TheDemonstrationsPlayersStandUprightAndSmallOnThePitch) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    gLookFrame = 0;
    gPlayFrames = 0;
    EXPECT_EQ(rig::runProgram(disc, kDemonstrationCap, demonstrationHook, false), 0);
    ASSERT_NE(gLookFrame, 0u) << "the demonstration never played " << kPlayFrames << " frames";
    expectUprightAndSmall();
}

}  // namespace
