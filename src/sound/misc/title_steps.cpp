/*
 * Runs two polled sequences around the title overlay and draws a logo sprite over the whole
 * screen. Each sequence is a step counter: its init call sets the counter to 0 and picks the
 * language's file, and its step call goes on through the cases until one has to wait, then takes
 * up there at the next poll. Both need the overlay, which titleLoadOverlay requests once and
 * remembers until titleReleaseOverlay. The logo functions stand apart from the sequences and share
 * one sprite and one fade counter.
 */
#include "sound/misc/title_steps.h"

#include "football/match_image_slots.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/display_frame.h"
#include "overlays/title/title.h"
#include "runtime/file_loader.h"
#include "runtime/overlay.h"

#include <cmath>
#include <initializer_list>

namespace {

struct SeqA {
    u32 step, result, spare, msgFile;
};
struct SeqB {
    u32 step, texFile;
};
SeqA gA{};
SeqB gB{};
u32 gOverlayCounter = 0;   // 0 not requested, 1 requested, 2 loaded
SpriteList* gLogoList = nullptr;
Sprite* gLogo = nullptr;
u8 gFade = 0;
int (*gTransition)(int, int) = nullptr;

constexpr s32 kHeaps55[2] = {5, 5};

// Alpha follows a sine in steps of 15 degrees. From base 0 the seven calls go from 0 to 90
// degrees, so alpha rises from 0 to 255, with about 128 at the third; from base 90 it falls back
// to 0. Both fades use gFade, so one has to finish before the other begins.
int fade(f32 base) {
    if (!gLogo) return 0;
    constexpr f32 kDeg = 3.14159265358979f / 180.0f;
    const f32 a = 255.0f * std::sin((base + f32(gFade) * 15.0f) * kDeg);
    sprSetAlpha(gLogo, u8(a < 0.0f ? 0.0f : a + 0.5f > 255.0f ? 255.0f : a + 0.5f));
    if (++gFade < 7) return 0;
    gFade = 0;
    return 1;
}

}  // namespace

void titleSetTransition(int (*transition)(int, int)) { gTransition = transition; }

void titleResetForTest() {
    gA = SeqA{};
    gB = SeqB{};
    gOverlayCounter = 0;
    gLogoList = nullptr;   // went with the heaps of the run before
    gLogo = nullptr;
    gFade = 0;
    ttoResetForTest();
}

int titleLoadOverlay() {
    switch (gOverlayCounter) {
    case 0:
        ovlLoad(kTtoOverlay);
        gOverlayCounter = 1;
        [[fallthrough]];
    case 1:
        // Waits for the file loader as a whole, so other pending loads delay the answer too.
        if (!fileAllDone()) return 0;
        gOverlayCounter = 2;
        return 1;
    default:
        return 1;
    }
}

void titleReleaseOverlay() {
    ovlReleaseArea(ovlGetArea(kTtoOverlay));
    // Makes the next titleLoadOverlay request the overlay again.
    gOverlayCounter = 0;
}

void titleInitA() { gA = SeqA{0, 0, 0, langFileId(kTitleMessageSlot)}; }
int titleResult() { return int(gA.result); }

int titleStepA() {
    switch (gA.step) {
    case 0:
        if (gTransition) gTransition(1, 128);
        if (!titleLoadOverlay()) return 0;
        msgLoad(gA.msgFile, kHeaps55);
        gA.step = 1;
        [[fallthrough]];
    case 1:
        if (!fileAllDone()) return 0;
        gA.step = 2;
        [[fallthrough]];
    case 2:
        ttoPrepare();
        // Image sets 2 and 1 are not loaded here: resident from the hub on, they
        // leave a career match's character loads short of memory.
        timgSkipEmblemApply(1);
        gA.step = 3;
        [[fallthrough]];
    case 3:
        if (ttoReady() != 1) return 0;
        gA.step = 4;
        [[fallthrough]];
    case 4:
        if (!fileAllDone()) return 0;
        gA.step = 5;
        [[fallthrough]];
    case 5:
        // The answer is kept in gA, so titleResult can still give it after the messages are
        // unloaded.
        gA.result = u32(ttoAnswer());
        msgUnload(gA.msgFile);
        gA.step = 6;
        return 1;
    default:
        return 1;
    }
}

void titleInitB() { gB = SeqB{0, langTexFileId(kTitleLogoTexSlot)}; }

int titleStepB() {
    switch (gB.step) {
    case 0:
        if (!titleLoadOverlay()) return 0;
        txhFileLoadHeaps(gB.texFile, kHeaps55);
        gB.step = 1;
        [[fallthrough]];
    case 1:
        if (!fileAllDone()) return 0;
        gB.step = 2;
        [[fallthrough]];
    case 2:
        ttoStart();
        gB.step = 3;
        [[fallthrough]];
    case 3:
        if (!ttoIsDone()) return 0;
        gB.step = 4;
        [[fallthrough]];
    case 4:
        txhFileUnload(gB.texFile);
        ttoEnd();
        gB.step = 5;
        return 1;
    default:
        return 1;
    }
}

void logoCreate(u8 alpha) {
    const int w = gfxGetScreenWidth(), h = gfxGetScreenHeight();
    gLogoList = sprListNew();
    if (!gLogoList) return;
    sprListSetLayer(gLogoList, 2);
    sprListSetDepth(gLogoList, 15000.0f);
    sprListSetKind(gLogoList, SPR_TEXTURED_GOURAUD);
    sprListSetVisible(gLogoList, 1);
    gLogo = sprListAdd(gLogoList);
    if (!gLogo) return;
    // The origin is the screen's centre: 480 by 272 puts the corner at -240, -136.
    const f32 pos[4] = {f32(-(w / 2)), f32(-(h / 2)), 0.0f, 0.0f};
    const f32 rect[4] = {0.0f, 0.0f, f32(w), f32(h)};
    static constexpr s16 kTexels[4] = {0, 0, 452, 256};
    static constexpr u8 kWhite[4] = {255, 255, 255, 255};
    sprSetPos(gLogo, pos);
    sprSetRect(gLogo, rect);
    sprSetColor(gLogo, kWhite);
    sprSetTexture(gLogo, txhFind(kLogoTextureId));
    sprSetUvRect(gLogo, kTexels);
    sprSetAlpha(gLogo, alpha);
    sprSetVisible(gLogo, 1);
}

void logoSetVisible(int on) {
    // Only the low byte counts, so 256 hides the list.
    if (gLogoList) sprListSetVisible(gLogoList, on & 0xff);
}

int logoFadeIn() { return fade(0.0f); }
int logoFadeOut() { return fade(90.0f); }

void logoDestroy() {
    if (gLogoList) sprListFree(gLogoList);
    gLogoList = nullptr;
    // With the pointer cleared, the fades and logoExists answer 0.
    gLogo = nullptr;
}

int logoExists() { return gLogo ? 1 : 0; }
