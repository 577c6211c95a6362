/*
 * Runs a line of help text over a bar of three layout instances as a per-frame menu task. Callers
 * mostly leave a text copy and request flags in the shared gE; mnEasyHelpMain then steps the bar's
 * alpha, lets layoutStep build, move or free the bar, and lets textStep fade, rebuild and scroll
 * the text. That order matters, because the text's alpha is scaled by the bar's and its depth can
 * follow the bar's measured depth. mnEasyHelpInitMain comes before the other calls, since it
 * resets gE as a whole.
 */
#include "menu/easy_help.h"

#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/text_object.h"
#include "menu/menu_task.h"
#include "menu/ui_colour.h"
#include "runtime/heap.h"

#include <algorithm>
#include <cstring>

namespace {

// L_BUILT is a lasting state, while the two CHANGED bits are one-time requests that layoutStep
// clears after applying them.
enum : u8 { L_BUILT = 1, L_MODE2 = 2, L_MODE_CHANGED = 4, L_POS_CHANGED = 8 };
// T_CHANGED asks for a fade-out; textStep raises T_REBUILD only when the old text has reached
// alpha 0, so the swap itself is not seen.
enum : u8 { T_REBUILD = 1, T_TICKER = 2, T_CHANGED = 4, T_Y_CHANGED = 16 };
enum : u8 { B_DEPTH = 1, B_SHOWN = 2 };

constexpr int kFont = 38;
// x counts from the screen centre, as the wrap test in textStep shows. kGap, 91 in all, separates
// the two copies of a running text.
constexpr f32 kTextX = -221.0f, kGap = 27.0f + 64.0f;

struct MnEasyHelpWork {
    LayoutInst* inst[3];
    f32 minDepth;
    s32 requested;
    s32 alphaFactor;
    f32 baseY;
    u8 lflags;
    MnClipWin* clip;
    TextObj* text[2];
    f32 x[2];
    f32 width;
    f32 speed;
    s32 textAlpha;
    s32 fadeOut;
    char* copy;
    // The pointer last passed in, kept only to be returned as the previous text; the text objects
    // are built from copy.
    const char* caller;
    s32 delay;
    s32 colour;
    u8 tflags;
    s16 frame;
    s32 barAlpha;
    f32 depth;
    u8 bflags;
    f32 y;
    MnTask* task;
};
MnEasyHelpWork gE{};
s32 gDepthOverride = 0;
f32 gFallbackSpacing[2] = {0.0f, 0.0f};

f32 screenW() { return f32(rqScreen().width); }

void freeTexts() {
    for (auto*& t : gE.text) {
        txtFree(t);
        t = nullptr;
    }
}

void freeBar() {
    for (auto*& i : gE.inst) {
        if (i) lytFreeInst(i);
        i = nullptr;
    }
    mnClipWinFree(gE.clip);
    gE.clip = nullptr;
    gE.lflags = u8(gE.lflags & ~L_BUILT);
}

// Drops text and bar at once, without a fade. Since freeBar clears L_BUILT, a bar that is still
// wanted is built again by the next layoutStep.
void clearAll() {
    freeTexts();
    freeBar();
    memFree(gE.copy);
    gE.copy = nullptr;
    gE.caller = nullptr;
    gE.tflags |= T_CHANGED;
}

f32 measureMinDepth() {
    f32 d = 10000.0f;
    for (auto* i : gE.inst)
        if (i) d = std::min(d, lytGetMinDepth(i));
    return d;
}

// The clip window is taken from instance 1 as it stands, so it has to be made again whenever the
// bar's depth or position changes.
void rebuildClip() {
    mnClipWinFree(gE.clip);
    gE.clip = mnClipWinFromInst(gE.inst[1], 1, 0, 1);
    if (gE.inst[1]) lytSetAnim(gE.inst[1], 1);
}

// Without the override the depth is clamped at 0: a minDepth of -600 gives 525 - 600 = -75, hence
// 0.
f32 textDepth() {
    if (gDepthOverride == 1) return 525.0f + gE.depth;
    return std::max(0.0f, 525.0f + (gE.bflags & B_DEPTH ? gE.depth : gE.minDepth));
}

// Fits the text in steps: default spacing, then spacing -1, then the fallback spacing, with a
// second copy for the ticker if that is still too wide. On a 640-wide screen the limit is 586, so
// a text of 600 that tightens to 580 stays in one object and does not run.
void buildTexts() {
    const f32 ty = gE.y + 3.0f;
    TextObj* t = txtNewAuto(kFont, nullptr, gE.copy);
    if (!t) return;
    gE.text[0] = t;
    gE.x[0] = kTextX;
    txtSetPos(t, kTextX, ty);
    txtSetDepth(t, textDepth());
    const f32 limit = screenW() - 54.0f;
    const f32 w0 = txtGetWidth(t);
    f32 w = w0;
    if (w > limit) {
        const f32 tight[2] = {-1.0f, 0.0f};
        txtSetSpacing(t, tight);
        w = txtGetWidth(t);
        if (w > limit) {
            txtSetSpacing(t, gFallbackSpacing);
            w = txtGetWidth(t);
        }
    }
    gE.width = w;
    u8 c[4];
    mnUiColorGet(gE.colour, c);
    txtSetColor(t, c);
    if (w > limit) {
        TextObj* t2 = txtNewAuto(kFont, nullptr, gE.copy);
        if (t2) {
            f32 sp[2];
            txtGetSpacing(t, sp);
            txtSetSpacing(t2, sp);
            gE.x[1] = kTextX + w0 + kGap;
            txtSetPos(t2, gE.x[1], ty);
            txtSetDepth(t2, textDepth());
            txtSetColor(t2, c);
            gE.text[1] = t2;
        }
    }
}

void layoutStep() {
    const bool want = (gE.bflags & B_SHOWN) && gE.requested;
    if (want && !(gE.lflags & L_BUILT)) {
        LayoutRes* res = lytFind(kMnEasyHelpLayout);
        f32 d = 10000.0f;
        for (int a = 0; a < 3 && res; ++a) {
            LayoutInst* i = lytNewInst(res);
            gE.inst[a] = i;
            lytSetAnim(i, a);
            lytSetFrame(i, gE.frame);
            lytSetVisible(i, 1);
            lytSetPlayState(i, 1);
            if (gDepthOverride == 1) lytSetDepth(i, gE.depth);
            if (i) d = std::min(d, lytGetMinDepth(i));
        }
        gE.minDepth = d;
        gE.baseY = 100.0f;
        gE.lflags |= L_BUILT;
        if (!gE.clip && res) gE.clip = mnClipWinFromLayout(res, 1, 0, 1);
    } else if (!want && gE.barAlpha == 0 && (gE.lflags & L_BUILT)) {
        // The instances stay built while barAlpha runs down and are freed only once it is 0.
        freeBar();
    }
    // Mode and position requests stay pending in lflags while there is no bar, and are applied in
    // the same step that builds one.
    if (!(gE.lflags & L_BUILT)) return;
    for (auto* i : gE.inst) lytSetVisible(i, want ? 1 : 0);
    const f32 d = measureMinDepth();
    if (d != gE.minDepth) {
        gE.minDepth = d;
        rebuildClip();
    }
    if (gE.lflags & L_MODE_CHANGED) {
        for (auto* i : gE.inst) lytSetColorMode(i, gE.lflags & L_MODE2 ? 2 : 0);
        gE.lflags = u8(gE.lflags & ~L_MODE_CHANGED);
    }
    if (gE.lflags & L_MODE2)
        for (auto* i : gE.inst) lytSetAlpha(i, u8(gE.barAlpha * gE.alphaFactor / 256));
    if (gE.lflags & L_POS_CHANGED) {
        for (auto* i : gE.inst) {
            if (!i) continue;
            f32 p[4] = {};
            lytGetPos(i, p);
            // The layout gets only the offset: mnEasyHelpSetY(-20) makes gE.y 80, and 80 - 100
            // gives -20.
            p[1] = gE.y - gE.baseY;
            lytSetPos(i, p);
        }
        gE.lflags = u8(gE.lflags & ~L_POS_CHANGED);
        rebuildClip();
    }
}

void textStep() {
    if (gE.tflags & T_REBUILD) {
        gE.tflags = u8(gE.tflags & ~(T_REBUILD | T_CHANGED));
        freeTexts();
        if (gE.copy) buildTexts();
        // A new text stands still for 64 frames before the ticker may start.
        gE.delay = 64;
        gE.tflags = u8(gE.tflags & ~T_TICKER);
        gE.speed = 0.0f;
        gE.textAlpha = 0;
        gE.fadeOut = 0;
    }
    if (gE.tflags & T_CHANGED) gE.fadeOut = 1;
    if (gE.fadeOut) {
        // From 255 in steps of 40 the text reaches 0 in the seventh frame; the rebuild follows at
        // the top of the next one.
        gE.textAlpha = std::max(0, gE.textAlpha - 40);
        if (gE.textAlpha == 0 && (gE.tflags & T_CHANGED)) gE.tflags |= T_REBUILD;
    } else {
        gE.textAlpha = std::min(255, gE.textAlpha + 40);
    }
    for (auto* t : gE.text) txtSetAlpha(t, u8(gE.barAlpha * gE.textAlpha / 255));
    if (gE.text[0]) {
        if (gE.delay > 0 && --gE.delay == 0) gE.tflags |= T_TICKER;
        if ((gE.tflags & T_TICKER) && gE.width > screenW() - 54.0f) {
            // The ticker eases in, reaching its full speed of 1 unit a frame after eight frames.
            gE.speed = std::min(1.0f, gE.speed + 0.125f);
            for (int s = 0; s < 2; ++s) {
                if (!gE.text[s]) continue;
                gE.x[s] -= gE.speed;
                // A copy wraps once it is its whole width past the left screen edge. With width
                // 700 on a 640-wide screen that is below -1020, and it goes 700 + 91 = 791 to the
                // right of the other copy; a lone text comes back in at 320 - 27 = 293.
                if (gE.x[s] < -gE.width - screenW() / 2.0f)
                    gE.x[s] = gE.text[1 - s] ? gE.x[1 - s] + gE.width + kGap : screenW() / 2.0f - 27.0f;
                txtSetPos(gE.text[s], gE.x[s], gE.y + 3.0f);
                if (gDepthOverride != 1) txtSetDepth(gE.text[s], textDepth());
            }
        }
    }
    // Texts that do not run are not placed by the ticker loop, so a new height has to be applied
    // here.
    if (gE.tflags & T_Y_CHANGED) {
        for (int s = 0; s < 2; ++s) txtSetPos(gE.text[s], gE.x[s], gE.y + 3.0f);
        gE.tflags = u8(gE.tflags & ~T_Y_CHANGED);
    }
}

}  // namespace

int mnEasyHelpMain(void*) {
    // The bar fades fully in or out in four frames: 64, 128, 192, 255.
    gE.barAlpha = gE.bflags & B_SHOWN ? std::min(255, gE.barAlpha + 64) : std::max(0, gE.barAlpha - 64);
    layoutStep();
    textStep();
    return 0;
}

// Overwrites gE without freeing what it holds, so no bar or text may be alive at this point.
void mnEasyHelpInitMain() {
    gE = MnEasyHelpWork{};
    gE.y = 100.0f;
    gE.task = mnTaskCreate(nullptr, mnEasyHelpMain, nullptr, 0, 0, "mnEasyHelpInitMain");
    mnTaskAddBegin(gE.task);
}

void mnEasyHelpTerm() {
    mnTaskKill(gE.task);
    gE.task = nullptr;
    freeTexts();
    freeBar();
}

// Compares contents, not pointers, so setting the same words again every frame does not restart
// the fade. A null text clears at once, yet the bar is still requested and shown, only empty.
const char* mnEasyHelpSetText(const char* text) {
    const char* previous = gE.caller;
    if (text) {
        if (!gE.copy || std::strcmp(gE.copy, text) != 0) {
            const u32 n = u32(std::strlen(text) + 1);
            auto* copy = static_cast<char*>(memAllocAny(n));
            // If the allocation fails, copy becomes null and textStep builds no text.
            if (copy) std::memcpy(copy, text, n);
            memFree(gE.copy);
            gE.copy = copy;
            gE.tflags |= T_CHANGED;
            gE.caller = text;
        }
    } else {
        clearAll();
    }
    gE.requested = 1;
    gE.bflags = u8((gE.bflags | B_SHOWN) & ~B_DEPTH);
    gE.colour = 0;
    return previous;
}

const char* mnEasyHelpSetMsg(u32 msgId) { return mnEasyHelpSetText(msgGetText(msgId)); }

// Switching on from hidden starts with an empty bar, while switching on a shown bar changes
// nothing. Switching off frees text and bar at once. The former state is returned.
int mnEasyHelpSetVisible(int on) {
    const int was = gE.bflags & B_SHOWN ? 1 : 0;
    gE.bflags = u8((gE.bflags & ~B_SHOWN) | (on & 1 ? B_SHOWN : 0));
    if (!was && (on & 1)) mnEasyHelpSetText(nullptr);
    else if (!(on & 1)) mnEasyHelpClear();
    return was;
}

// Changes the flag alone, so the text is kept and comes back when the bar is shown again.
void mnEasyHelpSetShown(int on) { gE.bflags = u8((gE.bflags & ~B_SHOWN) | (on & 1 ? B_SHOWN : 0)); }
int mnEasyHelpIsVisible() { return gE.bflags & B_SHOWN ? 1 : 0; }

// Unlike mnEasyHelpSetText(nullptr), this leaves the bar shown or hidden as it was.
void mnEasyHelpClear() {
    const u8 shown = gE.bflags & B_SHOWN;
    clearAll();
    gE.bflags = u8((gE.bflags & ~B_SHOWN) | shown);
}

f32 mnEasyHelpSetY(f32 dy) {
    gE.y = 100.0f + dy;
    gE.tflags |= T_Y_CHANGED;
    gE.lflags |= L_POS_CHANGED;
    return gE.y;
}

// While a text change is pending, textStep sets fadeOut again, so the call has an effect only
// after the rebuild.
void mnEasyHelpFadeIn() { gE.fadeOut = 0; }
void mnEasyHelpFadeOut() { gE.fadeOut = 1; }
void mnEasyHelpResetColorMode() {
    gE.lflags = u8((gE.lflags & ~L_MODE2) | L_MODE_CHANGED);
}

TextObj* mnEasyHelpText(int slot) { return slot == 0 || slot == 1 ? gE.text[slot] : nullptr; }
f32 mnEasyHelpTextX(int slot) { return slot == 0 || slot == 1 ? gE.x[slot] : 0.0f; }
int mnEasyHelpTextAlpha() { return gE.textAlpha; }
int mnEasyHelpBarAlpha() { return gE.barAlpha; }
f32 mnEasyHelpSpeed() { return gE.speed; }
LayoutInst* mnEasyHelpInst(int which) { return which >= 0 && which < 3 ? gE.inst[which] : nullptr; }
void mnEasyHelpForget() { gE = MnEasyHelpWork{}; }
