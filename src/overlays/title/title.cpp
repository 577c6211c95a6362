#include "overlays/title/title.h"

#include "overlays/common/standin.h"

#include "console/log.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/text_object.h"
#include "gfx2d/texture_handle.h"
#include "runtime/flow_state.h"
#include "runtime/overlay.h"
#include "runtime/pad.h"

namespace {

struct TtoState {
    u32 steps;
    u8 chosen;   // the title offers its choice
    u8 left;
    u8 pad[2];
};

// The screen's two lines are objects of the resident text layer: they outlive
// a reload of the title's area, so the next showing frees what an earlier
// one left behind. The hub steps and leaves the title within one frame, before
// the frame's 2D pass, so the lines stay up after a leave, for as long as the
// hub runs with the title in its area, and a keeper node takes them down once
// the hub has moved on.
struct TitleTexts {
    TextObj* name = nullptr;
    TextObj* start = nullptr;
    FrameNode* keeper = nullptr;
    u32 frames = 0;       // frames shown, for the blink
    u32 generation = 0;   // of the 2D layer they were made in
};
TitleTexts gTexts;

// The title's texts: the program's name and the start line, in the menu font.
constexpr u32 kMsgName = 0x02A00000, kMsgPressStart = 0x02A00001;
constexpr int kTitleFont = 23;

TextObj* titleLine(u32 msg, f32 y, u8 edgeMode) {
    const char* text = msgGetText(msg);
    if (!text) return nullptr;
    static constexpr u8 kEdge[8] = {255, 255, 255, 255, 20, 40, 90, 255};
    const f32 pos[3] = {-240.0f, y, 1.0f};
    TextObj* t = txtNewEdgedAuto(kTitleFont, pos, text, edgeMode, kEdge);
    if (!t) return nullptr;
    txtSetBox(t, 480.0f, 0.0f);
    txtSetHAlign(t, 1);
    return t;
}

void ttoHideTexts() {
    txtFree(gTexts.name);
    txtFree(gTexts.start);
    rqFreeFrameNode(gTexts.keeper);
    gTexts = {};
}

bool titleOnShow() {
    return flowGetMode(0) == FLOW_START_HUB && ovlGetAreaOverlay(kTtoArea) == kTtoOverlay && ovlIsAreaReady(kTtoArea);
}

// Runs ahead of the lines' own nodes, so a take-down leaves nothing queued.
void ttoKeepTexts(void*) {
    if (!titleOnShow()) {
        ttoHideTexts();
        return;
    }
    ++gTexts.frames;
    txtSetAlpha(gTexts.start, (gTexts.frames / 16) & 1 ? 96 : 255);   // the start line blinks
}

// Shows the title's lines once the menu font and the title messages are there.
void ttoShowTexts(TtoState* s) {
    if (gTexts.generation != rqGeneration()) gTexts = {};   // made before the last start-up: gone with their heaps
    if (s->steps > 1 && gTexts.name) return;
    if (!fontIsLoaded(kTitleFont) || !msgGetText(kMsgName)) return;
    ttoHideTexts();
    gTexts.generation = rqGeneration();
    gTexts.keeper = rqAddFrameNode(&gTexts, ttoKeepTexts);
    gTexts.name = titleLine(kMsgName, -40.0f, 2);
    gTexts.start = titleLine(kMsgPressStart, 40.0f, 1);
    if (gTexts.name) logf("title: shows \"%s\"", txtGetString(gTexts.name));
}

// The backdrop is a layout whose texture comes from the title texture file;
// its slots bind only to textures already there, so the layout waits for it.
constexpr u32 kTitleTexFile = 0x10F11, kTitleTexId = 21010, kTitleLayout = 0x10F30;
LayoutInst* gBackdrop = nullptr;
u8 gAsked = 0;   // bit 0 texture file, bit 1 layout: each is requested once

void ttoShowBackdrop() {
    if (gBackdrop) return;
    if (!txhFileFind(kTitleTexFile) && !(gAsked & 1)) {
        txhFileLoadCur(kTitleTexFile);
        gAsked |= 1;
    }
    if (!txhFind(kTitleTexId)) return;
    LayoutRes* l = lytFind(kTitleLayout);
    if (!l) {
        if (!(gAsked & 2)) lytLoadCur(kTitleLayout);
        gAsked |= 2;
        return;
    }
    gBackdrop = lytNewInst(l);
    lytSetVisible(gBackdrop, 1);
    lytSetPlayState(gBackdrop, 2);
    logf("title: backdrop plays layout %05x", kTitleLayout);
}

void ttoHideBackdrop() {
    lytFreeInst(gBackdrop);
    gBackdrop = nullptr;
    lytUnload(kTitleLayout);
    gAsked &= u8(~2);
}

const StandInFn* fns();

TtoState* live(const char* entry) { return stiState<TtoState>(kTtoArea, fns(), entry); }

bool goOnPressed() { return (padGetPressed(0) & (PAD_START | PAD_CROSS)) != 0; }

}  // namespace

void ttoStep() {
    TtoState* s = live("ttoStep");
    if (!s) return;
    // A pass of the title screen after a leave asks afresh; the steps count on
    // over the passes, so an unattended title makes its choice once.
    if (s->left) {
        s->chosen = 0;
        s->left = 0;
    }
    s->steps++;
    ttoShowBackdrop();
    ttoShowTexts(s);
    if (s->steps == kTtoChoiceSteps || goOnPressed()) s->chosen = 1;
}

int ttoChoice(int value) {
    (void)value;  // every item kind leads on to the menus
    TtoState* s = live("ttoChoice");
    return s && s->chosen ? 1 : 0;
}

void ttoLeave() {
    if (TtoState* s = live("ttoLeave")) {
        s->left = 1;
        // The backdrop plays on between the passes of a title still waiting for its choice.
        if (s->chosen) ttoHideBackdrop();
    }
}

namespace {

const StandInFn kTtoFns[] = {STI_FN(ttoStep), STI_FN(ttoChoice), STI_FN(ttoLeave)};
const StandInFn* fns() { return kTtoFns; }

}  // namespace

extern const StandIn kTtoStandIn{"title", kTtoOverlay, kTtoArea, kTtoFns, 3, nullptr, 0, sizeof(TtoState), 0, nullptr};
