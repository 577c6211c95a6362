// The sample match from the menu, looked at frame by frame: the opening sweep
// (camera mode 23) is lit and its paper streamers are drawn where they fly,
// and full time throws the confetti, seen on screen in both teams' colours;
// from the time-up scene to the end of the result page the picture stays up.
// A treatment in play, and a planned change made at a restart, are seen on
// the lit pitch from their first line to their last but for the restart's
// own short fades.
#include "support/program_rig.h"
#include "stoppage_watch.h"

#include "console/ctrl.h"
#include "gfx3d/view.h"
#include "matchview/match_camera.h"
#include "overlays/game/game.h"
#include "runtime/game_work.h"
#include "stadium/effects/effect_kinds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr u32 kFrames = 6500;   // well past the default friendly's full time
constexpr int kNear = 48 * 48;  // a drawn pixel of the piece's colour (8 bits a channel)
constexpr u32 kRestartFade = 24;   // frames of a restart's fade to black, and the kick's
constexpr u32 kFadeIn = 6;         // frames of the picture's return over a restart's black

struct Seen {
    u32 sweep = 0, lit = 0, streamerFrames = 0;
    u32 confettiFrames = 0;
    u32 confettiShown[2] = {};   // frames with a drawn piece of the first / second colour
    // from the time-up scene's first frame until the result ends the match
    u32 timeUp = 0, timeUpLit = 0, timeUpGrass = 0;
    bool timeUpOn = false, timeUpDone = false;
};
Seen gSeen;
StoppageWatch gTreatment;

// A point in scene units through the screen view matrix, as a pixel.
bool toPixel(const f32 p[3], int* x, int* y) {
    const ScePspFMatrix4* m = vwGetScreenViewMatrix();
    f32 q[4];
    for (int k = 0; k < 4; ++k) q[k] = p[0] * m->m[k] + p[1] * m->m[4 + k] + p[2] * m->m[8 + k] + m->m[12 + k];
    if (q[3] <= 0) return false;
    const f32 s[2] = {q[0] / q[3], q[1] / q[3]}; f32 px[2];
    vwScreenValueToPixel(s, px);
    *x = int(std::lround(px[0])), *y = int(std::lround(px[1]));
    return *x >= 1 && *x < 479 && *y >= 1 && *y < 271;
}

// The piece's colour among the 3 x 3 pixels round its projected point.
bool drawnAt(const f32 pos[3], const u8 rgb[3]) {
    int x, y;
    if (!toPixel(pos, &x, &y)) return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const u16 p = rig::shownPixel(x + dx, y + dy);
            const int r = (p & 31) << 3, g = (p >> 5 & 31) << 3, b = (p >> 10 & 31) << 3;
            const int d = (r - rgb[0]) * (r - rgb[0]) + (g - rgb[1]) * (g - rgb[1]) + (b - rgb[2]) * (b - rgb[2]);
            if (d < kNear) return true;
        }
    return false;
}

// Most of the picture is more than black.
bool pictureLit(u32* grass = nullptr) {
    u32 bright = 0, green = 0;
    for (int y = 8; y < 272; y += 16)
        for (int x = 8; x < 480; x += 16) {
            const u16 p = rig::shownPixel(x, y);
            const int r = p & 31, g = p >> 5 & 31, b = p >> 10 & 31;
            bright += r + g + b > 12;
            green += g > r + 4 && g > b + 4;
        }
    if (grass) *grass = green;
    return bright * 2 > 17u * 30u;
}

void watchTimeUp() {
    if (gSeen.timeUpDone) return;
    if (!gSeen.timeUpOn && gmoTimeUpActive()) gSeen.timeUpOn = true;
    if (!gSeen.timeUpOn) return;
    if (gwbGet()->run.matchOver) {
        gSeen.timeUpDone = true;
        return;
    }
    u32 grass = 0;
    ++gSeen.timeUp;
    gSeen.timeUpLit += pictureLit(&grass);
    gSeen.timeUpGrass += grass > 0;
}

void hook(u32 frame) {
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    f32 pos[3];
    u8 rgb[3];
    watchTimeUp();
    gTreatment.frame();
    if (mcmGetMode() == 23) {
        ++gSeen.sweep;
        gSeen.lit += pictureLit();
        u32 hits = 0;
        for (int i = 0; stfxStreamerPiece(i, pos, rgb) >= 0; ++i)
            if (stfxStreamerPiece(i, pos, rgb) == 255 && drawnAt(pos, rgb)) ++hits;
        gSeen.streamerFrames += hits > 0;
    }
    if (stfxConfettiCount() == 0) return;
    ++gSeen.confettiFrames;
    // every fourth piece wears the second colour
    u32 hits[2] = {};
    for (int i = 0; stfxConfettiPiece(i, pos, rgb) >= 0; ++i)
        if (stfxConfettiPiece(i, pos, rgb) == 255 && drawnAt(pos, rgb)) ++hits[i % 4 == 0];
    for (int k = 0; k < 2; ++k) gSeen.confettiShown[k] += hits[k] > 0;
}

TEST(MatchSceneProgram, TheSweepIsLitWithStreamersAndFullTimeThrowsConfetti) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    gTreatment = StoppageWatch{"game: play stops while", " treated, "};
    logCapture(true);
    logClearCaptured();
    EXPECT_EQ(rig::runProgram(disc, kFrames, hook), 0);
    logCapture(false);
    // the sweep plays its whole set of shots, under an open picture
    EXPECT_GE(gSeen.sweep, 100u);
    EXPECT_GE(gSeen.lit * 10, gSeen.sweep * 9);
    EXPECT_GE(gSeen.streamerFrames, 10u);
    EXPECT_GT(gSeen.confettiFrames, 30u) << "no confetti after full time";
    EXPECT_GE(gSeen.confettiShown[0], 10u) << "the first colour's confetti is not on screen";
    EXPECT_GE(gSeen.confettiShown[1], 10u) << "the second colour's confetti is not on screen";
    // The time-up scene and the final result page over it (its full hold) are seen, the
    // pitch's green among them; a frame or two of the cover before the page may be dark.
    EXPECT_TRUE(gSeen.timeUpDone) << "the match did not end";
    EXPECT_GE(gSeen.timeUp, 300u);
    EXPECT_GE(gSeen.timeUpLit * 100, gSeen.timeUp * 95) << gSeen.timeUpLit << " of " << gSeen.timeUp << " frames lit";
    EXPECT_GE(gSeen.timeUpGrass * 10, gSeen.timeUp * 9);
    // The treatment: three seconds and more on the lit pitch, then the restart's fade
    // (the picture may still be coming back from a restart just before it).
    ASSERT_TRUE(gTreatment.done) << "no player was treated in the friendly";
    EXPECT_GE(gTreatment.green.size(), 90u);
    EXPECT_EQ(gTreatment.darkBetween(kFadeIn, kRestartFade), 0u) << "of " << gTreatment.green.size() << " frames";
    EXPECT_LE(gTreatment.dark(), kFadeIn + kRestartFade) << "more than the restarts' fades are dark";
}

// SELECT and SQUARE early in the match plan a change, made at the kick-off
// after the first goal while play waits.
StoppageWatch gChange;
void planHook(u32 frame) {
    u32 buttons = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508) ? u32(PSP_CTRL_CROSS) : 0u;
    if (frame >= 1329 && frame < 1332) buttons |= PSP_CTRL_SELECT;
    if (frame >= 1349 && frame < 1352) buttons |= PSP_CTRL_SQUARE;
    ctrl::setInput(buttons, 128, 128);
    gChange.frame();
}

TEST(MatchSceneProgram, APlannedChangeAtARestartIsSeenOnThePitch) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gChange = StoppageWatch{"(planned for ", "game: kick-off to team"};
    logCapture(true);
    logClearCaptured();
    EXPECT_EQ(rig::runProgram(disc, 4500, planHook), 0);
    logCapture(false);
    ASSERT_TRUE(gChange.done) << "no planned change was made at a kick-off";
    // the picture comes back over the restart's black, shows the change, and
    // goes to black again for the kick-off
    EXPECT_GE(gChange.green.size(), 80u);
    EXPECT_EQ(gChange.darkBetween(kFadeIn, kRestartFade), 0u) << "of " << gChange.green.size() << " frames";
    EXPECT_LE(gChange.dark(), kFadeIn + kRestartFade);
}

}  // namespace
