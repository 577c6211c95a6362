/*
 * Runs a match's pause page as a small state machine. tfoPauseStep opens the page when the pause
 * state turns 1, then gives each step to one owner: the camera screen, the teams pages or its own
 * three rows, in that order. The overlay's TfoState keeps the open flag, cursor and step count,
 * while gPage holds the widgets and can be dropped without losing the cursor. Resuming goes
 * through resume, which undoes the opening and lets play go on.
 */
#include "overlays/training_free/training_free.h"

#include "console/log.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/text_object.h"
#include "gfx2d/widget.h"
#include "overlays/common/standin.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"
#include "screens/misc/camera_settings.h"
#include "screens/misc/pause_menu.h"
#include "screens/misc/pause_panels.h"
#include "sound/sound_front.h"

namespace {

constexpr int kRows = 3;
constexpr u32 kMsgTitle = 0xE0043, kMsgRows[kRows] = {0xE0044, 0xE0045, 0xE0046};
const char* const kFallback[kRows] = {"Resume", "Camera settings", "Teams"};

struct TfoState {
    u8 open;
    s8 cursor;
    // Steps since the page last got the pad back; 0 makes the next step show the page again.
    u8 frames;
    PauseSavedView saved;
};

// Declared ahead of its table because live needs it, while the table lists functions defined
// further down.
const StandInFn* fns();
TfoState* live(const char* entry) { return stiState<TfoState>(kTfoArea, fns(), entry); }

struct Page {
    Widget* root[2] = {};
    Widget* title = nullptr;
    Widget* rows[kRows] = {};
    // The render queue's generation the widgets were made in; freePage frees them only while it
    // still matches, and otherwise just drops the pointers.
    u32 generation = 0;
};
Page gPage;

const char* rowText(int row) {
    // A missing message falls back to the built-in English; a row outside 0-2 gives an empty
    // string, not null.
    const char* t = row >= 0 && row < kRows ? msgGetText(kMsgRows[row]) : nullptr;
    return t ? t : row >= 0 && row < kRows ? kFallback[row] : "";
}

void freePage() {
    if (gPage.generation == rqGeneration()) PauseRootFree(gPage.root);
    gPage = {};
}

void drawPage(const TfoState* st) {
    // the pause's own colours: the lit row, the others
    const u8(*c)[4] = pauseState()->colours;
    for (int r = 0; r < kRows; ++r)
        if (gPage.rows[r]) wgtTextSetColor(gPage.rows[r], r == st->cursor ? c[4] : c[1]);
}

// A line across the screen, its y from the screen's centre.
Widget* line(const char* text, f32 y) {
    f32 rect[4];
    pauseLineRect(y, rect);
    return PauseTextNewStr(gPage.root[1], 0.0f, rect, kPauseLayer, text);
}

void showPage(TfoState* st) {
    freePage();
    gPage.generation = rqGeneration();
    if (LayoutInst* l = pauseState()->layout) {
        lytSetVisible(l, 1);
        lytSetPlayState(l, 2);
    }
    // Without a root the rows stay null; drawPage skips them and the menu still takes input.
    if (!PauseRootNew(gPage.root)) return;
    const char* title = msgGetText(kMsgTitle);
    gPage.title = line(title ? title : "Pause", -70.0f);
    for (int r = 0; r < kRows; ++r) gPage.rows[r] = line(rowText(r), -30.0f + 26.0f * f32(r));
    drawPage(st);
}

void hidePage() {
    freePage();
    if (LayoutInst* l = pauseState()->layout) lytSetVisible(l, 0);
}

void setPageVisible(int on) {
    if (gPage.generation == rqGeneration()) wgtSetVisible(gPage.root[0], on);
}

// Clears both open and pauseState: with open at 0 and pauseState still 1, the next step would open
// the page again.
void resume(TfoState* st) {
    hidePage();
    PauseScreenSwitch(0, &st->saved);
    st->open = 0;
    PausePadUnlock();
    gwbGet()->run.pauseState = 0;
    logf("pause: resumed");
}

void tfoInit() {}

}  // namespace

int tfoPauseStep(void*) {
    TfoState* st = live("tfoPauseStep");
    if (!st) return 0;
    if (!st->open) {
        if (gwbGet()->run.pauseState != 1) return 0;   // frozen for a result, not paused
        PauseScreenSwitch(1, &st->saved);
        st->open = 1;
        st->cursor = 0;
        st->frames = 0;
        showPage(st);
        logf("pause: page \"%s\"", rowText(0));
        return 0;
    }
    if (camsWork()) {   // the camera screen has the pad
        setPageVisible(0);
        // Zeroed on each step here, so the page comes back, with its input wait, once the camera
        // screen ends.
        st->frames = 0;
        return 0;
    }
    if (pausePanelsOpenNow()) {   // the teams pages have it
        const u32 pressed = padGetPressed(gwbGet()->run.pausePad & 7);
        if (!pausePanelsStep(pressed & PAD_CROSS ? 1 : 0, pressed & (PAD_CIRCLE | PAD_START) ? 1 : 0)) return 0;
        pausePanelsClose();
        logf("pause: teams pages closed");
        st->frames = 0;
        return 0;
    }
    if (st->frames == 0) setPageVisible(1);
    // Stops at 255, because wrapping the byte to 0 would start the wait over.
    if (st->frames < 255) ++st->frames;
    if (st->frames < 2) return 0;   // the press that opened a page is not taken twice
    const int pad = gwbGet()->run.pausePad & 7;
    const u32 pressed = padGetPressed(pad);
    if (pressed & (PAD_UP | PAD_DOWN)) {
        // Up adds 2 rather than subtracting 1, so row 0 goes to (0 + 2) % 3 = 2 and the remainder
        // is never negative; with both pressed, up wins.
        st->cursor = s8((st->cursor + (pressed & PAD_UP ? kRows - 1 : 1)) % kRows);
        SD_call(kSoundMenuCursor);
        drawPage(st);
    } else if (pressed & PAD_CROSS) {
        SD_call(kSoundMenuDecide);
        if (st->cursor == 0) {
            resume(st);
        } else if (st->cursor == 1) {
            setPageVisible(0);   // the camera screen shows alone from its first frame
            camsOpen(pad);
        } else {
            setPageVisible(0);
            pausePanelsOpen();
        }
    }
    return 0;
}

const char* tfoRowText(int row) { return rowText(row); }

s32 tfoCursor() {
    TfoState* st = live("tfoCursor");
    return st && st->open ? st->cursor : -1;
}

namespace {

const StandInFn kTfoFns[] = {STI_FN(tfoInit), STI_FN(tfoPauseStep), STI_FN(tfoCursor)};
const u8 kTfoInits[] = {0};
const StandInFn* fns() { return kTfoFns; }

}  // namespace

extern const StandIn kTfoStandIn{"training_free", kTfoOverlay, kTfoArea, kTfoFns, std::size(kTfoFns), kTfoInits, 1,
                                 sizeof(TfoState), 0, nullptr};
