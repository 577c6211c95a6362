// The Now-Loading icon, the letter box and the load steps run behind the screen.
#include "menu/now_loading.h"

#include "console/log.h"
#include "football/match_image_slots.h"
#include "gfx2d/image_set.h"
#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "menu/menu_task.h"
#include "menu/mode_support.h"
#include "players/kit_image_sets.h"
#include "players/character_record.h"
#include "players/match_characters.h"
#include "players/special_match.h"
#include "runtime/file_loader.h"
#include "runtime/memory_areas.h"
#include "runtime/settings.h"

#include <algorithm>
#include <cmath>

namespace {

// rect and uv are both x, y, width, height: the place relative to the list's origin, and the
// window in the texture.
struct IconDesc {
    u32 texture;
    f32 rect[4];
    s16 uv[4];
};
constexpr IconDesc kIcon[4] = {{kMnNowLoadingIconTex, {381, -18.5f, 56, 7}, {128, 1, 129, 9}},
                               {kMnNowLoadingIconTex, {317, -11.5f, 121, 28}, {0, 0, 127, 32}},
                               {kMnNowLoadingIconTex, {324, 18.5f, 54, 7}, {128, 10, 103, 11}},
                               {kMnNowLoadingIconTex, {374, 18.5f, 59, 7}, {128, 22, 112, 11}}};
constexpr IconDesc kIconA = {kMnNowLoadingIconTexA, {345, -35, 73.5f, 64}, {0, 0, 64, 64}};
// About 2 pi over 95, so one pulse takes 95 calls.
constexpr f32 kPulseStep = 0.0661388f;

MnTask* gIcon = nullptr;
// Kept outside the task's work, so it can be set before an icon exists and holds for the next one.
u8 gIconVisible = 1;

// Alpha swings between 51 and 255, 153 minus and plus 102, so it stays within a u8. With special
// flag A it is a steady 255. A layer from mnNowLoadingIconSet waits in bit 1 until here, because
// the list does not exist before iconMain's first run.
void iconAlpha(MnNowLoadingIconWork* w) {
    u8 a = 255;
    if (mmsGetSpecialFlagA()) {
        w->pulse = 0;
    } else {
        a = u8(153.0f + 102.0f * std::sin(w->pulse));
        w->pulse += kPulseStep;
    }
    for (Sprite* s : w->sprites)
        if (s) sprSetAlpha(s, a);
    sprListSetVisible(w->list, gIconVisible);
    if (w->flags & 2) {
        sprListSetLayer(w->list, w->layer);
        w->flags &= u8(~2u);
    }
}

// Phase 0 builds, 1 waits for the stop bit, 2 takes the sprites out and frees the list, 3 reports
// the end. Phases 0 and 1 go on to iconAlpha in the same call, so a new icon has its alpha and
// layer from the start; phase 2 returns before that, its list being gone.
int iconMain(void* work) {
    auto* w = static_cast<MnNowLoadingIconWork*>(work);
    switch (w->phase) {
    case 0: {
        w->offset[0] = -216;
        w->offset[1] = 94;
        w->list = sprListNew();
        if (w->list) {
            sprListSetKind(w->list, SPR_TEXTURED_GOURAUD);
            sprListSetLayer(w->list, 1);
            sprListSetDepth(w->list, -3000);
            sprListSetVisible(w->list, 1);
            const f32 origin[4] = {w->offset[0], w->offset[1], -3000, 0};
            sprListSetOrigin(w->list, origin);
            for (int i = 0; i < 4; ++i) {
                const IconDesc& d = mmsGetSpecialFlagA() ? kIconA : kIcon[i];
                Sprite* s = w->sprites[i] = sprListAdd(w->list);
                if (!s) continue;
                const f32 pos[4] = {0, 0, f32(4 - i), 0};
                sprSetPos(s, pos);
                sprSetRect(s, d.rect);
                sprSetTexture(s, txhFind(d.texture));
                sprSetUvRect(s, d.uv);
                const u8 white[4][4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
                sprSetCornerColors(s, white);
                sprSetVisible(s, 1);
            }
        }
        w->phase = 1;
        break;
    }
    case 1:
        if (w->flags & 1) w->phase = 2;
        break;
    case 2:
        for (Sprite*& s : w->sprites) {
            if (s) sprListRemove(w->list, s);
            s = nullptr;
        }
        sprListFree(w->list);
        w->list = nullptr;
        w->phase = 3;
        return 0;
    default: return 1;
    }
    if (w->list) iconAlpha(w);
    return 0;
}

int iconEnd(void*) {
    gIcon = nullptr;
    return 1;
}

// The letter box.
MnTask* gCine = nullptr;
SpriteList* gCineList = nullptr;
Sprite* gBars[2] = {nullptr, nullptr};
LayoutInst* gCineInst = nullptr;
f32 gProgress = 1;
int gCineClose = 0;

f32 barHeight() { return cfgGetRateFlag() ? 71.0f : 39.0f; }

// The bars' rectangles are their resting places at the screen edges, and the position is an offset
// from there: with a height of 39, progress 1 moves them 39 up and 39 down, out of view, and
// progress 0 leaves them at rest.
void placeBars() {
    const f32 h = barHeight();
    for (int i = 0; i < 2; ++i)
        if (gBars[i]) {
            const f32 pos[4] = {0, gProgress * (i == 0 ? -h : h), 0, 0};
            sprSetPos(gBars[i], pos);
        }
}

int cineInit(void*, u32, MnTask*) {
    const f32 w = f32(sysBlock().screenWidth), h = f32(sysBlock().screenHeight), bar = barHeight();
    gCineList = sprListNew();
    if (gCineList) {
        sprListSetKind(gCineList, SPR_FLAT);
        sprListSetVisible(gCineList, 1);
        sprListSetDepth(gCineList, 0);
        sprListSetLayer(gCineList, 1);
        const f32 rects[2][4] = {{-w / 2, -h / 2, w, bar}, {-w / 2, h / 2 - bar, w, bar}};
        const u8 black[4] = {0, 0, 0, 255};
        for (int i = 0; i < 2; ++i)
            if ((gBars[i] = sprListAdd(gCineList))) {
                sprSetRect(gBars[i], rects[i]);
                sprSetColor(gBars[i], black);
                sprSetVisible(gBars[i], 1);
            }
    }
    // With the flag the letter box uses the loading screen's layout at animation 1. The instance
    // stays hidden until cineMain has moved it.
    const bool a = mmsGetSpecialFlagA() != 0;
    if (LayoutRes* l = lytFind(a ? kMnNowLoadingLayout : kMnCinescoLayout)) {
        if ((gCineInst = lytNewInst(l))) {
            lytSetAnim(gCineInst, a ? 1 : 2);
            lytSetFrame(gCineInst, 0);
            lytSetVisible(gCineInst, 0);
            lytSetPlayState(gCineInst, 2);
            lytSetDepth(gCineInst, -65535);
            lytSetLayer(gCineInst, 1);
        }
    }
    gProgress = 1;
    gCineClose = 0;
    placeBars();
    return 1;
}

int cineMain(void*) {
    if (gCineClose) return 1;
    if (gProgress > 0) {
        // The step is the whole range, so one run brings the bars to rest; later runs find
        // progress 0 and skip the block.
        gProgress = std::max(gProgress - 1, 0.0f);
        placeBars();
        if (gCineInst) {
            const f32 pos[4] = {gCineInst->pos[0], gProgress * barHeight(), gCineInst->pos[2], gCineInst->pos[3]};
            lytSetPos(gCineInst, pos);
            lytSetVisible(gCineInst, 1);
        }
    }
    return 0;
}

// Returns 0 while the bars are not yet out and counts on being called again. From progress 0 the
// first call sets the layout's opacity to 153 and progress to 1, and the second frees everything,
// the sprites before their list.
int cineEnd(void*) {
    if (gProgress < 1) {
        placeBars();
        if (gCineInst) lytSetOpacity(gCineInst, int(153 * (1 - gProgress)));
        gProgress = std::min(gProgress + 1, 1.0f);
        return 0;
    }
    for (Sprite*& s : gBars) {
        if (s && gCineList) sprListRemove(gCineList, s);
        s = nullptr;
    }
    if (gCineList) sprListFree(gCineList);
    gCineList = nullptr;
    if (gCineInst) lytFreeInst(gCineInst);
    gCineInst = nullptr;
    return 1;
}

int gMatchLoadStep = 0;
int gKitStep = 0;

}  // namespace

void mnNowLoadingIconStart() {
    if (gIcon) return;
    // No init callback is given, so iconMain starts on the work as the task system hands it over
    // and needs phase and flags to be 0 there.
    gIcon = mnTaskCreate(nullptr, iconMain, iconEnd, sizeof(MnNowLoadingIconWork), 0, "mnNowLoadingIconStart");
    if (gIcon) mnTaskAddBegin(gIcon);
}

void mnNowLoadingIconSet(int layer) {
    auto* w = static_cast<MnNowLoadingIconWork*>(mnTaskGetWork(gIcon));
    if (!w) return;
    w->layer = layer;
    w->flags |= 2;
}

// Only a request: iconMain frees the sprites over its next runs. gIcon stays set until iconEnd,
// and a start before then does nothing.
void mnNowLoadingIconStop() {
    if (auto* w = static_cast<MnNowLoadingIconWork*>(mnTaskGetWork(gIcon))) w->flags |= 1;
}

void mnNowLoadingIconSetVisible(int visible) { gIconVisible = visible ? 1 : 0; }
const MnNowLoadingIconWork* mnNowLoadingIconWork() { return static_cast<MnNowLoadingIconWork*>(mnTaskGetWork(gIcon)); }

int mnNowLoadingCinescoStart() {
    if (!gCine) gCine = mnTaskCreate(cineInit, cineMain, cineEnd, 28, 0, "mnNowLoadingCinescoStart");
    if (!gCine) return 0;
    mnTaskUnlink(gCine);   // an already listed task moves to the end
    mnTaskAddBegin(gCine);
    return 1;
}

// gCineClose makes cineMain return 1 and leaves the clean-up to cineEnd. The handle is dropped at
// once, so mnNowLoadingCinescoTask returns null while the bars may still be there.
int mnNowLoadingCinescoStop() {
    if (!gCine) return 0;
    gCineClose = 1;
    gCine = nullptr;
    return 1;
}

f32 mnNowLoadingCinescoProgress() { return gProgress; }
const MnTask* mnNowLoadingCinescoTask() { return gCine; }

// Call it until it returns 1, which takes four calls at the least. A 0 from the first step can
// mean that the screen is changing page or closing, and then nothing has been started. The final
// call sets the step back to 0, so the next match load begins anew.
int mnNowLoadingMatchLoadStep() {
    switch (gMatchLoadStep) {
    case 0:
        if (!mnNowLoadingIsNotClosing()) return 0;
        timgMatchSlotsReset();
        marCreateBssHeap();
        unxLoadKitImageSets();
        timgSkipEmblemApply(0);
        gMatchLoadStep = 1;
        return 0;
    case 1:
        if (!imsGetEntry(2) || !imsGetEntry(1)) return 0;
        timgSharedResRequest();
        gMatchLoadStep = 2;
        return 0;
    case 2:
        // The test stops at the first zero, so the match slots are not stepped before the shared
        // resources report ready.
        if (!timgSharedResPoll() || !timgMatchSlotsStep()) return 0;
        timgSharedResRelease();
        // Panels only under a screen that is up: that screen's release lets
        // their picture go again, which no other one would.
        if (mnNowLoadingIsActive()) mnNowLoadingSetPanels();
        timgSkipEmblemApply(1);
        logf("now-loading: match load step done, panel set %d", mnLoadStageGet());
        gMatchLoadStep = 3;
        return 0;
    default: gMatchLoadStep = 0; return 1;
    }
}

int mnKitImageLoadStep() {
    switch (gKitStep) {
    case 0:
        timgMatchSlotsReset();
        unxLoadKitImageSets();
        timgSkipEmblemApply(0);
        gKitStep = 1;
        return 0;
    case 1:
        if (fileAllDone()) gKitStep = 2;
        return 0;
    case 2:
        // Stands before the test, so the request is repeated on each call until the kits are
        // ready.
        timgSharedResRequest();
        if (!unxAreMatchKitsReady()) return 0;
        timgMatchSlotsReset();
        timgSkipEmblemApply(0);
        gKitStep = 3;
        return 0;
    case 3:
        if (timgSharedResPoll() == 1 && timgMatchSlotsStep() == 1) timgSkipEmblemApply(1);
        gKitStep = 4;
        return 0;
    default:
        unxReleaseKitImageSets();
        timgSharedResRelease();
        gKitStep = 0;
        for (u32 actor = 1; actor <= 22; ++actor) chrSetShown(chrMatchCharacter(actor), 1);
        return 1;
    }
}

// Forgets without freeing, like mnNowLoadingForget(), which calls this. The step counters go back
// too, so a load that was cut short starts from its first step.
void mnNowLoadingPartsForget() {
    gIcon = gCine = nullptr;
    gIconVisible = 1;
    gCineList = nullptr;
    gBars[0] = gBars[1] = nullptr;
    gCineInst = nullptr;
    gProgress = 1;
    gCineClose = 0;
    gMatchLoadStep = gKitStep = 0;
}
