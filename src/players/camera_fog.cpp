/*
 * Sets the clear colour and fog of a scene kind, and switches the texture levels off for one
 * narrow camera view. mipFlag in the shared camera settings is 1 while they are off, so the mode
 * is set only on a change. A fog change that runs to its end switches them back on.
 */
#include "players/camera_fog.h"

#include "gfx3d/camera.h"
#include "gfx3d/fade.h"
#include "gfx3d/model_draw.h"
#include "matchview/match_camera.h"
#include "players/character_light.h"
#include "runtime/scene_files.h"

namespace {

constexpr f32 kFogScale[14] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.7f, 0.7f, 0.7f, 0.2f, 0.2f, 0.4f, 0.6f, 1.0f, 0.0f};

void mipOn() {
    MatchCameraSettings* s = mcmSettings();
    if (s->mipFlag != 1) return;
    rstSetMipMode(1);
    s->mipFlag = 0;
}

void applyFog(int entry, f32 scale) {
    const u8* clear = chrGetClearColour(entry);
    if (clear) fadeSetClearColor(clear[0], clear[1], clear[2], 128);
    if (const LightSetFog* f = chrGetFogEntry(entry)) {
        fogSetColor(f->rgb[0], f->rgb[1], f->rgb[2]);
        // The product is truncated: level 101 at scale 0.2 gives 20.
        fogSetLevel(u8(f32(f->level) * scale));
        fogSetRange(f->nearDist, f->farDist);
        fogApply();
    }
}

}  // namespace

f32 mcmFogScale(u32 cameraType) { return cameraType < 14 ? kFogScale[cameraType] : 1.0f; }

void mcmTextureLevelCheck(int kind) {
    MatchCameraSettings* s = mcmSettings();
    if (kind == 3 && s->cameraType == 3 && camGetEyeY() < -9196.0f && camGetFocal() < 1450.0f) {
        if (s->mipFlag == 0) {
            rstSetMipMode(0);
            s->mipFlag = 1;
        }
        return;
    }
    mipOn();
}

void mcmApplySceneFog(int kind) {
    MatchCameraSettings* s = mcmSettings();
    switch (kind) {
    case 3:
        switch (s->mode) {
        case 1: case 2: case 3: case 4: case 8: case 11: case 12: case 18: case 19: case 20: break;
        // Leaves before mipOn, so in other modes both the fog and the texture levels stay as they
        // were.
        default: return;
        }
        applyFog(0, mcmFogScale(s->cameraType));
        break;
    case 1: applyFog(0, 1.0f); break;
    case 2: applyFog(1, 1.0f); break;
    case 0:
        fadeResetClearColor();
        fogDisable();
        break;
    default: break;
    }
    mipOn();
}

void pmdSetFogLook(int look) {
    // mcmApplySceneFog would still reach mipOn for an unknown kind, so the range is checked here
    // to make such looks change nothing.
    if (look >= 0 && look <= 3) mcmApplySceneFog(look);
}

u8 mcmGetLodFlag() { return mcmSettings()->lodFlag; }
void mcmSetLodFlag(u8 v) { mcmSettings()->lodFlag = v; }
void mcmClearSceneBytes() {
    MatchCameraSettings* s = mcmSettings();
    s->subMode = s->sceneFlag = s->sceneStep = s->sceneDone = 0;
}
