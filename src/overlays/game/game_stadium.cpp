// The stand-in engine's part in the stadium's show: the opening camera sweep
// before the first kick-off, photo flashes behind the goals after a goal, and
// confetti, smoke and a carpet at full time.
#include "overlays/game/game.h"

#include "console/log.h"
#include "football/kits.h"
#include "match/match_actors.h"
#include "matchview/match_camera.h"
#include "screens/setup/setup_flow.h"
#include "stadium/effects/effect_kinds.h"
#include "stadium/scene_effects.h"
#include "stadium/stadium_scene.h"
#include "stadium/stand_data.h"

#include <cstring>

namespace {

constexpr int kOpeningMode = 23;
// The sweep never holds the kick-off longer than this.
constexpr u16 kOpeningLimit = 900;

// Behind both goals, in game units.
struct FlashSpots {
    u32 count;
    f32 points[4][3];
};
const FlashSpots kSpots = {4, {{-14600, -300, 900}, {-14600, -300, -900}, {14600, -300, 900}, {14600, -300, -900}}};

void kitColour(int side, u8* out) {
    const MatchSetup* s = mstSetup();
    tkitColourToRgba(s ? s->team[side & 1] : 0, 0, 0, out);
    out[3] = 255;
}

}  // namespace

// 1 while the sweep holds the first kick-off.
int gmoStadiumOpeningBusy(GmoEngine* e) {
    if (e->presentation == 2) return 0;
    if (!stsIsBuilt() || mchRun()->period != 0 || !e->clockPending) {
        e->presentation = 2;
        return 0;
    }
    if (e->presentation == 0) {
        e->presentation = 1;
        for (int side = 0; side < 2; ++side) {
            u8 c[4];
            kitColour(side, c);
            stfxSetClothColours(side, c);
        }
        e->presentationFrames = 0;
        mcmSetSubMode(0);
        mcmForceMode(kOpeningMode);
        logf("game: the opening sweep starts");
        return 1;
    }
    const bool done = mcmGetMode() == kOpeningMode && mcmSettings()->sceneDone;
    if (!done && ++e->presentationFrames < kOpeningLimit) return 1;
    e->presentation = 2;
    logf("game: the opening sweep ends after %u frames", u32(e->presentationFrames));
    stfxStartMatchEffects();
    stsSetFlashSpots(&kSpots);
    return 0;
}

void gmoStadiumGoal() {
    stfxEnableCrowdAndFlashes();
    stsSetFlashSpots(&kSpots);
    // Group 3 fires only in mode 1; group 1 takes the spots behind the goals.
    stfxSetFlashMode(1);
    stfxArmFlashes(2 | 8);
}

void gmoStadiumAfterGoal() {
    stfxCrowdToFlashes();
    stfxArmFlashes(8);
}

void gmoStadiumFullTime() {
    if (!stsIsBuilt()) return;
    stfxCreate(0xe000);
    stfxResume(0xe000);
    u8 home[4], away[4];
    kitColour(0, home);
    kitColour(1, away);
    stfxSetConfettiColours(home, away);
    const f32 from[3] = {0, -40, 0}, aim[3] = {0, -14, 0};
    stfxConfettiStart(from, aim, 10, 50, 0.6f, 0.9f);
    const f32 smoke[2][3] = {{2700, -10, 0}, {-2700, -10, 0}}, up[3] = {0, -4, 0};
    for (int i = 0; i < 2; ++i) {
        stfxSmokeStart(i, smoke[i], up, 60, 20, 0.96f);
        stfxSetSmokeColour(i, i ? away : home);
    }
    stfxSetCarpetCount(1);
    stfxSetCarpetTexture(0, 10030);
    const f32 rect[4] = {-3000, -2000, 6000, 4000};
    stfxSetCarpetRect(0, rect);
    stfxSetCarpetFade(1, 220, 40);
    logf("game: the full-time show starts");
}
