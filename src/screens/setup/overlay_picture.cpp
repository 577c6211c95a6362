/*
 * Builds four sprites and a render pair, then lets a menu task fade them in and out. Callers set
 * only a mode; mstOverlayPicStep turns it into a target alpha and moves the current alpha towards
 * it by a fixed amount per call. All state sits in one record that counts only while gExists is
 * set, so a mode set before creation is lost.
 */
#include "screens/setup/overlay_picture.h"

#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/view.h"
#include "menu/menu_task.h"
#include "menu/now_loading.h"
#include "menu/ui_colour.h"

#include <algorithm>

namespace {

struct PicSprite {
    f32 rect[4];
    s16 uv[4];
};
// Both sets hold the same four sprites.
constexpr PicSprite kSet[4] = {{{-153, -126, 56, 7}, {128, 1, 129, 9}},
                               {{-218, -119, 121, 28}, {0, 0, 127, 32}},
                               {{-211, -89, 54, 8}, {128, 10, 103, 11}},
                               {{-161, -89, 59, 7}, {128, 22, 112, 11}}};
const PicSprite* const kSets[2] = {kSet, kSet};

OverlayPicture gPic{};
bool gExists = false;

// A picture made while one exists replaces it; the old one goes with its task,
// so that only the last is stepped.
void create(int set) {
    mstOverlayPicDelete();
    gPic = OverlayPicture{};
    mstOverlayPicBuild(&gPic, set);
    gPic.pair = mnRenderPairCreate(3001.0f, 2999.0f);
    if (gPic.pair) mnRenderPairSetLayer(gPic.pair, 1);
    gPic.task = mnTaskCreate(nullptr, mstOverlayPicTask, nullptr, 0, 0, "init_obj");
    if (gPic.task) mnTaskAddBegin(gPic.task);
    gExists = true;
}

}  // namespace

void mstOverlayPicCreateA() { create(1); }
void mstOverlayPicCreateB() { create(0); }

// The new list is stored over whatever the record held, so create empties the record first. A set
// other than 0 or 1 falls back to 0.
void mstOverlayPicBuild(OverlayPicture* record, int set) {
    if (!record) return;
    const PicSprite* sprites = kSets[set > 1 || set < 0 ? 0 : set];
    SpriteList* l = sprListNew();
    if (!l) return;
    sprListSetKind(l, 1);
    // Starts hidden; the step shows it with alpha 0 so that it fades in from nothing.
    sprListSetVisible(l, 0);
    sprListSetDepth(l, 3000.0f);
    sprListSetLayer(l, 1);
    TexHandle* tex = txhFind(kMstOverlayPicTexture);
    for (int i = 0; i < 4; ++i) {
        Sprite* s = sprListAdd(l);
        if (!s) break;
        sprSetTexture(s, tex);
        sprSetRect(s, sprites[i].rect);
        sprSetUvRect(s, sprites[i].uv);
    }
    record->list = l;
}

void mstOverlayPicSetMode(s32 mode) {
    if (gExists) gPic.mode = u8(mode);
}

void mstOverlayPicStep() {
    if (!gExists) return;
    OverlayPicture& p = gPic;
    if (p.mode == 0) {
        // Hiding waits for alpha 0, so a shown picture fades out first and is hidden on the step
        // after.
        if (p.visible && p.alpha == 0) {
            if (p.list) sprListSetVisible(p.list, 0);
            p.visible = 0;
        }
        p.target = 0;
    } else if (p.mode == 1) {
        if (!p.visible) {
            if (p.list) {
                sprListSetVisible(p.list, 1);
                sprListSetAlpha(p.list, 0);
            }
            p.visible = 1;
            p.alpha = 0;
        }
        // While the now-loading display is active the picture fades to 0 but stays marked visible,
        // and it fades back in afterwards.
        p.target = mnNowLoadingIsActive() ? 0 : kMstOverlayPicAlpha;
    }
    // Computed as int and clamped to the target, so the byte cannot wrap: 0 rises by 16 to 112 in
    // seven steps and the eighth gives 125, not 128; falling, 13 goes to 0.
    if (p.alpha < p.target) p.alpha = u8(std::min<int>(p.alpha + kMstOverlayPicFadeStep, p.target));
    else if (p.alpha > p.target) p.alpha = u8(std::max<int>(p.alpha - kMstOverlayPicFadeStep, p.target));
    if (p.list) sprListSetAlpha(p.list, p.alpha);
    // In the middle of the view's depth range.
    const f32 m = (vwState().nearClip + vwState().farClip) / 2.0f;
    // The pair brackets the list by one unit: with clip planes at 0 and 6000 the list lies at 3000
    // and the pair at 3001 and 2999, the depths used at creation.
    if (p.pair) mnRenderPairSetDepths(p.pair, m + 1.0f, m - 1.0f);
    if (p.list) sprListSetDepth(p.list, m);
}

int mstOverlayPicTask(void*) {
    mstOverlayPicStep();
    return 0;
}

void mstOverlayPicDelete() {
    if (!gExists) return;
    if (gPic.task) mnTaskKill(gPic.task);
    if (gPic.list) sprListFree(gPic.list);
    if (gPic.pair) mnRenderPairFree(gPic.pair);
    // With record and flag cleared, a second delete or a late step does nothing.
    gPic = OverlayPicture{};
    gExists = false;
}

int mstOverlayPicExists() { return gExists ? 1 : 0; }
const OverlayPicture* mstOverlayPic() { return gExists ? &gPic : nullptr; }
