// The friendly's entrance, seen and heard: once its scene is up, every frame
// of the show draws the stadium (mostly pitch, hardly any black) with both
// clubs' shirts in their own kit colours on the players' chests, the two
// lines walk up the pitch stepping and then stand, and in the
// friendly's WAV the crowd and the walk-out stream play over the whole show,
// every half second of it well above silence.
#include "support/kit_shades.h"
#include "support/program_rig.h"
#include "support/shared_run.h"

#include "console/ctrl.h"
#include "match/match_actors.h"
#include "overlays/enter/enter_cues.h"
#include "players/character_record.h"
#include "players/kit_cache_calls.h"
#include "players/player_pose.h"
#include "runtime/flow_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace kitshades;

struct Seen {
    u32 sceneFrames = 0;    // entrance frames with its scene up
    u32 drawnFrames = 0;    // of them, frames with at most a tenth of the picture black
    u32 pitchFrames = 0;    // of them, frames with a fifth of the picture or more pitch green
    u32 bothKitsFrames = 0; // of them, frames with a shirt of each side in its own colours
    bool shadesFound = true;
    bool matchFollowed = false;
    u32 chests[2] = {0, 0}, ownShirts[2] = {0, 0};   // players' chests probed, and those in their side's shirt
    // an outfield player of each side: where he is first and last, the frame he
    // last moved on, and the frames he moved on with his foot moving about his body
    f32 firstX[2] = {0, 0}, lastX[2] = {0, 0};
    u32 lastMoved[2] = {0, 0}, posedFrames[2] = {0, 0};
    f32 foot[2][3] = {};
    u16 walkMotion[2] = {0, 0}, standMotion[2] = {0, 0};   // his motion as he first moves, and at the end
};
Seen gSeen;

constexpr u32 kFootJoint = 12;

// The screen less the rim.
bool inside(const int at[2]) { return at[0] >= 2 && at[0] <= 477 && at[1] >= 2 && at[1] <= 269; }

// A shirt of the side's shade round the chest, and none of the other side's
// nearer: the clubs' kits tell the two lines apart.
bool ownShirt(const int at[2], const std::vector<Rgb> shades[2], int side) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const Rgb c = shown(at[0] + dx, at[1] + dy);
            const int own = nearest(c, shades[side]), other = nearest(c, shades[1 - side]);
            if (own < kNearShade && own < other) return true;
        }
    return false;
}

void hook(u32 frame) {
    ctrl::setInput(frame >= 485 && frame < 488 ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    const s32 mode = flowGetMode(0);
    if (gSeen.sceneFrames && mode == FLOW_MATCH) gSeen.matchFollowed = true;
    if (mode != FLOW_ENTER || !enoSceneIsUp()) return;
    ++gSeen.sceneFrames;
    for (int side = 0; side < 2; ++side) {
        const u32 actor = side ? 13 : 2;
        const MatchActor* a = mchActor(actor);
        if (gSeen.sceneFrames == 1) gSeen.firstX[side] = a->pos[0];
        const bool moved = gSeen.sceneFrames > 1 && a->pos[0] != gSeen.lastX[side];
        if (moved) gSeen.lastMoved[side] = gSeen.sceneFrames;
        gSeen.lastX[side] = a->pos[0];
        if (const MotionController* c = a->controller.get()) {
            if (moved && !gSeen.walkMotion[side]) gSeen.walkMotion[side] = c->motion;
            if (!moved) gSeen.standMotion[side] = c->motion;
        }
        f32 j[3], d = 0;
        if (!pmdGetJointPos(actor, kFootJoint, j)) continue;
        for (int k = 0; k < 3; ++k) {
            const f32 rel = j[k] - a->pos[k];
            d += std::fabs(rel - gSeen.foot[side][k]);
            gSeen.foot[side][k] = rel;
        }
        if (moved && d > 0.5f) ++gSeen.posedFrames[side];
    }
    // an outfield player of each side wears his side's shirt
    std::vector<Rgb> shades[2];
    for (int side = 0; side < 2; ++side) {
        const CharacterRecord* c = chrByIndex(u32(2 + side * 11));
        if (c) shades[side] = shirtShades(chrKitTexSlotOf(c));
        if (shades[side].empty()) gSeen.shadesFound = false;
    }
    int black = 0, green = 0, n = 0;
    for (int y = 0; y < 272; y += 2)
        for (int x = 0; x < 480; x += 2, ++n) {
            const Rgb c = shown(x, y);
            black += c.r + c.g + c.b < 24;
            green += c.g > c.r + 24 && c.g > c.b + 24;
        }
    if (black * 10 <= n) ++gSeen.drawnFrames;
    if (green * 5 >= n) ++gSeen.pitchFrames;
    if (shades[0].empty() || shades[1].empty()) return;
    bool seen[2] = {false, false};
    for (u32 actor = 2; actor <= 22; ++actor) {
        if (actor == 12) continue;   // the keepers wear other shirts
        const int side = actor > 11 ? 1 : 0;
        int at[2];
        if (!chestPixel(actor, at) || !inside(at)) continue;
        ++gSeen.chests[side];
        if (!ownShirt(at, shades, side)) continue;
        ++gSeen.ownShirts[side];
        seen[side] = true;
    }
    if (seen[0] && seen[1]) ++gSeen.bothKitsFrames;
}

TEST(EntranceRun, TheTeamsWalkOutInTheirKitsOverTheStadium) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    // a generous cap: the entrance is over long before it
    EXPECT_EQ(rig::runProgram(disc, 2400, hook), 0);
    ASSERT_GT(gSeen.sceneFrames, 300u) << "the entrance's scene never came up";
    EXPECT_TRUE(gSeen.matchFollowed);
    EXPECT_TRUE(gSeen.shadesFound) << "the kits were not composed for the entrance";
    EXPECT_GT(gSeen.drawnFrames, gSeen.sceneFrames * 9 / 10);
    EXPECT_GT(gSeen.pitchFrames, gSeen.sceneFrames * 9 / 10);
    EXPECT_GT(gSeen.bothKitsFrames, gSeen.sceneFrames / 2) << gSeen.bothKitsFrames << " of " << gSeen.sceneFrames;
    // most chests in view show their own side's shirt (a player in front of another may hide it)
    for (int side = 0; side < 2; ++side)
        EXPECT_GT(gSeen.ownShirts[side] * 3, gSeen.chests[side] * 2) << "side " << side << ": " << gSeen.ownShirts[side] << " of " << gSeen.chests[side];
    // both lines walk some metres up the pitch, their legs stepping, and stand
    // before the show is over
    for (int side = 0; side < 2; ++side) {
        EXPECT_GT(gSeen.lastX[side] - gSeen.firstX[side], 2000.0f) << "side " << side;
        EXPECT_GT(gSeen.posedFrames[side], 150u) << "side " << side << ": the walkers' feet never move";
        EXPECT_LT(gSeen.lastMoved[side] + 100, gSeen.sceneFrames) << "side " << side << " never stops";
        EXPECT_NE(gSeen.walkMotion[side], gSeen.standMotion[side]) << "side " << side << " walks in its standing motion";
    }
}

// The log line's sound frame, -1 when it is missing.
double soundFrame(const std::string& log, const std::string& line) {
    std::smatch m;
    const std::regex re(line + ".*\\(sound frame (\\d+)\\)");
    return std::regex_search(log, m, re) ? std::stod(m[1].str()) : -1;
}

// The level of the WAV's frames [from, to) mixed to mono, in dBFS.
double rmsDb(const std::string& wav, double from, double to) {
    const size_t n = wav.size() < 44 ? 0 : (wav.size() - 44) / 4;
    const size_t a = size_t(std::max(0.0, from)), b = std::min(n, size_t(std::max(0.0, to)));
    double sum = 0;
    for (size_t i = a; i < b; ++i) {
        int16_t l, r;
        std::memcpy(&l, wav.data() + 44 + 4 * i, 2);
        std::memcpy(&r, wav.data() + 46 + 4 * i, 2);
        const double v = (double(l) + double(r)) * 0.5;
        sum += v * v;
    }
    const double rms = b > a ? std::sqrt(sum / double(b - a)) : 0.0;
    return 20.0 * std::log10(std::max(rms, 1e-9) / 32768.0);
}

TEST(EntranceRun, TheEntranceIsHeardOverItsShow) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    const sharedrun::Run r = sharedrun::friendly(1);
    ASSERT_EQ(r.status, 0) << r.file("out.txt");
    const std::string log = r.log(), wav = r.file("run.wav");
    const double up = soundFrame(log, "enter: the stadium and both teams are up"), over = soundFrame(log, "setup: entrance over");
    ASSERT_GT(up, 0) << log;
    ASSERT_GT(over, up + 44100 * 5) << "the show lasts some seconds";
    EXPECT_NE(log.find("sound: stream 51 on channel 1"), std::string::npos) << "the walk-out stream";
    // every half second of the show is heard, and the walk-out rises over the crowd
    constexpr double kHalf = 22050;
    double loudest = -200;
    for (double f = up + kHalf; f + kHalf <= over; f += kHalf) {
        const double db = rmsDb(wav, f, f + kHalf);
        EXPECT_GT(db, -45.0) << "at sound frame " << f;
        loudest = std::max(loudest, db);
    }
    EXPECT_GT(loudest, -28.0);
}

}  // namespace
