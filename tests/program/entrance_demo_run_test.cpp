// The unattended title's entrance demonstration, read from inside: while its
// scene plays the demonstration's stadium is drawn (the pitch fills the lower
// screen) and both teams' players are loaded and lined up on the halfway line.
#include "support/program_rig.h"

#include "football/attract_demo.h"
#include "match/match_actors.h"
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
};
Seen gSeen;

int greenShare() {
    int green = 0, n = 0;
    for (int y = 150; y < 272; y += 8)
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
    if (greenShare() > 50) ++gSeen.pitchFrames;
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
    EXPECT_EQ(rig::runProgram(disc, 2300, hook, false), 0);
    ASSERT_GT(gSeen.sceneFrames, 200u) << "the entrance's scene never played";
    EXPECT_GT(gSeen.pitchFrames, gSeen.sceneFrames * 9 / 10);
    EXPECT_TRUE(gSeen.playersReady);
    EXPECT_TRUE(gSeen.lined);
}

}  // namespace
