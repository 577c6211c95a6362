// The stand-in engine's part in the stadium's show: the cloth colours and the
// match's effects around the opening presentation, photo flashes behind the
// goals after a goal, and confetti, smoke, a carpet and the trophy at full time.
#include "overlays/game/game.h"

#include "console/log.h"
#include "football/kits.h"
#include "gfx3d/camera.h"
#include "gfx3d/fade.h"
#include "match/match_actors.h"
#include "matchview/match_camera.h"
#include "screens/setup/setup_flow.h"
#include "matchview/motion.h"
#include "players/character_resource.h"
#include "stadium/effects/effect_kinds.h"
#include "stadium/mascot.h"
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
    tkitColourToRgba(s ? s->teamId[side & 1] : 0, 0, 0, out);
    out[3] = 255;
}

// An actor's colours: its side's kit in every entry.
u8 gPalettes[2][16][4];
const u8* actorPalette(u32 actor) {
    const MatchActor* a = actor < 23 ? mchActor(actor) : nullptr;
    const int side = a && a->side ? 1 : 0;
    u8 c[4];
    kitColour(side, c);
    for (auto& e : gPalettes[side]) std::memcpy(e, c, 4);
    return &gPalettes[side][0][0];
}

u16 angleToActor(f32 x, f32 z, u32 actor) {
    const MatchActor* a = actor < 23 ? mchActor(actor) : nullptr;
    return a ? gmoAngleOf(a->pos[0] - x, a->pos[2] - z) : 0;
}

}  // namespace

// The match's first restart: the trophy's table and the sides' cloth colours.
// The presentation then plays the sweep (camera mode 23).
int gmoStadiumOpeningBusy(GmoEngine* e) {
    if (e->presentation != 0) return 0;
    e->presentation = 2;
    if (!stsIsBuilt()) return 0;
    stsTableLoad(kObjectTableFile, 0);
    chrLoadResourceFile(5, kMotionWalkFile);
    stsPropSetPaletteSource(actorPalette);
    stsPropSetAngleSource(angleToActor);
    for (int side = 0; side < 2; ++side) {
        u8 c[4];
        kitColour(side, c);
        stfxSetClothColours(side, c);
    }
    return 0;
}

bool gMascotDue = false;

// The mascot walks by the halfway line while the sweep plays, from the
// first frame its figure and motions are there.
void gmoStadiumPresentationStart() { gMascotDue = stsIsBuilt(); }

void gmoStadiumPresentationFrame() {
    if (gMascotDue && stsTableIsLoaded(0) && chrIsResourceLoaded(5)) {
        gMascotDue = false;
        if (stsMascotStart(-1500, 2500, 0x4000)) logf("game: the mascot walks");
    }
    stsMascotStep();
}

void gmoStadiumPresentationEnd() {
    gMascotDue = false;
    if (stsMascotActive()) logf("game: the mascot leaves");
    stsMascotStop();
}

// After the first presentation, whose sweep ends by freeing its kinds: the
// match's own effects, once a match.
void gmoStadiumAfterPresentation() {
    gmoStadiumPresentationEnd();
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
        // the five in front of the camera, then the trophy (a sub model: table entry 0)
        stsPropsCreateGroup();
        const f32 one[4] = {1, 1, 1, 1};
        stsPropCreate(stsProp(0), 0, 2, 0, one);
        const f32 centre[3] = {0, 0, 0};
        stsPropPlaceAt(stsProp(0), centre, 0);
    }
    logf("game: the full-time show starts");
    return 1;
}

// The five stand before the time-up scene's own camera once it has taken over.
void gmoStadiumTimeUpFrame() {
    static u32 frames = 0;
    const GmoEngine* e = gmoEngine("gmoStadiumTimeUpFrame");
    frames = e && e->presentation == 3 ? frames + 1 : 0;
    if (frames == 2) {
        stsPropsPlaceGroup();
        // the sample's figures have one motion of their own skeleton: the walk
        for (int i = 15; i < 20; ++i)
            if (PropRecord* p = stsProp(i); p->instance && stsChanStartMotion(p, kMascotMotion, f32(48 * (i - 15))))
                p->loops = 0;
    }
    stsPropsStepGroup();
    stsPropsStep();
    if (frames) {
        // the confetti rains over what the shot looks at (match units to scene units)
        Vec4 t{};
        camGetTarget(&t);
        const f32 from[3] = {-t.x / 5, -40, t.z / 5}, aim[3] = {0, -14, 0};
        stfxConfettiAim(from, aim, 50);
    }
}
