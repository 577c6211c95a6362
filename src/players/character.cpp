#include "players/character.h"

#include "console/gu.h"
#include "console/memory.h"
#include "console/power.h"
#include "gfx3d/camera.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/view.h"
#include "gfx3d/volatile_memory.h"
#include "match/match_host.h"
#include "players/ball_model.h"
#include "players/body_cache.h"
#include "players/body_shape.h"
#include "players/character_build.h"
#include "players/character_levels.h"
#include "players/character_light.h"
#include "players/character_record.h"
#include "players/character_resource.h"
#include "players/character_textures.h"
#include "players/kit_blocks.h"
#include "players/kit_cache.h"
#include "players/kit_cache_calls.h"
#include "players/kit_file.h"
#include "players/kit_image_sets.h"
#include "players/kit_model_cache.h"
#include "players/kit_scene_kinds.h"
#include "players/model_data_cache.h"
#include "players/player_appearance.h"
#include "players/player_pose.h"
#include "players/team_kits.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/sys_utils.h"
#include "stadium/scene_kinds.h"
#include "stadium/scene_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

u8 gKitsPending = 0;   // the match load asks for the kits
u8 gKitScratch = 0;    // the kits' expansion block is reserved
u8 gSceneKindsPending = 0;   // the match's scene objects of the players wait for the kits

// The match's own set-up has run (the match flow, an online session, the
// demonstration, the entrance and the ending alike): its loading is over.
bool inMatch() { return gwbGet()->run.setupByte == kMatchSetUpByte; }

// Whether any composition still waits for its files.
bool kitsLoading() {
    const KitCompositionEntry* e = chrKitTexEntries();
    for (int i = 0; e && i < 4; ++i)
        if (e[i].state == 1) return true;
    return false;
}

constexpr f32 kPi = 3.14159265358979f;

// A network session on the slow clock skips the camera factor and the light step.
bool slowNet() { return sysIsNetSession() && scePowerGetPllClockFrequencyInt() == 222; }

f32 floor16(f32 v) { return std::floor(v * 16.0f) / 16.0f; }

void place(CharacterRecord* c, ModelInstance* in) {
    const s16 a = s16(u16(u16(c->facing) + 0x4000));
    const f32 e = -f32(a) * 2 * kPi / 65536.0f;
    const f32* p = c->positionPtr ? mem::ptr<const f32>(c->positionPtr) : c->position;
    in->euler = Vec4{0, e, 0, 0};
    in->position = Vec4{-0.2f * p[0], 0.2f * p[1], 0.2f * p[2], 1};
    const f32 ce = std::cos(e), se = std::sin(e);
    in->world = Mat4{{{ce, 0, -se, 0}, {0, 1, 0, 0}, {se, 0, ce, 0}, {in->position.x, in->position.y, in->position.z, 1}}};
}

void project(CharacterRecord* c, const ModelInstance* in, f32 f) {
    const ScePspFMatrix4* m = vwGetScreenViewMatrix();
    const f32 v[4] = {in->position.x, in->position.y - 0.512f * f32(c->appearance[9]), in->position.z, 1};
    f32 o[4];
    for (int k = 0; k < 4; ++k) o[k] = v[0] * m->m[k] + v[1] * m->m[4 + k] + v[2] * m->m[8 + k] + v[3] * m->m[12 + k];
    const f32 w = o[3];
    const f32 x = floor16(o[0] / w), y = floor16(o[1] / w);
    c->view[0] = x - 2048;
    c->view[1] = y - 2048;
    c->view[2] = floor16(w) * f;
}

f32 rampFactor(f32 m) {
    const LightSet* s = chrCurrentLightSet();
    if (!s) return 0;
    if (m <= s->rampNearDist) return s->rampNearValue;
    if (m >= s->rampFarDist) return s->rampFarValue;
    const f32 t = (m - s->rampFarDist) / (s->rampNearDist - s->rampFarDist);
    return s->rampNearValue * t + s->rampFarValue * (1 - t);
}

void shade(CharacterRecord* c, ModelInstance* in, f32 cam) {
    if (slowNet()) {
        in->shadowFactor2 = 0.3f;
        in->shadowFactor1 = 0.5f;
        return;
    }
    chrUpdateLight(c);
    const f32 m = c->view[2], g = 2 * (2 - m);
    if (g < 1 && cam < 1) in->shadowFactor1 = std::max(std::min(g, cam), 0.0f);
    in->shadowFactor2 = rampFactor(m);
}

}  // namespace

f32 chrCameraShadowFactor() {
    const s16 p = s16(s32(camGetBankPitch() * 32768 / kPi));
    const s16 y = s16(s32(camGetEyeY()));
    if (p < -1849 || y < -1849) return 1.0f;
    return (-1350 - f32(std::min(p, y))) / 500;
}

void chrPlaceInstance(CharacterRecord* c) {
    if (ModelInstance* in = c ? c->instance.get() : nullptr) place(c, in);
}

void chrFrameTask() {
    // The kits' loads wait until the match's own files are in, so that play
    // starts on its frame; the kinds are bound again to the composed kits.
    // The expansions share the block the build reserved.
    if (gKitsPending && inMatch() && chrIsResourceLoaded(3) && fileAllDone()) {
        gKitsPending = 0;
        gKitScratch = u8(chrKitTexReserveScratch(kKitScratchBytes));
        chrKitTexAcquireAll();
        chrRestoreKindData();
        // a ball that found no room in the loading is built now
        pmdBallBuild();
    } else if (gKitScratch && !gKitsPending && !kitsLoading()) {
        chrKitTexReleaseScratch();
        gKitScratch = 0;
    }
    // the scene's objects that copy players or wear their kits come once the
    // kits are in: their memory is what the kits' expansions needed; their
    // models load then, while the loader is idle, so nothing waits behind them
    if (gSceneKindsPending && !gKitsPending && !gKitScratch && !kitsLoading() && inMatch() &&
        fileAllDone()) {
        if (gSceneKindsPending == 1) {
            chrSceneKindModelsRequest();
            gSceneKindsPending = 2;
        } else {
            chrSceneKindModelsInstall();
            gSceneKindsPending = 0;
            stsCreateSceneKindObjects();
        }
    }
    if (!gSceneKindsPending && inMatch()) unxSheetsCompleteStep();
    const f32 f = 1 / camGetFocal();
    if (gfxGetVolatileState() != GFX_VOLATILE_HELD || !mdiGet3dSwitchB() || mdiGetMatchValue() != 1) return;
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get())
        if (ModelInstance* in = c->instance.get()) place(c, in);
    chrUpdateVisibility();
    const f32 cam = slowNet() ? 1.0f : chrCameraShadowFactor();
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get()) {
        ModelInstance* in = c->instance.get();
        if (!in) continue;
        in->enabled = c->hidden ? 0 : 1;
        project(c, in, f);
        if (mchIsDrawAfterUpdate() == 0) c->far = 0;
        if (c->hidden) {
            in->enabled = 0;
            continue;
        }
        if (!chrSelectLevel(c)) {
            c->hidden = 1;
            in->enabled = 0;
            continue;
        }
        shade(c, in, cam);
    }
    pmdPoseAfterFrame();
}

void chrAcquireCaches(CharacterRecord* c) {
    chrKitModelAcquire(c);
    chrBodyAcquire(c);
    chrModelDataAcquire(c);
    chrKitTexAcquireFor(c);
}

void chrReleaseCaches(CharacterRecord* c, int freeing) {
    chrKitTexRelease(c, freeing);
    chrKitModelRelease(c, freeing);
    chrBodyRelease(c, freeing);
    chrModelDataRelease(c, freeing);
}

// The scene's set lies in its file at any offset: it is applied from an aligned copy.
void chrMatchLoadPlayers() {
    static LightSet scene;
    const u8* s = stsGetLightSet();
    if (!s) {
        chrApplyLightSet(nullptr);
        return;
    }
    std::memcpy(&scene, s, sizeof scene);
    chrApplyLightSet(&scene);
}

void chrMatchAcquireAll() {
    // the boots' colour sets as the database holds them
    aprLoadAllBootColours();
    pmdSetupPlayerModels();
    chrUpdateBodyShapeAll();
    chrKitModelAcquireAll();
    chrBodyAcquireAll();
    chrModelDataAcquireAll();
}

// Each player's name and number are drawn as his kit is composed.
void chrMatchBuildAll() {
    // The kits' expansion block is reserved before the models and their
    // bindings take the heaps: once they are in, no room is left whole for it.
    gKitScratch = u8(chrKitTexReserveScratch(kKitScratchBytes));
    chrBuildModelAll();
    gKitsPending = 1;
    chrRestoreKindData();
    chrAfterModelSetup();
    gSceneKindsPending = 1;
    // the teams' decoration sheets, for the roads that do not pass flow mode 12
    if (flowGetMode(0) != FLOW_KIT_TEXTURES) {
        unxBuildMatchKits();
        unxSheetsCompleteAfterBuild();
    }
}

void chrMatchWorkEnd() {
    gKitsPending = gSceneKindsPending = 0;
    if (gKitScratch) chrKitTexReleaseScratch();
    gKitScratch = 0;
    unxSheetsCompleteCancel();
}
