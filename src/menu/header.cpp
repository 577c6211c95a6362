/*
 * Keeps the one menu header: a bar and a title drawn from two sets of layout instances. setBasis
 * is the way in: it makes the main instances and the task, picks the style, sets the message and
 * then the visibility. The later setters work on the same shared state, and many do nothing until
 * it is active. A saved state given to mnHeaderRestore tears the header down and builds it again.
 */
#include "menu/header.h"

#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_object.h"
#include "gfx2d/texture_handle.h"
#include "menu/menu_task.h"

#include <algorithm>
#include <cstring>

namespace {

struct MnHeaderWork {
    LayoutInst* main[4];
    LayoutAttach* title;
    LayoutInst* a;
    LayoutInst* b;
    MnTask* task;
    MnHeaderState state;
    LayoutInst* c;
    s32 active;
};

constexpr int kMainAnims[4] = {1, 0, 3, 2};
MnHeaderWork gH{};

int mainTask(void*) { return 0; }

// Clears the pointer too, because null means not made yet to makeMain and mnHeaderSetStyle.
void freeInst(LayoutInst*& i) {
    if (i) lytFreeInst(i);
    i = nullptr;
}

bool isAB(int style) { return style >= 3 && style <= 8; }
// Follows the recorded style, so setBasis must store the style before it shows the bar.
LayoutInst* barInst() { return isAB(gH.state.style) ? gH.a : gH.main[0]; }
// Goes by whether A exists, not by style. It matters only when the title is first made, as
// showTitle then keeps the attachment.
LayoutInst* titleInst() { return gH.a ? gH.b : gH.main[1]; }

// Does nothing once the instances exist, so depth and layer count only for the call that makes
// them.
void makeMain(int layer, f32 depth, bool placed) {
    if (gH.main[0]) return;
    LayoutRes* res = lytFind(kMnHeaderLayout);
    if (!res) return;
    lytRebindTextures(res);
    for (int i = 0; i < 4; ++i) {
        gH.main[i] = lytNewInst(res);
        lytSetAnim(gH.main[i], kMainAnims[i]);
        if (placed) {
            lytSetDepth(gH.main[i], depth);
            lytSetLayer(gH.main[i], layer);
        }
        lytSetVisible(gH.main[i], 1);
    }
}

// Must run before setBasis sets active, the flag that stops a second task.
void startTask(const char* tag) {
    if (gH.active) return;
    gH.task = mnTaskCreate(nullptr, mainTask, nullptr, 0, 0, tag);
    mnTaskAddBegin(gH.task);
}

// Shows text as the title, making the attachment on first use.
void showTitle(const char* text, bool placed, int layer, f32 depth) {
    if (!gH.title) {
        gH.title = lytAttachText(titleInst(), 0, text);
        if (gH.title && placed) {
            auto* t = static_cast<TextObj*>(gH.title->object);
            txtSetDepth(t, depth);
            txtSetLayer(t, u8(layer));
        }
    } else {
        txtSetString(static_cast<TextObj*>(gH.title->object), text);
    }
}

// A message already shown is not set again, and a missing text leaves title and state as they
// were. After a string title msgId is -1, so a real id counts as a change.
void setMsg(s32 id, bool placed, int layer, f32 depth) {
    if (!gH.active) return;
    const char* text = msgGetText(u32(id));
    if (!text) return;
    if (!gH.title || id != gH.state.msgId) showTitle(text, placed, layer, depth);
    gH.state.msgId = id;
    gH.state.text = nullptr;
}

int setBasis(int style, s32 id, int visible, bool placed, int layer, f32 depth, const char* tag) {
    makeMain(layer, depth, placed);
    startTask(tag);
    lytSetVisible(gH.main[0], 0);
    // Needed by the next steps: the fallback to style 0 is recorded only while active, and setMsg
    // returns early without it.
    gH.active = 1;
    if (mnHeaderSetStyle(style) && style != gH.state.style) gH.state.style = style;
    setMsg(id, placed, layer, depth);
    lytSetVisible(barInst(), visible);
    // The title goes with its bar: a hidden header shows no floating title.
    if (gH.title) txtSetVisible(static_cast<TextObj*>(gH.title->object), u8(visible));
    gH.state.visible = u8(visible);
    lytSetVisible(gH.main[2], 0);
    gH.state.setupByte = 0;
    gH.state.visible2 = 1;
    return gH.state.style == 2 ? 2 : 1;
}

}  // namespace

int mnHeaderSetBasis(int style, s32 msgId, int visible) {
    return setBasis(style, msgId, visible, false, 0, 0.0f, "mnHeaderSetBasis");
}

void mnHeaderSetBasisByZ(int style, s32 msgId, int visible, int layer, f32 depth) {
    setBasis(style, msgId, visible, true, layer, depth, "mnHeaderSetBasisByZ");
}

int mnHeaderSetStyle(int style) {
    if (gH.active) {
        lytSetVisible(gH.main[3], 0);
        gH.state.inst3Shown = 0;
    }
    // An unknown style leaves the other instances alone and still returns 1, so setBasis stores
    // it; style 9, none, goes this way.
    if (style > 8 || style < 0) return 1;
    if (style <= 2) {
        lytSetVisible(gH.a, 0);
        lytSetVisible(gH.b, 0);
        lytSetVisible(gH.c, 0);
        LayoutRes* res = lytFind(kMnHeaderLayout);
        if (!res) return 0;
        lytRebindTextures(res);
        if (style == 2) {
            lytSetVisible(gH.main[3], 1);
            gH.state.inst3Shown = 1;
        }
        lytSetVisible(gH.main[0], 1);
        lytSetVisible(gH.main[1], 1);
        return 1;
    }
    // Styles 3 to 8 need this texture. Without it the header drops to style 0, and the 0 returned
    // keeps setBasis from storing the style asked for.
    if (!txhFind(kMnHeaderTexture)) {
        mnHeaderSetStyle(0);
        if (gH.active) gH.state.style = 0;
        return 0;
    }
    LayoutRes* res = lytFind(kMnHeaderLayoutAB);
    if (!res) return 0;
    // Style 5 hides instances 0 to 2, styles 6 to 8 hide 0 and 1, and styles 3 and 4 hide all
    // four.
    const int hidden = style == 5 ? 3 : style >= 6 ? 2 : 4;   // main instances 0.. hidden
    for (int i = 0; i < hidden; ++i) lytSetVisible(gH.main[i], 0);
    if (style == 3 || style == 4 || style == 8) lytSetVisible(gH.c, 0);
    // A and B are made for the first A/B style and reused until mnHeaderDelete.
    if (!gH.a) {
        lytRebindTextures(res);
        gH.a = lytNewInst(res);
        lytSetAnim(gH.a, style == 3 || style == 4 || style == 8 ? 2 : 1);
        gH.b = lytNewInst(res);
        lytSetAnim(gH.b, 0);
    }
    lytSetVisible(gH.a, 1);
    lytSetVisible(gH.b, 1);
    return 1;
}

void mnHeaderSetMsg(s32 msgId) { setMsg(msgId, false, 0, 0.0f); }
void mnHeaderSetMsgAt(s32 msgId, int layer, f32 depth) { setMsg(msgId, true, layer, depth); }

// The string is the caller's: it lasts as long as the title shows it, and as
// long as a saved state that names it may be restored.
void mnHeaderSetText(const char* text) {
    if (!gH.active || !text) return;
    showTitle(text, false, 0, 0.0f);
    gH.state.text = text;
    // Marks a string title, which mnHeaderRestore sets again from the saved pointer.
    gH.state.msgId = -1;
}

void mnHeaderSetVisible(int on) {
    if (!gH.active) return;
    lytSetVisible(barInst(), on);
    lytSetVisible(gH.main[1], on);
    if (gH.title) txtSetVisible(static_cast<TextObj*>(gH.title->object), u8(on));
    gH.state.visible = gH.state.visible2 = u8(on);
}

// Switches the bar alone and leaves the title, unlike mnHeaderSetVisible.
void mnHeaderSetMainVisible(int on) {
    if (!gH.active) return;
    lytSetVisible(barInst(), on);
    gH.state.visible = u8(on);
}

f32 mnHeaderGetDepth() { return gH.active ? lytGetDepth(barInst()) : 0.0f; }
void mnHeaderSetDepth(f32 depth) {
    if (gH.active) lytSetDepth(barInst(), depth);
}
int mnHeaderIsActive() { return gH.active; }

// A partial teardown: A, B and the active flag stay. mnHeaderDelete frees them as well.
void mnHeaderTerm() {
    if (!gH.active) return;
    // A title made before the first A/B style hangs on instance 1 and goes
    // with it; one on B stays.
    if (gH.title && gH.title->owner != gH.b) gH.title = nullptr;
    for (auto*& i : gH.main) freeInst(i);
    mnTaskKill(gH.task);
    gH.task = nullptr;
}

int mnHeaderDelete() {
    if (gH.active) {
        for (auto*& i : gH.main) freeInst(i);
        freeInst(gH.a);
        freeInst(gH.b);
        freeInst(gH.c);
        mnTaskKill(gH.task);
        gH = MnHeaderWork{};
        gH.state.style = 0;
        gH.state.msgId = 0;
    }
    return 1;
}

void mnHeaderRestore(const MnHeaderState* saved) {
    if (!saved) return;
    // Copied first, because saved may be the pointer from mnHeaderState, and mnHeaderDelete clears
    // that state.
    const MnHeaderState s = *saved;
    mnHeaderDelete();
    mnHeaderSetBasis(s.style, s.msgId, s.visible);
    if (s.msgId == -1 && s.text) mnHeaderSetText(s.text);
    mnHeaderSetVisible(s.visible2);
}

const MnHeaderState* mnHeaderState() { return &gH.state; }
LayoutInst* mnHeaderInst(int which) {
    if (which >= 0 && which < 4) return gH.main[which];
    return which == 4 ? gH.a : which == 5 ? gH.b : nullptr;
}
const char* mnHeaderTitle() { return gH.title ? txtGetString(static_cast<TextObj*>(gH.title->object)) : nullptr; }
// Drops the pointers without freeing them, so it must not be called while a header is live.
void mnHeaderForget() {
    gH = MnHeaderWork{};
    gH.state.style = 9;
}
