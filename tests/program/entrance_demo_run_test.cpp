// The unattended title's entrance and match demonstrations, read from inside:
// while the entrance's scene plays the demonstration's stadium is drawn (the
// pitch shows below and between the players the camera passes close by) and
// both teams' players are loaded and walk out in their two lines; the match
// that follows is played on its pitch with the Now-Loading screen gone.
#include "support/program_rig.h"

#include "football/attract_demo.h"
#include "gfx3d/busy_indicator.h"
#include "match/match_actors.h"
#include "matchview/match_camera.h"
#include "menu/now_loading.h"
#include "overlays/game/game.h"
#include "players/kit_model_cache.h"
#include "runtime/game_work.h"
#include "stadium/scene_conditions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Seen {
    u32 sceneFrames = 0;       // entrance frames with the scene playing
    u32 pitchFrames = 0;       // of them, frames whose lower half is mostly pitch green
    bool playersReady = true;  // every player's kit model ready on every such frame
    bool lined = true;         // the two sides on their own lines
    u32 busyFrames = 0;        // frames with the boot's busy symbol up, or its black box over the pitch
};
Seen gSeen;

// The busy symbol's box over the top right corner: wholly black while it is drawn.
bool busyBoxShown() {
    for (int y = 2; y < 44; y += 6)
        for (int x = 438; x < 478; x += 6)
            if ((rig::shownPixel(x, y) & 0x7fff) != 0) return false;
    return true;
}

// The share of pitch green in the picture's lower part, from row `from`.
int greenShare(int from = 150) {
    int green = 0, n = 0;
    for (int y = from; y < 272; y += 8)
        for (int x = 0; x < 480; x += 8, ++n) {
            const u16 c = rig::shownPixel(x, y);
            const int r = c & 31, g = c >> 5 & 31, b = c >> 10 & 31;
            green += g > r + 3 && g > b + 3;
        }
    return green * 100 / n;
}

void hook(u32) {
    if (!atrIsEntranceDemo()) return;
    const u8 stage = gwbGet()->run.sceneStage;
    if (stage == 0 || stage >= 6 || !stsConditions()->drawEnabled) return;
    ++gSeen.sceneFrames;
    const bool pitch = greenShare(0) > 15;
    if (pitch) ++gSeen.pitchFrames;
    if (gfxBusyIndicatorIsOn() || (pitch && busyBoxShown())) ++gSeen.busyFrames;
    for (u32 id = 1; id <= 22; ++id) {
        const KitModelEntry* k = chrKitModelRef(id);
        if (!k || k->state != 2) gSeen.playersReady = false;
        const MatchActor* a = mchActor(id);
        if (!a || std::signbit(a->pos[2]) != (id > 11)) gSeen.lined = false;
    }
}

TEST(EntranceDemoRun, TheEntranceDrawsItsStadiumAndLinesUpBothTeams) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    EXPECT_EQ(rig::runProgram(disc, 2500, hook, false), 0);
    ASSERT_GT(gSeen.sceneFrames, 200u) << "the entrance's scene never played";
    EXPECT_GT(gSeen.pitchFrames, gSeen.sceneFrames * 9 / 10);
    EXPECT_TRUE(gSeen.playersReady);
    EXPECT_TRUE(gSeen.lined);
    EXPECT_EQ(gSeen.busyFrames, 0u) << "the boot's busy symbol is still up";
}

struct MatchSeen {
    u32 playFrames = 0;     // demonstration frames with play running
    u32 pitchFrames = 0;    // of them, frames whose lower half is mostly pitch green
    u32 coveredFrames = 0;  // of them, frames still under the Now-Loading screen
    u32 busyFrames = 0;     // of them, frames with the boot's busy symbol up, or its box over the pitch
};
MatchSeen gMatch;

// The opening presentation (the stadium sweep and its shot) shows the stands,
// not the pitch: play's frames are those after it.
void matchHook(u32) {
    if (!atrIsMatchDemo() || gmoFlowGet(0) != 4 || gmoPresentationActive()) return;
    ++gMatch.playFrames;
    const bool pitch = greenShare() > 50;
    if (pitch) ++gMatch.pitchFrames;
    if (mnNowLoadingIsActive()) ++gMatch.coveredFrames;
    // the close-up shots' high views may show the dark beyond the stands in that corner
    if (gfxBusyIndicatorIsOn() || (pitch && busyBoxShown() && mcmGetMode() != 10)) ++gMatch.busyFrames;
}

TEST(MatchDemoRun, TheDemonstrationMatchIsPlayedOnItsPitch) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gMatch = {};
    EXPECT_EQ(rig::runProgram(disc, 3600, matchHook, false), 0);
    ASSERT_GT(gMatch.playFrames, 600u) << "the demonstration match never played";
    EXPECT_GT(gMatch.pitchFrames, gMatch.playFrames * 9 / 10);
    // the screen uncovers the match within its first second of play
    EXPECT_LT(gMatch.coveredFrames, 60u);
    EXPECT_EQ(gMatch.busyFrames, 0u) << "the boot's busy symbol is still up";
}

}  // namespace
