#include "screens/setup/setup_services.h"

#include "console/log.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/sprite.h"
#include "runtime/heap.h"
#include "runtime/settings.h"
#include "overlays/select1/select1_pictures.h"
#include "overlays/select/select.h"
#include "overlays/select/select_resources.h"
#include "menu/screen_transition.h"
#include "screens/setup/scene_table.h"
#include "menu/button_guide.h"
#include "menu/easy_help.h"
#include "menu/header.h"
#include "menu/message_window.h"
#include "menu/status_icon.h"
#include "net/online.h"
#include "overlays/select/select_leave.h"
#include "overlays/select1/scene_toolkit.h"
#include "overlays/select1/select1_pad_codes.h"
#include "runtime/flow_state.h"
#include "runtime/sys_utils.h"
#include "screens/setup/key_screen.h"
#include "screens/setup/setup_chrome.h"
#include "sound/sound_front.h"

#include <cstdio>

namespace {

constexpr int kMenuFont = 38;
constexpr f32 kConfirmDepth = 40.0f;   // in front of the screens' parts

int gGuide = 40;
int gBack = 0;

struct Confirm {
    MnMsgWinWork* win;
    int cursor;
    int answer;   // -1 until answered
};
Confirm gAsk{nullptr, 0, -1};

const char* textOr(u32 id, const char* fallback) {
    const char* t = msgGetText(id);
    return t ? t : fallback;
}

}  // namespace

void mstHeaderSet(s32 titleMsg) { mnHeaderSetBasis(mstHeaderStyle(), titleMsg, 1); }

// Kind 0 takes the text away, which hides the bar but keeps it shown for the
// next text; 1 shows the bar, 2 frees its text and text objects; any other
// kind shows the text the set-up scene gives for it.
void mstHelpSet(u32 kind) {
    switch (kind) {
    case 0: mnEasyHelpSetText(nullptr); break;
    case 1: mnEasyHelpSetVisible(1); break;
    case 2: mnEasyHelpClear(); break;
    default: mnEasyHelpSetText(s1oHelpText(kind)); break;
    }
}

void mstGuidePreset(int preset) {
    if (preset < 0 || preset >= kMstGuidePresets || preset == gGuide) return;
    gGuide = preset;
    // Online, the session's own guide stands but for the two shared presets.
    if (sysIsNetSession() && preset != 2 && preset != 19) return;
    if (preset == 40) {
        mnBtnGuideReset();
        return;
    }
    if (preset == 22 || preset == 23 || preset == 39) mnBtnGuideClear();
    if (preset == 28 && !onlIsOnline()) {
        char text[32];
        const char* t = msgGetText(0x2d006c);
        std::snprintf(text, sizeof text, "%s ", t ? t : "");
        mnBtnGuideSetText(6, text);
        return;
    }
    MnBtnGuideEntry guide[4];
    const int n = mstGuidePresetPairs(preset, guide);
    if (n > 0 || (preset >= 10 && preset <= 14) || preset == 24) mnBtnGuideSet(guide, n);
}

int mstGuidePresetNow() { return gGuide; }

namespace {

// The background behind the set-up scene: layout parts in a small block (the
// part of kinds 2 and 8 in word 1, of kinds 4 and 7 in word 2), or a list of
// one or two sprites.
constexpr u32 kBackLayout = 66680, kBackLayoutB = 66712;
constexpr u32 kBackTransition = 20594, kBackPicturesSlot = 312, kBackTint = 20047;
constexpr u32 kTitleTransition = 20594, kTitlePicture = 20595;
constexpr s32 kTitleHeaps[3] = {12, 23, 23};
u32* gBackParts = nullptr;
S1oObj* gBackPart = nullptr;   // the toolkit's object: a host record, not a console word
SpriteList* gBackList = nullptr;

u32 backPicture(int kind) { return kind == 6 ? 20230 : kind == 9 ? 20300 : kind == 10 ? 20301 : 0; }

void backPart(u32 layoutId, u32 words, u32 word, int part, int layer) {
    LayoutRes* layout = s1oLayoutOpen(layoutId);
    if (!layout) return;
    gBackParts = static_cast<u32*>(memCallocAny(words, 4));
    if (!gBackParts) return;
    gBackParts[0] = layoutId;
    gBackPart = s1oPartCreate(layout, part, 0, 0, layer, 1);
    gBackParts[word] = gBackPart ? 1 : 0;
}

Sprite* screenSprite(SpriteList* l) {
    Sprite* s = sprListAdd(l);
    if (!s) return nullptr;
    const f32 w = f32(sysBlock().screenWidth), h = f32(sysBlock().screenHeight);
    const f32 pos[4] = {f32(s32(-w) / 2), f32(s32(-h) / 2), 0, 0};
    const f32 rect[4] = {0, 0, w, h};
    sprSetPos(s, pos);
    sprSetRect(s, rect);
    sprSetVisible(s, 1);
    return s;
}

SpriteList* backList(u32 kind, f32 depth) {
    SpriteList* l = sprListNew();
    if (!l) return nullptr;
    sprListSetKind(l, kind);
    sprListSetLayer(l, 2);
    sprListSetDepth(l, depth);
    sprListSetVisible(l, 1);
    return l;
}

void backPictureList(int kind) {
    const u32 pic = backPicture(kind);
    if (flowGetMode(0) == FLOW_MAIN_MENU) {
        for (u32 p : {20230u, 20300u, 20301u}) s1oPictureRequest(kBackPicturesSlot, p, 1);
        s1oPictureShow(kBackPicturesSlot, pic, 5);
    }
    gBackList = backList(SPR_TEXTURED_GOURAUD, 15000);
    if (!gBackList) return;
    if (Sprite* s = screenSprite(gBackList)) {
        sprSetTexture(s, txhFind(pic));
        const s16 uv[4] = {0, 0, 452, 256};
        sprSetUvRect(s, uv);
    }
    if (Sprite* s = screenSprite(gBackList)) {
        sprSetTexture(s, txhFind(kBackTint));
        const s16 uv[4] = {121, 125, 1, 1};
        sprSetUvRect(s, uv);
        const u8 c[4][4] = {{192, 192, 183, 0}, {192, 192, 183, 0}, {192, 192, 183, 0}, {192, 192, 183, 0}};
        sprSetCornerColors(s, c);
    }
}

void backGradient() {
    gBackList = backList(SPR_GOURAUD, 30000);
    if (!gBackList) return;
    if (Sprite* s = screenSprite(gBackList)) {
        const u8 c[4][4] = {{103, 146, 172, 255}, {103, 146, 172, 255}, {23, 36, 44, 255}, {23, 36, 44, 255}};
        sprSetCornerColors(s, c);
    }
}

}  // namespace

void mstBackSet(int kind) {
    if (kind < 0 || kind > 11) return;
    if (kind == 3) kind = 2;
    mstBackClear();
    switch (kind) {
    case 2:
        if (gBackParts) break;
        backPart(kBackLayout, 6, 1, 1, 0);
        if (LayoutRes* l = s1oLayoutOpen(kBackLayout)) lytSetTextureSlot(l, 0, txhFind(kBackTransition));
        break;
    case 4:
    case 7: backPart(kBackLayout, 6, 2, 2, kind == 7 ? 2 : 0); break;
    case 8:
        if (!gBackParts) backPart(kBackLayoutB, 2, 1, 1, 0);
        break;
    case 6:
    case 9:
    case 10:
        if (!gBackList) backPictureList(kind);
        break;
    case 11: backGradient(); break;
    default: break;
    }
    gBack = kind;
}

void mstBackClear() {
    if (gBackParts) {
        gBackPart = s1oObjRelease(gBackPart);
        memFree(gBackParts);
        gBackParts = nullptr;
    }
    if (gBackList) {
        // the list frees its sprites with it
        sprListFree(gBackList);
        gBackList = nullptr;
    }
    gBack = 0;
}
int mstBackKind() { return gBack; }

// The title picture's variant changes behind the transition picture: the old
// slot's pictures and file go back, the new slot's file comes through the
// select overlay, its pictures are shown and the background is set again.
int mstTitleChangeStep(int oldVariant, int newVariant, int kind) {
    s32& step = mstSceneWord(kMstSlotTitleStep);
    const int oldSlot = mstTitleTexSlot(oldVariant), newSlot = mstTitleTexSlot(newVariant);
    if (newSlot < 0) return 1;   // no such variant: nothing to change
    switch (step) {
    case 0:
        if (mnTransFadeOut(1) != 1) return 0;
        mstBackClear();
        if (oldSlot >= 0) {
            s1oPictureRequest(u32(oldSlot), kTitleTransition, 0);
            s1oPictureRequest(u32(oldSlot), kTitlePicture, 0);
            // the old file came with the menu data (kept packed) or with an earlier change
            sloReleaseFile(SLO_RES_PICTURES, u32(oldSlot));
            sloReleaseFile(SLO_RES_TEXTURE, u32(oldSlot));
        }
        sloResourceRequestIn(SLO_RES_TEXTURE, u32(newSlot), kTitleHeaps);
        step = 1;
        return 0;
    case 1:
        if (sloResourceStepDone() < 2) return 0;
        s1oPictureShow(u32(newSlot), kTitleTransition, 10);
        s1oPictureShow(u32(newSlot), kTitlePicture, 23);
        mstBackSet(kind);
        step = 2;
        [[fallthrough]];
    default:
        if (mnTransFadeIn() != 1) return 0;
        step = 0;
        return 1;
    }
}
int mstBackPartCount() { return gBackPart ? 1 : 0; }
int mstBackSpriteCount() { return gBackList ? sprListGetCount(gBackList) : 0; }

int mstConfirmStep(int pad, int) {
    if (!gAsk.win) {
        if (gAsk.answer >= 0) {
            const int a = gAsk.answer;
            gAsk.answer = -1;
            return a;
        }
        gAsk.win = mnMsgWinCreateByZ(kMenuFont, kConfirmDepth);
        if (!gAsk.win) return 1;   // no window: back to editing, nothing is lost
        MnMsgWinData d{};
        d.lines[0] = {1, textOr(kMstConfirmMsg, "Leave without keeping the changes?"), 0};
        d.choices[0] = {1, textOr(kMstConfirmYesMsg, "Yes"), 0};
        d.choices[1] = {1, textOr(kMstConfirmNoMsg, "No"), 0};
        mnMsgWinSetData(gAsk.win, &d);
        gAsk.cursor = 0;
        mnMsgWinSetCursor(gAsk.win, 0);
        mnMsgWinOpenStd(gAsk.win);
        logf("setup: confirmation open");
        return -1;
    }
    mnMsgWinUpdate(gAsk.win);
    const int stat = mnMsgWinGetStat(gAsk.win);
    if (stat == 4) {
        mnMsgWinDelete(gAsk.win);
        gAsk.win = nullptr;
        const int a = gAsk.answer < 0 ? 1 : gAsk.answer;
        gAsk.answer = -1;
        return a;
    }
    if (stat != 2 || gAsk.answer >= 0) return -1;
    const u32 codes = s1oPadCodes(pad);
    if (codes & (kS1oUp | kS1oDown)) {
        const int to = codes & kS1oUp ? 0 : 1;
        if (to != gAsk.cursor) SD_call(kSoundMenuCursor);
        gAsk.cursor = to;
        mnMsgWinSetCursor(gAsk.win, to);
    } else if (codes & (kS1oDecide | kS1oCancel)) {
        gAsk.answer = codes & kS1oDecide ? gAsk.cursor : 1;
        SD_call(codes & kS1oDecide ? kSoundMenuDecide : kSoundMenuCancel);
        logf("setup: confirmation answered %d", gAsk.answer);
        mnMsgWinClose(gAsk.win);
    }
    return -1;
}

void mstConfirmClear() {
    if (gAsk.win) mnMsgWinDelete(gAsk.win);
    gAsk = Confirm{nullptr, 0, -1};
}

int mstConfirmIsOpen() { return gAsk.win ? 1 : 0; }

void mstLeaveToMenu() {
    if (flowGetMode(0) == FLOW_MAIN_MENU) sloLeave();
}

void mstOptionsResFree() {
    txhFileUnload(langTexFileId(int(kMstOptionsTexSlot)));
    msgUnload(langFileId(int(kMstOptionsMsgSlot)));
    lytUnload(kMstSoundLayout);
    lytUnload(kMstHeaderLayout);
}

// The options menu's Controls entry: the strategy-key screen in the menu's
// place, over the options screens' resources the menu has loaded.
int mstOptionsScreenStep() { return mstKeyScreenStep(); }
