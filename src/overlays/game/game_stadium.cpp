// The stand-in engine's part in the stadium's show: the cloth colours and the
// match's effects around the opening presentation, photo flashes behind the
// goals after a goal, and confetti, smoke, a carpet and the trophy at full time.
#include "overlays/game/game.h"

#include "console/log.h"
#include "football/kits.h"
#include "gfx3d/fade.h"
#include "match/match_actors.h"
#include "matchview/match_camera.h"
#include "screens/setup/setup_flow.h"
#include "stadium/effects/effect_kinds.h"
#include "stadium/object_tables.h"
#include "stadium/props.h"
#include "stadium/scene_effects.h"
#include "stadium/stadium_scene.h"
#include "stadium/stand_data.h"

#include <cstring>

namespace {

constexpr u32 kObjectTableFile = 0x1D200;   // slot 0: the trophy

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

// The match's first restart: the trophy's table and the sides' cloth colours.
// The presentation then plays the sweep (camera mode 23).
int gmoStadiumOpeningBusy(GmoEngine* e) {
    if (e->presentation != 0) return 0;
    e->presentation = 2;
    if (!stsIsBuilt()) return 0;
    stsTableLoad(kObjectTableFile, 0);
    for (int side = 0; side < 2; ++side) {
        u8 c[4];
        kitColour(side, c);
        stfxSetClothColours(side, c);
    }
    return 0;
}

// After the first presentation, whose sweep ends by freeing its kinds: the
// match's own effects, once a match.
void gmoStadiumAfterPresentation() {
    GmoEngine* e = gmoEngine("gmoStadiumAfterPresentation");
    if (!e || e->presentationFrames || !stsIsBuilt()) return;
    e->presentationFrames = 1;
    stfxStartMatchEffects();
    stsSetFlashSpots(&kSpots);
    logf("game: the match's stadium effects start");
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

int gmoStadiumFullTime(GmoEngine* e) {
    if (!stsIsBuilt() || e->presentation >= 3) return 0;
    e->presentation = 3;
    stfxCreate(0xe000);
    stfxResume(0xe000);
    u8 home[4], away[4];
    kitColour(0, home);
    kitColour(1, away);
    stfxSetConfettiColours(home, away);
    const f32 from[3] = {0, -40, 0}, aim[3] = {0, -14, 0};
    stfxConfettiStart(from, aim, 16, 50, 0.6f, 0.9f);
    const f32 smoke[2][3] = {{2700, -10, 0}, {-2700, -10, 0}}, up[3] = {0, -4, 0};
    for (int i = 0; i < 2; ++i) {
        stfxSmokeStart(i, smoke[i], up, 120, 20, 0.96f);
        stfxSetSmokeColour(i, i ? away : home);
    }
    stfxSetCarpetCount(1);
    stfxSetCarpetTexture(0, 10030);
    const f32 rect[4] = {-3000, -2000, 6000, 4000};
    stfxSetCarpetRect(0, rect);
    stfxSetCarpetFade(1, 220, 40);
    if (stsTableIsLoaded(0)) {
        PropListEntry list[2] = {};
        list[0].kind = 2;   // a sub model: table entry 0
        for (f32& v : list[0].scale) v = 1;
        stsPropsCreate(list, 2);
        const f32 centre[3] = {0, 0, 0};
        stsPropPlaceAt(stsProp(0), centre, 0);
    }
    logf("game: the full-time show starts");
    return 1;
}
