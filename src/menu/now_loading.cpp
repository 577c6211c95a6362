/*
 * Runs the loading screen as one task whose state lives in the global W. The open and close calls
 * leave flags, a picture and a speed there; mainTask calls the handler of the current state, and
 * the handler asks for its successor through request(). A pass goes from idle (1) through building
 * (2), opening (3) and shown (4), with trips to page change (5), to closing (6) or on to the
 * release without a fade (7), and ends the task with state 1. Callers repeat the open or close
 * call until it returns 1.
 */
#include "menu/now_loading.h"

#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/fade.h"
#include "menu/font_msg_load.h"
#include "menu/menu_task.h"
#include "menu/mode_support.h"
#include "menu/screen_transition.h"
#include "players/kit_image_sets.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"
#include "screens/misc/loading_panels.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>
#include <cmath>

namespace {

// The values are positional, so a field added to or moved in MnNowLoadingWork needs the same
// change here. -1 in a picture, file or layout id means nothing is held, while picture 1 means a
// screen without a picture.
constexpr MnNowLoadingWork kStart{-1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, -1, {nullptr, nullptr}, nullptr, 0,
                                  nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0};
constexpr s16 kUvNormal[4] = {16, 60, 480, 136};
constexpr s16 kUvFull[4] = {0, 0, 452, 256};
constexpr f32 kFront = -65535.0f;

MnNowLoadingWork W = kStart;
MnTask* gTask = nullptr;
int gFadeOut = 0;
int gPageKind = 0;
u8 gSpinnerShown = 1;
int gSpin = 0;

int fps() { return cfgGetRateFlag() ? 25 : 30; }
bool kindA() { return mmsGetSpecialFlagA() != 0; }
bool kindB() { return mmsGetSpecialFlagB() != 0; }
f32 screenW() { return f32(sysBlock().screenWidth); }
f32 screenH() { return f32(sysBlock().screenHeight); }
int speed() { return W.speed < 1 ? 32 : W.speed; }   // below 1 counts as 32

// Only notes the wish; mainTask switches after the handler has returned. The last call in a run
// wins, which shown() relies on when a close overrides a page change.
void request(int state) { W.requested = state; }

SpriteList* newList(u32 kind, int shown, f32 depth) {
    SpriteList* l = sprListNew();
    if (!l) return nullptr;
    sprListSetKind(l, kind);
    sprListSetVisible(l, shown);
    sprListSetDepth(l, depth);
    sprListSetLayer(l, 1);
    return l;
}

// One sprite over the whole screen, centred.
Sprite* screenSprite(SpriteList* l) {
    Sprite* s = sprListAdd(l);
    if (!s) return nullptr;
    const f32 pos[4] = {-screenW() / 2, -screenH() / 2, 0, 0};
    const f32 rect[4] = {0, 0, screenW(), screenH()};
    sprSetPos(s, pos);
    sprSetRect(s, rect);
    sprSetVisible(s, 1);
    return s;
}

void freeList(SpriteList*& l, Sprite*& s) {
    if (l) {
        if (s) sprListRemove(l, s);
        sprListFree(l);
    }
    l = nullptr;
    s = nullptr;
}

void freeParts() {
    for (LayoutInst*& i : W.inst) {
        if (i) lytFreeInst(i);
        i = nullptr;
    }
    W.text = nullptr;   // goes with its instance
    W.layoutId = -1;
    freeList(W.spinList, W.spinner);
}

// Ids 1 and -1 stand for no picture and are not released. The panel picture is passed over while
// panelPic still names it, as in closing(), where releasePictures() lets it go later.
void releaseShown() {
    if (W.shownPic != 1 && W.shownPic != -1 && W.shownPic != W.panelPic) txhReleaseById(u32(W.shownPic));
    W.panelInUse = 0;
    W.shownPic = -1;
    W.requestedPic = -1;
}

void releasePictures() {
    if (W.panelPic != -1) txhReleaseById(u32(W.panelPic));
    W.panelPic = -1;
    if (W.panelFile != -1) {
        txhFileUnload(langTexFileId(u32(W.panelFile)));
        W.panelInUse = 0;
        W.panelFile = -1;
    }
    releaseShown();
    freeList(W.backList, W.back);
}

// gSpin wraps from 100 to 2, not to 0, because 0 and 100 give the same direction; two per call
// make a full turn in 50 calls. shown() and pageChange() call this, so the spinner stands still
// while the screen opens or closes.
void spin() {
    for (LayoutInst* i : W.inst)
        if (i) i->dirty = 3;
    gSpin += 2;
    if (gSpin > 100) gSpin -= 100;
    if (W.spinner) {
        const f32 rot[3] = {0, 0, mnNowLoadingSpinAngle()};
        sprSetRotation(W.spinner, rot);
        sprSetVisible(W.spinner, gSpinnerShown);
    }
}

// The backdrop starts black and hidden; opening() or pageChange() shows or replaces it later. Flag
// bit 3 leaves out the layouts and the spinner, whose pointers then stay null.
void build() {
    W.backList = newList(SPR_FLAT, 0, 1);
    if (W.backList) {
        W.back = screenSprite(W.backList);
        const u8 black[4] = {0, 0, 0, 255};
        if (W.back) sprSetColor(W.back, black);
    }
    if (!(W.flags & 8)) {
        if (LayoutRes* l = lytFind(kMnNowLoadingLayout)) {
            W.layoutId = s32(kMnNowLoadingLayout);
            for (int i = 0; i < 2; ++i) {
                LayoutInst* inst = W.inst[i] = lytNewInst(l);
                if (!inst) continue;
                lytSetAnim(inst, i);
                lytSetFrame(inst, 0);
                lytSetVisible(inst, 1);
                lytSetPlayState(inst, 2);
                lytSetDepth(inst, kFront);
                lytSetLayer(inst, 1);
            }
        }
        W.spinList = newList(SPR_TEXTURED_GOURAUD, 1, kFront);
        if (W.spinList && (W.spinner = sprListAdd(W.spinList))) {
            // The list carries the place, so the turn is about the sprite's own centre.
            const f32 origin[4] = {-216, 87, kFront, 0};
            const f32 rect[4] = {0, 0, 40, 40};
            const s16 uv[4] = {0, 0, 32, 32};
            sprListSetOrigin(W.spinList, origin);
            sprSetRect(W.spinner, rect);
            sprSetTexture(W.spinner, txhFind(kMnNowLoadingSpinnerTex));
            sprSetUvRect(W.spinner, uv);
            sprSetPivot(W.spinner, 1);
            const u8 c[4] = {u8(kindA() ? 31 : kindB() ? 244 : 0), u8(kindA() ? 181 : kindB() ? 214 : 168),
                             u8(kindA() ? 255 : kindB() ? 1 : 255), 192};
            const u8 corners[4][4] = {{c[0], c[1], c[2], c[3]}, {c[0], c[1], c[2], c[3]}, {c[0], c[1], c[2], c[3]},
                                      {c[0], c[1], c[2], c[3]}};
            sprSetCornerColors(W.spinner, corners);
            sprSetVisible(W.spinner, gSpinnerShown);
        }
        // With kindB only the first instance shows, at frame 1; with kindA alone both stay visible
        // as set above; with neither both are hidden and the spinner is left by itself.
        if (kindB()) {
            lytSetFrame(W.inst[0], 1);
            lytSetVisible(W.inst[1], 0);
        } else if (!kindA()) {
            lytSetVisible(W.inst[0], 0);
            lytSetVisible(W.inst[1], 0);
        }
    }
    W.panelStep = 15;
    W.wait = 0;
    W.alpha = 0;
    request(3);
}

// The shown picture on the backdrop: its own list of kind 1.
void showPicture() {
    SpriteList* l = newList(SPR_TEXTURED, 1, 0);
    Sprite* s = l ? screenSprite(l) : nullptr;
    if (s) {
        sprSetTexture(s, txhFind(u32(W.shownPic)));
        sprSetUvRect(s, mnTransIsSpecialPic(W.shownPic) ? kUvFull : kUvNormal);
        sprSetAlpha(s, 0);
    }
    freeList(W.backList, W.back);
    W.backList = l;
    W.back = s;
}

void opening() {
    // With the flag set the screen counts as shown at once, without picture or fade. closing()
    // reads the same flag and fades only when it is set.
    if (gFadeOut) {
        request(4);
        return;
    }
    bool done = false;
    if (W.mode == 1) {
        switch (W.step) {
        case 0: {
            // The requested id falls back to 1 when its texture is not there. Otherwise it is
            // copied under kMnNowLoadingCopy, after an earlier copy is released, so that
            // releaseShown() later lets go of the copy and not of the caller's picture. A failed
            // copy also ends as 1.
            s32 pic = W.requestedPic;
            if (pic != 1 && !txhFind(u32(pic))) pic = 1;
            if (pic != 1 && !W.panelInUse) {
                txhReleaseById(u32(kMnNowLoadingCopy));
                pic = txhCopyFromTextureCur(u32(pic), u32(kMnNowLoadingCopy)) ? kMnNowLoadingCopy : 1;
            }
            if (!W.panelInUse) W.shownPic = pic;
            W.step = 1;
            break;
        }
        case 1:
            if (W.shownPic != 1 && W.shownPic != -1 && !W.panelInUse) {
                showPicture();
                W.step = 2;
            } else if (fadeRequest(1, 42) == 1) {
                done = true;
            }
            break;
        case 2:
            // At the default speed of 32 alpha runs 32, 64 and so on to 256 and is done on the
            // eighth run. The test stands before the clamp, since a clamped 255 would not pass it.
            W.alpha += speed();
            if (W.alpha >= 256) done = true;
            W.alpha = std::min(W.alpha, 255);
            if (W.back) sprSetAlpha(W.back, u8(W.alpha));
            break;
        }
    } else {
        W.level = u8(std::min(int(W.level) + W.panelStep, 255));
        if (W.step == 0) {
            if (fadeRequest(1, speed()) == 1 || ++W.wait > 64) {
                sprListSetVisible(W.backList, 1);
                W.alpha = 255;
                fadeRequest(0, 255);
                W.step = 1;
            }
        } else {
            W.level = u8(std::min(int(W.level) + W.panelStep, 255));
            done = W.level >= 255 || (W.flags & 2);
        }
    }
    if (done) request(4);
}

// More than a test: it also updates shownPic and panelInUse from whether the panel picture has
// arrived, and counts down, so call it once per run. The first change is due as soon as the
// picture is there and the backdrop is still flat. A second needs page 7 or 8 and a spent
// countdown: from 210, 210 calls count down and the next one returns true. Page 1 gets no second
// change.
bool pageChangeDue() {
    const bool have = txhFind(u32(kMnNowLoadingPanelPic)) != nullptr;
    if (have) {
        W.shownPic = kMnNowLoadingPanelPic;
        W.panelInUse = 1;
    } else {
        W.panelInUse = 0;
    }
    if (W.changes >= 2 || !have || W.panelPic == -1) return false;
    if (W.page == 7 || W.page == 8) {
        if (W.countdown <= 0) return true;
        if (W.countdown != 0) W.countdown--;
    }
    return W.backList && W.backList->kind == SPR_FLAT;
}

// Pages 7 and 8 alternate. Before the first change W.page is 0, so the mode and gPageKind choose:
// kind 2 outside full load gives 7 and then 8.
int nextPage() {
    if (W.page == 7) return 8;
    if (W.page == 8) return 7;
    if (gwbGameMode() == GAME_MODE_FULL_LOAD) return 1;
    return gPageKind == 2 ? 7 : 8;
}

void toClosing() {
    W.flags &= u8(~3u);
    W.wait = 0;
    request(6);
}

void shown() {
    if (!fadeRequestIdle()) W.flags |= 2;
    if (pageChangeDue()) request(5);
    if (W.flags & 2) toClosing();
    spin();
}

// One page change, spread over many runs by W.step. A first change finds level 0 and takes step 2,
// which turns the backdrop into the panel picture; the next finds the 255 left by step 5 and fades
// the old page out in step 1. Both meet in step 3, which lowers the level, waits for the panel set
// and selects the page. Step 4 polls the page while the level only counts time, step 5 brings the
// page in, and step 6 starts the countdown.
void pageChange() {
    if (!fadeRequestIdle()) W.flags |= 2;
    if (W.flags & 2) {
        toClosing();
        freeParts();
        return;
    }
    // Steps 4 and 5 test and pass on the level this run began with: from 0, 51 runs raise it by 5
    // to 255, and the run after them moves to the next step.
    const int start = W.level;
    switch (W.step) {
    case 0: W.step = W.level > 0 ? 1 : 2; break;
    case 1:
        if (W.level != 0) {
            if (W.panels) ldpPageCmd(W.level);
            W.level = u8(std::max(int(W.level) - 5, 0));
        } else {
            W.step = 3;
        }
        break;
    case 2: {
        W.level = u8(std::min(int(W.level) + 5, 255));
        if (W.backList && W.backList->kind == SPR_FLAT && W.back) {
            sprListSetKind(W.backList, SPR_TEXTURED);
            const u8 white[4] = {255, 255, 255, 255};
            sprSetColor(W.back, white);
            sprSetTexture(W.back, txhFind(u32(W.panelPic)));
            sprSetUvRect(W.back, mnTransIsSpecialPic(W.panelPic) ? kUvFull : kUvNormal);
            sprListSetVisible(W.backList, 1);
            sprSetAlpha(W.back, 255);
        }
        W.shownPic = W.panelPic;
        if (W.level >= 255) W.step = 3;
        break;
    }
    case 3:
        if (W.level != 0) {
            W.level = u8(std::max(int(W.level) - 5, 0));
        } else if (!W.panels) {
            W.step = 4;
        } else if (ldpSetLoadStep()) {
            W.page = nextPage();
            ldpPageSelect(W.page, 1);
            ldpPagePoll();
            ldpPageCmd(0);
            W.level = 0;
            W.step = 4;
        }
        break;
    case 4:
        if (W.panels)
            for (int i = 0; i < 3; ++i) ldpPagePoll();
        if (start != 255) {
            W.level = u8(std::min(start + 5, 255));
        } else {
            if (W.panels) ldpPageCmd(0);
            W.level = 0;
            W.step = 5;
        }
        break;
    case 5:
        if (W.panels) ldpPagePoll();
        if (start != 255) {
            W.level = u8(std::min(start + 5, 255));
            if (W.panels) {
                ldpPageCmd(start);
                ldpPageFrame();
            }
        } else {
            W.step = 6;
        }
        break;
    case 6:
        W.countdown = 7 * fps();
        request(4);
        W.changes++;
        break;
    }
    spin();
}

// panelCalls is true when the running task ends the screen itself, false from endTask() and
// mnNowLoadingTerm(). Bit 3 is cleared here, so mnNowLoadingSetBare lasts for one screen and has
// to be set again for the next.
void release(bool panelCalls) {
    // Read first, because releasePictures() sets panelPic back to -1.
    const bool hadPanels = W.panelPic != -1;
    releasePictures();
    W.flags &= u8(~8u);
    W.level = 0;
    W.page = 0;
    W.changes = 0;
    if (panelCalls && hadPanels) {
        ldpPagesEnd();
        if (!mstSetup()->entranceOn || gwbGameMode() == GAME_MODE_FULL_LOAD) {
            unxReleaseKitImageSets();   // a second release finds nothing loaded
            ldpPagesEndAll();
        }
    }
}

void closing() {
    if (!gFadeOut) {
        request(7);
        return;
    }
    if (W.panelInUse) {
        W.alpha = std::max(W.alpha - W.panelStep, 0);
        if (kindA() || kindB()) sprListSetVisible(W.backList, 0);
        if (W.panels) ldpPageCmd(W.alpha);
    }
    freeParts();
    bool done = false;
    if (W.mode == 1) {
        // Without a panel picture, alpha 255 at speed 32 goes below 0 on the eighth run. It stays
        // negative after that, so the releases below run again while fadeRequest is still pending,
        // and find nothing left.
        W.alpha -= speed();
        if (W.back) sprSetAlpha(W.back, u8(std::max(W.alpha, 0)));
        if (W.alpha < 0) {
            releaseShown();
            freeList(W.backList, W.back);
            done = fadeRequest(0, 42) == 1;
        }
    } else {
        W.alpha -= speed();
        done = W.alpha < 0 || ++W.wait > 64;
    }
    if (done) {
        release(true);
        // State 1 is left behind for the next task, which goes on from W as it stands; bit 2 makes
        // mainTask return 1 and so end this one.
        request(1);
        W.flags |= 4;
    }
}

int mainTask(void*) {
    // A screen opened before the menu's textures were made takes its spinner picture late.
    if (W.spinner && !sprGetTexture(W.spinner)) sprSetTexture(W.spinner, txhFind(kMnNowLoadingSpinnerTex));
    switch (W.state) {
    case 0: request(1); break;
    case 1:
        if (W.flags & 1) {
            // Both bits go: mnNowLoadingClose may have been repeated after the last screen ended
            // and left bit 1 set, which would close the new screen as soon as it is shown.
            W.flags &= u8(~3u);
            request(2);
        }
        break;
    case 2: build(); break;
    case 3: opening(); break;
    case 4: shown(); break;
    case 5: pageChange(); break;
    case 6: closing(); break;
    case 7:
        release(true);
        request(1);
        W.flags |= 4;
        break;
    default: W.flags |= 4; break;
    }
    if (W.requested != W.state) {
        W.state = W.requested;
        W.step = 0;
    }
    if (W.flags & 4) {
        W.flags &= u8(~4u);
        return 1;
    }
    return 0;
}

// Leaves the rest of W alone, since the opening call may have put flags, speed and picture there
// before the task first runs.
int initTask(void*, u32, MnTask*) {
    W.layoutId = -1;
    W.inst[0] = W.inst[1] = nullptr;
    gSpinnerShown = 1;
    return 1;
}

int endTask(void*) {
    freeParts();
    release(false);
    gTask = nullptr;
    gFadeOut = 0;
    gSpinnerShown = 1;
    return 1;
}

}  // namespace

int mnNowloadingMainInit() {
    if (!gTask) {
        gTask = mnTaskCreate(initTask, mainTask, endTask, 132, 0, "mnNowloadingMainInit");
        if (gTask) mnTaskAddBegin(gTask);
    }
    W.mode = 1;
    return gTask ? 1 : 0;
}

int mnNowLoadingOpen(int sp) {
    mnNowloadingMainInit();
    W.flags |= 1;
    W.speed = 32;
    mnNowLoadingUsePanelPicture();
    if (!W.panelInUse) W.requestedPic = 1;
    if (sp > 0) W.speed = sp;
    return mnNowLoadingIsShown();
}

int mnNowLoadingOpenArg(int sp, s32 picture) {
    mnNowloadingMainInit();
    W.flags |= 1;
    W.speed = 32;
    W.requestedPic = picture == 0 ? 1 : picture;
    if (sp > 0) W.speed = sp;
    return mnNowLoadingIsShown();
}

// Works in two stages: it returns 0 while the screen's own closing runs, then until the global
// fade is clear, which it asks for at speed sp, or 37 when sp is 0. With nothing open and a clear
// fade it returns 1 at once.
int mnNowLoadingClose(int sp) {
    W.flags |= 2;
    W.speed = 32;
    if (W.backList) {
        sprListSetDepth(W.backList, 1);
        sprListSetLayer(W.backList, 1);
    }
    if (sp > 0) W.speed = sp;
    if (!mnNowLoadingIsClosed()) return 0;
    if (fadeIsClearState()) return 1;
    fadeRequest(0, sp == 0 ? 37 : sp);
    return 0;
}

int mnNowLoadingGetStat() {
    if (W.state == 4) return 0;
    if (mnNowLoadingIsClosed() && fadeIsClearState()) return 1;
    return 2;
}
int mnNowLoadingIsActive() { return W.state > 1 ? 1 : 0; }
int mnNowLoadingIsShown() { return W.state == 4 ? 1 : 0; }
int mnNowLoadingIsClosed() { return W.state < 2 || W.state > 6 ? 1 : 0; }
int mnNowLoadingIsNotClosing() { return W.state < 5 ? 1 : 0; }
void mnNowLoadingSetSpeed(int n) { W.speed = n; }
void mnNowLoadingSetPicture(s32 id) {
    if (!W.panelInUse) W.requestedPic = id == 0 ? 1 : id;
}
void mnNowLoadingSetSpinnerShown(int on) { gSpinnerShown = on ? 1 : 0; }

int mnNowLoadingUsePanelPicture() {
    if (W.panelPic != -1 && txhFind(u32(W.panelPic))) {
        W.panelInUse = 1;
        W.shownPic = W.panelPic;
        return 1;
    }
    W.panelInUse = 0;
    return 0;
}

// panelPic is the guard: once set, further calls return 0 until a release puts it back to -1. The
// picture is loaded in either case; kindA and competition mode only go without the panels.
int mnNowLoadingSetPanels() {
    if (W.panelPic != -1) return 0;
    W.panels = !kindA() && gwbGameMode() != GAME_MODE_COMPETITION ? 1 : 0;
    W.panelFile = s32(kMnNowLoadingPanelSlot);
    // The panel picture goes on the current heap: the picture heaps of the
    // panel load options have no room for it in our memory map.
    txhFileLoad(langTexFileId(kMnNowLoadingPanelSlot), nullptr);
    // Set when the load is asked for, so a set panelPic does not mean that the texture exists;
    // txhFind has to tell that.
    W.panelPic = kMnNowLoadingPanelPic;
    if (!W.panelInUse) W.requestedPic = kMnNowLoadingPanelPic;
    mnLoadStagePick();
    if (W.panels) {
        ldpPagesReset();
        ldpSetStart(mnLoadStageGet());
    }
    W.panelInUse = 0;
    return 1;
}
int mnNowLoadingSetPanelsArg(int) { return mnNowLoadingSetPanels(); }

// The match loading waits for the panel set it started, so that the panels
// page while the rest loads; without panels there is nothing to wait for.
int mnNowLoadingPanelReady() {
    if (W.panelPic == -1 || !W.panels) return 1;
    return ldpSetLoadStep();
}

void mnNowLoadingTerm() {
    if (!gTask) return;
    freeParts();
    release(false);
    MnTask* t = gTask;
    gTask = nullptr;
    gFadeOut = 0;
    gSpinnerShown = 1;
    W.state = W.requested = 0;
    mnTaskKill(t);
}

void mnNowLoadingSetFadeOut(int on) { gFadeOut = on; }
void mnNowLoadingSetBare(int on) { W.flags = u8(on ? W.flags | 8 : W.flags & ~8u); }
void mnNowLoadingSetPageKind(int kind) { gPageKind = kind; }
const MnNowLoadingWork& mnNowLoadingWork() { return W; }
f32 mnNowLoadingSpinAngle() { return 2.0f * 3.14159265f * f32(gSpin) / 100.0f - 3.14159265f; }

// Drops the pointers without freeing anything, so it fits only where the objects behind them no
// longer exist.
void mnNowLoadingForget() {
    W = kStart;
    gTask = nullptr;
    gFadeOut = 0;
    gPageKind = 0;
    gSpinnerShown = 1;
    gSpin = 0;
    mnNowLoadingPartsForget();
}

void mnNowLoadingForgetPictures() {
    // The spinner keeps a handle of a menu picture: it must not outlive it.
    sprClearTexture(W.spinner);
}
