/*
 * Raises and lowers a full-screen cover one step per call, so callers repeat the fade-out or
 * fade-in call until it returns 1. One static state holds the phase, the alpha and the sprite with
 * its list, and the phase decides what the next call does. The cover is a textured sprite when the
 * picture's texture is found and the screen fader otherwise. A fade-in that returns 1 also
 * releases the one texture noted beforehand as pending.
 */
#include "menu/screen_transition.h"

#include "gfx2d/sprite.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/fade.h"
#include "runtime/settings.h"

#include <algorithm>
#include <iterator>

namespace {

// Alpha change per call, also passed to the fader. Six steps reach 252 and the seventh is clamped
// from 294 to 255.
constexpr int kStep = 42;
constexpr s16 kUvNormal[4] = {16, 60, 480, 136};
constexpr s16 kUvFull[4] = {0, 0, 452, 256};
constexpr s32 kFullSizePics[42] = {20594, 20595, 20563, 20174, 20239, 20300, 20301, 20141, 20117, 20111, 20113,
                                   20115, 20143, 20145, 20328, 20422, 20423, 20418, 20428, 20419, 20421, 20469,
                                   20471, 20470, 20473, 20472, 20485, 20548, 20549, 20000, 20001, 20002, 20302,
                                   20281, 20346, 20426, 20429, 20427, 20230, 20723, 20425, 29701};

MnTransState gT{nullptr, nullptr, 0, 0, 0, 1};
s32 gPendingSlot = -1, gPendingTex = -1;

void freeSprite() {
    if (gT.list) {
        if (gT.sprite) sprListRemove(gT.list, gT.sprite);
        sprListFree(gT.list);
    }
    gT.list = nullptr;
    gT.sprite = nullptr;
}

// The pair is cleared even when the file is not found, so a later fade-in cannot release the same
// texture twice.
void pendingRelease() {
    if (gPendingSlot == -1) return;
    if (TexFile* f = txhFileFind(langTexFileId(u32(gPendingSlot)))) txhFileReleaseOne(f, u32(gPendingTex));
    gPendingSlot = gPendingTex = -1;
}

void build(f32 z) {
    gT.alpha = 0;
    const f32 w = f32(sysBlock().screenWidth), h = f32(sysBlock().screenHeight);
    const bool full = gT.fullSize || mnTransIsSpecialPic(gT.picture);
    // The full-size request is used up here even if no sprite results, so it has to be made again
    // for each cover.
    gT.fullSize = 0;
    if (gT.picture == 1) return;
    TexHandle* tex = txhFind(u32(gT.picture));
    if (!tex) {
        gT.picture = 1;
        return;
    }
    if (!gT.list) {
        gT.list = sprListNew();
        if (gT.list) {
            sprListSetDepth(gT.list, z);
            sprListSetKind(gT.list, SPR_TEXTURED);
        }
    }
    if (!gT.list) return;
    gT.sprite = sprListAdd(gT.list);
    if (!gT.sprite) return;
    const f32 pos[4] = {-w / 2, -h / 2, 0, 0};
    const f32 rect[4] = {0, 0, w, h};
    sprSetPos(gT.sprite, pos);
    sprSetRect(gT.sprite, rect);
    sprSetTexture(gT.sprite, tex);
    sprSetUvRect(gT.sprite, full ? kUvFull : kUvNormal);
    sprSetAlpha(gT.sprite, 0);
    sprSetVisible(gT.sprite, 1);
}

// The sprite test is needed beside the picture test: every fade-out call writes the picture again,
// which undoes the fallback to 1 made in build, but the missing sprite still selects the fader.
bool usesFader() { return gT.picture == 1 || !gT.sprite; }

}  // namespace

int mnTransFadeOutByZ(s32 picture, f32 z) {
    gT.picture = picture == 0 ? 1 : picture;
    if (gT.phase == 2 || gT.phase == 3) return 1;
    // The first call only builds the cover at alpha 0, so a sprite cover needs eight calls from
    // idle until 1 comes back.
    if (gT.phase == 0) {
        build(z);
        gT.phase = 1;
        return 0;
    }
    if (usesFader()) {
        if (fadeRequest(1, kStep) != 1) return 0;
    } else {
        gT.alpha = s16(std::min(gT.alpha + kStep, 255));
        sprSetAlpha(gT.sprite, u8(gT.alpha));
        if (gT.alpha < 255) return 0;
    }
    gT.phase = 2;
    return 1;
}

int mnTransFadeOut(s32 picture) { return mnTransFadeOutByZ(picture, 875.0f); }

int mnTransFadeIn() {
    if (gT.phase == 0) {
        if (!fadeInFinished()) fadeResetRequest();
        pendingRelease();
        return 1;
    }
    // A cover still rising comes down from where it stands, never left half drawn.
    gT.phase = 3;
    bool done;
    if (usesFader()) {
        done = fadeRequest(0, kStep) == 1;
    } else {
        gT.alpha = s16(std::max(gT.alpha - kStep, 0));
        sprSetAlpha(gT.sprite, u8(gT.alpha));
        done = gT.alpha == 0;
    }
    if (!done) return 0;
    // The sprite goes first, because the pending texture may be the one it draws with.
    freeSprite();
    gT.phase = 0;
    pendingRelease();
    return 1;
}

int mnTransIsSpecialPic(s32 id) {
    return std::find(std::begin(kFullSizePics), std::end(kFullSizePics), id) != std::end(kFullSizePics) ? 1 : 0;
}
void mnTransUseFullSize() { gT.fullSize = 1; }
s32 mnTransGetPicture() { return gT.picture; }
int mnTransGetPhase() { return gT.phase; }
void mnTransClearPhase() { gT.phase = 0; }
// Removes the cover at once, without a fade. The pending texture stays noted until the next
// finished fade-in.
void mnTransDrop() {
    freeSprite();
    gT.phase = 0;
}
void mnTransRelease() { mnTransDrop(); }
void mnTransSetPendingRelease(s32 langSlot, s32 textureId) {
    gPendingSlot = langSlot;
    gPendingTex = textureId;
}
const MnTransState& mnTransState() { return gT; }
// Overwrites the pointers without freeing them, so it must not stand in for mnTransDrop while a
// cover exists.
void mnTransForget() {
    gT = MnTransState{nullptr, nullptr, 0, 0, 0, 1};
    gPendingSlot = gPendingTex = -1;
}
