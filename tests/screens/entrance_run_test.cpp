// The entrance, seen and heard, the friendly's from the menu and the
// unattended title's demonstration alike: once its scene is up, every frame
// of the show draws the stadium (mostly pitch, hardly any black) with both
// clubs' shirts in their own kit colours on the players' chests, the two
// lines walk up the pitch stepping and then stand, and the camera passes
// close behind each line, where a back turned to it shows its number: the
// number's colour inside the number's place, the shirt's round it; the
// captains from in front show their chests' own numbers, and no chest the
// back's number through it. In the
// friendly's WAV the crowd and the walk-out stream play over the whole show,
// every half second of it well above silence.
#include "support/kit_shades.h"
#include "support/program_rig.h"
#include "support/shared_run.h"

#include "character_samples.h"
#include "console/ctrl.h"
#include "football/attract_demo.h"
#include "gfx3d/camera.h"
#include "match/match_actors.h"
#include "overlays/enter/enter_cues.h"
#include "players/character_record.h"
#include "players/kit_cache_calls.h"
#include "players/player_pose.h"
#include "players/shirt_text.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"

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
    // frames with a back of the side turned to the camera and its number a
    // sixteenth of the picture's height or more, and of them those where the
    // number reads: its colour inside its place and the shirt's round it
    u32 backs[2] = {0, 0}, numbers[2] = {0, 0};
    u32 chestNumbers = 0;   // chests turned to the camera with a number's colour where the back's is
    u32 chestReads = 0;     // frames with a chest's own number read on it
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

// The screen box of a panel's rectangle in the torso's space; false when a
// corner is off the screen.
bool panelBox(const ModelInstance* in, f32 x0, f32 y0, f32 x1, f32 y1, f32 z, int box[4]) {
    box[0] = box[1] = 1 << 20, box[2] = box[3] = -(1 << 20);
    for (f32 x : {x0, x1})
        for (f32 y : {y0, y1}) {
            f32 p[3], px[2];
            torsoPoint(in, x, y, z, p);
            if (!toPixel(p, px) || px[0] < 0 || px[0] > 479 || px[1] < 0 || px[1] > 271) return false;
            box[0] = std::min(box[0], int(px[0])), box[1] = std::min(box[1], int(px[1]));
            box[2] = std::max(box[2], int(px[0])), box[3] = std::max(box[3], int(px[1]));
        }
    return true;
}

// The camera's eye where the models are drawn: it is kept on the pitch's
// scale, the models at a fifth of it with x turned.
void modelEye(f32 eye[3]) {
    eye[0] = -0.2f * camGetEyeX(), eye[1] = 0.2f * camGetEyeY(), eye[2] = 0.2f * camGetEyeZ();
}

f32 eyeDistance(const ModelInstance* in) {
    f32 eye[3];
    modelEye(eye);
    const f32 d[3] = {in->position.x - eye[0], in->position.y - eye[1], in->position.z - eye[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Whether another player nearer the camera stands over a pixel: his figure
// from head to feet, a third of his height wide.
bool hidden(u32 actor, const int at[2]) {
    const CharacterRecord* c = chrByIndex(actor);
    const f32 own = eyeDistance(c->instance.get());
    for (u32 other = 1; other <= 22; ++other) {
        const CharacterRecord* o = chrByIndex(other);
        const ModelInstance* in = o ? o->instance.get() : nullptr;
        if (other == actor || !in || !in->enabled || !o->shown || eyeDistance(in) >= own) continue;
        const f32 view[2] = {o->view[0] + 2048, o->view[1] + 2048}, p[3] = {in->position.x, in->position.y, in->position.z};
        f32 head[2], feet[2];
        vwScreenValueToPixel(view, head);
        if (!toPixel(p, feet)) continue;
        const f32 h = feet[1] - head[1];
        if (f32(at[1]) >= head[1] - h * 0.1f && f32(at[1]) <= feet[1] && std::fabs(f32(at[0]) - (head[0] + feet[0]) / 2) < h / 6) return true;
    }
    return false;
}

// The screen box of a panel, or of a rectangle at its depth.
bool panelBox(const ModelInstance* in, const chrw::BackPanel& b, int box[4]) { return panelBox(in, b.x0, b.y0, b.x1, b.y1, b.z, box); }

// The pixels of a box in an ink's colour.
int inkIn(const int box[4], Rgb ink) {
    int n = 0;
    for (int y = box[1]; y <= box[3]; ++y)
        for (int x = box[0]; x <= box[2]; ++x) {
            const Rgb p = shown(x, y);
            n += p.r + p.g + p.b > 90 && mixDistance(p, ink) < 0.08f;
        }
    return n;
}
int areaOf(const int box[4]) { return (box[2] - box[0] + 1) * (box[3] - box[1] + 1); }

// How far a character's back is turned to the camera: 1 facing it square, -1
// turned away (his chest to the camera).
f32 backToCamera(const ModelInstance* in) {
    f32 p[3], q[3], eye[3], d = 0, e = 0, dot = 0;
    torsoPoint(in, 0, 0, 0, p);
    torsoPoint(in, 0, 0, -10, q);
    modelEye(eye);
    for (int k = 0; k < 3; ++k) {
        const f32 b = q[k] - p[k], c = eye[k] - p[k];
        d += b * b, e += c * c, dot += b * c;
    }
    return d > 0 && e > 0 ? dot / std::sqrt(d * e) : 0.0f;
}

// The players' backs and chests turned to the camera: on a back, the pixels
// of the number's ink in the number's place and of the shirt round it; on a
// chest, its own number's ink, and none of the back's where the back's
// number would show through.
void lookAtNumbers() {
    bool read[2] = {false, false}, back[2] = {false, false}, chest = false;
    const chrw::BackPanel& number = chrw::kBackPanels[2];
    for (u32 actor = 2; actor <= 22; ++actor) {
        if (actor == 12) continue;   // the keepers wear other shirts
        const int side = actor > 11 ? 1 : 0;
        const CharacterRecord* c = chrByIndex(actor);
        const ModelInstance* in = c ? c->instance.get() : nullptr;
        const int slot = c ? chrKitTexSlotOf(c) : -1;
        if (!in || !in->enabled || !c->shown || slot < 0 || !torsoJoint(in)) continue;
        const f32 turned = backToCamera(in);
        const Rgb ink = inkOf(kShirtNumberTex + actor, KIT_PAL_NUMBER_A + u32(slot));
        int box[4];
        if (!panelBox(in, number, box)) continue;
        const int centre[2] = {(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
        if (hidden(actor, centre)) continue;
        // the number's ink in its place
        const int inked = inkIn(box, ink), area = areaOf(box);
        if (turned < -0.8f) {
            gSeen.chestNumbers += inked * 20 >= area;
            int front[4];
            const Rgb frontInk = inkOf(kShirtNumberTex + actor, KIT_PAL_NUMBER_B + u32(slot));
            if (panelBox(in, chrw::kChestNumber, front) && front[3] - front[1] >= 8 && inkIn(front, frontInk) * 20 >= areaOf(front)) chest = true;
            continue;
        }
        if (turned < 0.8f || box[3] - box[1] < 16) continue;
        back[side] = true;
        // the shirt's shades on the back beside and below the number
        const std::vector<Rgb> shades = shirtShades(slot);
        int shirt = 0, round = 0;
        int beside[4];
        if (!panelBox(in, number.x0 - 1.5f, number.y0, number.x1 + 1.5f, number.y1 + 3.0f, number.z, beside)) continue;
        for (int y = beside[1]; y <= beside[3]; ++y)
            for (int x = beside[0]; x <= beside[2]; ++x) {
                if (x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3]) continue;
                ++round;
                shirt += nearest(shown(x, y), shades) < kNearShade;
            }
        if (inked * 20 >= area && shirt * 3 >= round) read[side] = true;
    }
    for (int side = 0; side < 2; ++side) {
        gSeen.backs[side] += back[side];
        gSeen.numbers[side] += read[side];
    }
    gSeen.chestReads += chest;
}

// One frame of the entrance with its scene up.
void watch() {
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
        if (!chestPixel(actor, at) || !inside(at) || hidden(actor, at)) continue;
        ++gSeen.chests[side];
        if (!ownShirt(at, shades, side)) continue;
        ++gSeen.ownShirts[side];
        seen[side] = true;
    }
    if (seen[0] && seen[1]) ++gSeen.bothKitsFrames;
    lookAtNumbers();
}

// The friendly from the menu: its entrance, and the run ends as the match begins.
void hook(u32 frame) {
    ctrl::setInput(frame >= 485 && frame < 488 ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    const s32 mode = flowGetMode(0);
    if (gSeen.sceneFrames && mode == FLOW_MATCH) {
        gSeen.matchFollowed = true;
        sysRequestExit();
    }
    if (mode == FLOW_ENTER && enoSceneIsUp()) watch();
}

// The unattended title's demonstration: its entrance, and the run ends as
// the demonstration match comes.
void demoHook(u32) {
    if (gSeen.sceneFrames && atrIsMatchDemo()) {
        gSeen.matchFollowed = true;
        sysRequestExit();
    }
    const u8 stage = gwbGet()->run.sceneStage;
    if (atrIsEntranceDemo() && stage >= 1 && stage < 6 && enoSceneIsUp()) watch();
}

void expectTheShow() {
    ASSERT_GT(gSeen.sceneFrames, 300u) << "the entrance's scene never came up";
    EXPECT_TRUE(gSeen.matchFollowed);
    EXPECT_TRUE(gSeen.shadesFound) << "the kits were not composed for the entrance";
    EXPECT_GT(gSeen.drawnFrames, gSeen.sceneFrames * 9 / 10);
    EXPECT_GT(gSeen.pitchFrames, gSeen.sceneFrames * 9 / 10);
    EXPECT_GT(gSeen.bothKitsFrames, gSeen.sceneFrames / 2) << gSeen.bothKitsFrames << " of " << gSeen.sceneFrames;
    // most chests in view show their own side's shirt (an arm may cross it)
    for (int side = 0; side < 2; ++side)
        EXPECT_GT(gSeen.ownShirts[side] * 3, gSeen.chests[side] * 2) << "side " << side << ": " << gSeen.ownShirts[side] << " of " << gSeen.chests[side];
    // both lines walk some metres up the pitch, their legs stepping, and stand
    // before the show is over
    for (int side = 0; side < 2; ++side) {
        EXPECT_GT(gSeen.lastX[side] - gSeen.firstX[side], 2000.0f) << "side " << side;
        EXPECT_GT(gSeen.posedFrames[side], 150u) << "side " << side << ": the walkers' feet never move";
        EXPECT_LT(gSeen.lastMoved[side] + 50, gSeen.sceneFrames) << "side " << side << " never stops";
        EXPECT_NE(gSeen.walkMotion[side], gSeen.standMotion[side]) << "side " << side << " walks in its standing motion";
    }
    // each side's numbers read on its backs for a second or more, on most
    // frames that show a back near; no chest shows a number through it
    for (int side = 0; side < 2; ++side) {
        EXPECT_GT(gSeen.numbers[side], 60u) << "side " << side << ": " << gSeen.numbers[side] << " of " << gSeen.backs[side];
        EXPECT_GT(gSeen.numbers[side] * 3, gSeen.backs[side] * 2) << "side " << side << ": " << gSeen.numbers[side] << " of " << gSeen.backs[side];
    }
    EXPECT_EQ(gSeen.chestNumbers, 0u);
    // the captains' shot shows the chests' own numbers
    EXPECT_GT(gSeen.chestReads, 30u);
}

TEST(EntranceRun, TheTeamsWalkOutInTheirKitsOverTheStadium) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    // a generous cap: the match begins long before it
    EXPECT_EQ(rig::runProgram(disc, 2400, hook), 0);
    expectTheShow();
}

TEST(EntranceRun, TheDemonstrationsTeamsWalkOutAsTheMatchsDo) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    EXPECT_EQ(rig::runProgram(disc, 4000, demoHook, false), 0);
    expectTheShow();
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
