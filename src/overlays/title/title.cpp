#include "overlays/title/title.h"

#include "overlays/common/standin.h"

#include "console/log.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "console/io.h"
#include "sound/misc/title_steps.h"
#include "sound/sound_front.h"
#include "sound/movie.h"
#include "gfx2d/layout.h"
#include "gfx3d/busy_indicator.h"
#include "gfx3d/fade.h"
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
    u8 pressed;  // the user went on during the movie's screen
    u8 logoPhase;  // 0 fading in, 1 fading out, 2 done
    u8 holding;    // the attract switch's hold: the title's tune plays
    u32 holdFrames;
    u32 screenFrames;  // frames the movie's screen has run, the movie's own among them
    u32 screenLength;
    u32 logoFrames;    // frames the boot's logo took, taken off the next screen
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

TextObj* titleLine(u32 msg, f32 y, u8 edgeMode, f32 scale) {
    const char* text = msgGetText(msg);
    if (!text) return nullptr;
    static constexpr u8 kEdge[8] = {255, 255, 255, 255, 20, 40, 90, 255};
    const f32 pos[3] = {-240.0f, y, 1.0f};
    TextObj* t = txtNewEdgedAuto(kTitleFont, pos, text, edgeMode, kEdge);
    if (!t) return nullptr;
    const f32 size[2] = {scale, scale};
    txtSetScale(t, size);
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
    // the name in large type over the stands, the start line under it
    gTexts.name = titleLine(kMsgName, -70.0f, 2, 2.0f);
    gTexts.start = titleLine(kMsgPressStart, 40.0f, 1, 1.25f);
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
    // the backdrop's picture is large: it goes with it, and comes again with the next showing
    if (txhFileFind(kTitleTexFile)) txhFileUnload(kTitleTexFile);
    gAsked = 0;
}

const StandInFn* fns();

TtoState* live(const char* entry) { return stiState<TtoState>(kTtoArea, fns(), entry); }

bool goOnPressed() { return (padGetPressed(0) & (PAD_START | PAD_CROSS)) != 0; }

// The hold of the attract switch: the title's tune plays on the music
// channel, which the start hub waits on, while a frame node counts the frames
// and watches for START or CROSS; the press stops the tune and makes the
// title's choice. A tune cut short (or one that cannot start) is asked for
// again until the hold has lasted its time.
constexpr u32 kTitleTune = 72;
constexpr int kTuneChannel = 1;
constexpr u32 kHoldFrames = 900;   // the tune's 15 s
FrameNode* gHoldNode = nullptr;

void ttoEndHold() {
    rqFreeFrameNode(gHoldNode);
    gHoldNode = nullptr;
}

void ttoWatchHold(void*) {
    if (!titleOnShow()) {
        SD_stopStream(kTuneChannel, 0);
        ttoEndHold();
        return;
    }
    TtoState* s = live("ttoWatchHold");
    if (!s || !s->holding) return;
    ++s->holdFrames;
    if (s->chosen) return;
    ttoShowBackdrop();   // its files may arrive after the hold began
    if (!goOnPressed()) return;
    s->chosen = 1;
    SD_stopStream(kTuneChannel, 0);
    logf("title: go on pressed during the hold");
}

// A showing of the title under the attract switch: while the hold lasts each
// step has the hub show the same item again, so that its next pass waits for
// the tune; the step after the hold's time (or the press) ends it.
void ttoHoldStep(TtoState* s) {
    if (s->holding && (s->chosen || s->holdFrames >= kHoldFrames)) {
        s->holding = 0;
        SD_stopStream(kTuneChannel, 0);
        ttoEndHold();
        return;
    }
    if (s->chosen) return;
    if (!s->holding) {
        s->holding = 1;
        s->holdFrames = 0;
        ttoEndHold();
        gHoldNode = rqAddFrameNode(&gHoldNode, ttoWatchHold);
        logf("title: holds with its tune");
    }
    if (!SD_isBgmBusy(kTuneChannel)) SD_playStream(kTitleTune, kTuneChannel, 1, 0);
    flowHub().passCount--;
}

// The intro runs on a fixed schedule, so that the menu opens on the same frame
// whatever the movie: each showing of the movie's screen lasts kScreenFrames
// frames, the movie's own among them (a longer movie is cut kCutAhead frames
// before the end, which leaves room for its teardown, up to seven frames when
// a sound unit has just begun), and the boot's logo
// takes its frames off the first showing after it.
constexpr u32 kScreenFrames = 29;
constexpr u32 kCutAhead = 8;
constexpr u32 kShortestScreen = kCutAhead + 1;
// The logo's time counts from ttoStart.
constexpr u32 kLogoLoadFrames = 0;
constexpr const char* kLogoMovie = "disc0:/PSP_GAME/USRDIR/MOVIE/LOGO.MOV";
// The movie's buffers (about 1.5 MB) go on a heap laid over the match's large
// area, which lies unused while the intro runs.
constexpr HeapId kMovieHeap = 23;

TtoState* gScreen = nullptr;   // the state of the screen a movie plays on

// The frame hook of the program while the movie plays: the movie stops at the
// screen's end.
int (*gProgramFrame)() = nullptr;
int screenFrame() {
    const int stop = gProgramFrame ? gProgramFrame() : 0;
    if (!gScreen) return stop;
    return ++gScreen->screenFrames + kCutAhead >= gScreen->screenLength || stop ? 1 : 0;
}

}  // namespace

void ttoSetProgramFrame(int (*frame)()) { gProgramFrame = frame; }

void ttoResetForTest() {
    gTexts = {};   // went with the heaps of the run before
    gBackdrop = nullptr;
    gAsked = 0;
    gScreen = nullptr;
    gHoldNode = nullptr;
}

void ttoPrepare() {
    TtoState* s = live("ttoPrepare");
    if (!s) return;
    // The boot's loading is over once the title's movie comes: its busy symbol goes.
    gfxBusyIndicatorOff();
    s->pressed = 0;
    s->screenFrames = 0;
    const u32 owed = s->logoFrames;
    s->screenLength = kScreenFrames - (owed + kShortestScreen < kScreenFrames ? owed : kScreenFrames - kShortestScreen);
    s->logoFrames = 0;
    gScreen = s;
    movSetFrameHook(screenFrame);
    const bool made = !memHeapExists(kMovieHeap);
    if (made) marCreateHeapOpen(kMovieHeap);
    s->pressed = u8(movPlay(kLogoMovie, kMovieHeap, 1.0f));
    if (made) marDestroyHeap(kMovieHeap);
    movSetFrameHook(gProgramFrame);
    gScreen = nullptr;
    logf("title: logo movie %s, %u frames%s", kLogoMovie, movFramesPlayed(), s->pressed ? ", skipped" : "");
}

int ttoReady() {
    TtoState* s = live("ttoReady");
    if (!s) return 1;
    ++s->screenFrames;
    if (goOnPressed()) s->pressed = 1;
    if (!s->pressed && s->screenFrames < s->screenLength) return 0;
    fadeResetRequest();   // the sequence faded the picture out for the movie: it comes back clear
    return 1;
}

int ttoAnswer() {
    TtoState* s = live("ttoAnswer");
    return s && (s->pressed || s->chosen) ? 1 : 0;
}

void ttoStart() {
    TtoState* s = live("ttoStart");
    if (!s) return;
    // Without its texture there is no logo to fade: the sequence ends at once.
    if (txhFind(kLogoTextureId)) logoCreate(0);
    s->logoPhase = 0;
    s->logoFrames = kLogoLoadFrames;
    logf("title: logo %s", logoExists() ? "shown" : "missing");
}

int ttoIsDone() {
    TtoState* s = live("ttoIsDone");
    if (!s) return 1;
    if (!logoExists()) return 1;
    ++s->logoFrames;
    if (s->logoPhase == 0 && logoFadeIn()) s->logoPhase = 1;
    else if (s->logoPhase == 1 && logoFadeOut()) s->logoPhase = 2;
    return s->logoPhase == 2 ? 1 : 0;
}

void ttoEnd() {
    if (live("ttoEnd")) logoDestroy();
}

void ttoStep() {
    TtoState* s = live("ttoStep");
    if (!s) return;
    // A pass of the title screen after a leave asks afresh; the steps count on
    // over the passes, so an unattended title makes its choice once.
    if (s->left) {
        if (!s->holding) s->chosen = 0;   // a press during the hold is its choice
        s->left = 0;
    }
    s->steps++;
    ttoShowBackdrop();
    ttoShowTexts(s);
    if (flowAttractOn()) {
        if (goOnPressed()) s->chosen = 1;
        ttoHoldStep(s);
        return;
    }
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
        // The backdrop plays on between the passes of a title still waiting for
        // its choice, the hold's among them (the hub waits on the tune without
        // stepping the title, so a backdrop taken down here stays away); after
        // a hold the hub goes on to the movie or a demonstration, which start
        // on a clear screen.
        if (s->chosen || (flowAttractOn() && !s->holding)) ttoHideBackdrop();
    }
}

namespace {

const StandInFn kTtoFns[] = {STI_FN(ttoStep),  STI_FN(ttoChoice),  STI_FN(ttoLeave),
                             STI_FN(ttoPrepare), STI_FN(ttoReady), STI_FN(ttoAnswer),
                             STI_FN(ttoStart), STI_FN(ttoIsDone), STI_FN(ttoEnd)};
const StandInFn* fns() { return kTtoFns; }

}  // namespace

extern const StandIn kTtoStandIn{"title", kTtoOverlay, kTtoArea, kTtoFns, 9, nullptr, 0, sizeof(TtoState), 0, nullptr};
