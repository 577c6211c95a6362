/*
 * Runs the modal message dialogs of the ad hoc screens, a countdown timer, and the entry menu with
 * the notices before it. These are polled: the caller repeats the same call, which opens the
 * window the first time, then reads the pad and returns a result once the player answers. One
 * dialog exists at a time, held in gDlg, and its kind selects the choices and the buttons that
 * close it. The entry menu steps through its notices using that shared dialog, then opens a window
 * of its own in gEntry.
 */
#include "net/adhoc_dialog.h"

#include "console/kernel.h"
#include "console/log.h"
#include "gfx2d/message_files.h"
#include "menu/message_window.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/online_dialog.h"
#include "overlays/netlib/netlib_setup_view.h"
#include "runtime/pad.h"
#include "runtime/sys_utils.h"
#include "sound/sound_front.h"

#include <cstring>

namespace {

// The choice count, the message ids of the choices, and the index the cursor starts on.
struct KindRow {
    u8 choices;
    u32 choice[3];
    u8 defaultChoice;
};
// Kinds 1-4 and 8-12 ask; 0, 5, 6, 7 and 11 have no choices.
constexpr KindRow kKinds[13] = {
    {0, {}, 0},
    {2, {0x006C0006, 0x006C0007}, 0},
    {2, {0x006C0006, 0x006C0007}, 1},
    {2, {0x006C000E, 0x006C000F}, 0},
    {3, {0x006C0006, 0x006C0007, 0x006C0028}, 0},
    {0, {}, 0},
    {0, {}, 0},
    {0, {}, 0},
    {2, {0x012C0205, 0x006C0028}, 1},
    {2, {0x012C0203, 0x006C0028}, 1},
    {2, {0x006C0041, 0x006C0028}, 1},
    {0, {}, 0},
    {2, {0x006C001E, 0x006C0028}, 1},
};

struct Dialog {
    int open = 0;
    int kind = -1;
    u32 message = 0;
    u32 choice = 0;
    MnMsgWinWork* window = nullptr;
    MnMsgWinData data{};
    // The window data points into this buffer, so it lives as long as gDlg and not on the stack.
    char line[160] = {};
};
Dialog gDlg;

struct Timer {
    s32 ms = 0;
    u32 start = 0;
    int state = 0;   // 0 not running, 1 running, -1 expired and held
};
Timer gTimer;

u32 pressed() { return padGetPressed(0); }

// Kinds 10 and 11 have fixed titles and show the text in brackets on the first line. For other
// kinds a nonzero message wins over the text.
void fill(u32 message, int kind, const char* text) {
    gDlg.data = {};
    if (kind == 10 || kind == 11) {
        gDlg.data.title = {2, nullptr, kind == 10 ? 0x00C8011Au : 0x00C8011Bu};
        std::snprintf(gDlg.line, sizeof gDlg.line, "[%s]", text ? text : "");
        gDlg.data.lines[0] = {1, gDlg.line, 0};
    } else if (message) {
        gDlg.data.title = {2, nullptr, message};
    } else if (text) {
        // The caller's pointer is stored, not the characters, and mod_adhoc_dialog_refresh hands
        // it over again, so the string has to outlive the dialog.
        gDlg.data.title = {1, text, 0};
    }
    const KindRow& row = kKinds[kind];
    for (int i = 0; i < row.choices; ++i) gDlg.data.choices[i] = {2, nullptr, row.choice[i]};
}

void destroy() {
    if (gDlg.window) mnMsgWinDelete(gDlg.window);
    gDlg.window = nullptr;
    gDlg.open = 0;
    gDlg.kind = -1;
    gDlg.message = 0;
}

// The dialog is gone before the result is returned, so the next mod_adhoc_dialog call opens a new
// one.
int closeWith(int result, u32 cue) {
    destroy();
    SD_call(cue);
    return result;
}

}  // namespace

u32 adhocMsTime() { return am_ms_time(); }

// The first call opens the dialog and returns 0. While it is open, later calls ignore their
// arguments and serve the open one, returning 0 until it closes. To change the message, close the
// dialog first.
int mod_adhoc_dialog(u32 message, int kind, const char* text) {
    if (!gDlg.open) {
        // kKinds has 13 rows; anything outside becomes kind 0, which has no choices.
        if (kind < 0 || kind > 12) kind = 0;
        fill(message, kind, text);
        gDlg.open = 1;
        gDlg.kind = kind;
        gDlg.message = message;
        gDlg.choice = kKinds[kind].defaultChoice;
        gDlg.window = mnMsgWinCreateByZ(38, -65535.0f);
        if (gDlg.window) {
            mnMsgWinSetData(gDlg.window, &gDlg.data);
            mnMsgWinOpenStd(gDlg.window);
            mnMsgWinSetLayer(gDlg.window, 1);
            if (kKinds[kind].choices) mnMsgWinSetCursor(gDlg.window, int(gDlg.choice));
        }
        logf("adhoc: dialog 0x%08X kind %d", message, kind);
        return 0;
    }
    const u32 p = pressed();
    const KindRow& row = kKinds[gDlg.kind];
    switch (gDlg.kind) {
    case 0: case 11:
        // Both buttons return 1 here; just the sound differs.
        if (p & (PAD_CROSS | PAD_TRIANGLE)) return closeWith(1, p & PAD_CROSS ? kSoundMenuDecide : kSoundMenuCancel);
        break;
    case 5:
        if (p & PAD_TRIANGLE) return closeWith(3, kSoundMenuCancel);
        if (p & PAD_CROSS) return closeWith(1, kSoundMenuDecide);
        break;
    // No button closes these kinds; the caller ends them with mod_adhoc_dialog_close.
    case 6: case 7:
        break;
    default:
        if (p & (PAD_UP | PAD_DOWN)) {
            // Adding 2 modulo 3 is one step up: from 0 it wraps to 2. With two choices, up and
            // down both swap them.
            if (row.choices == 3) gDlg.choice = (gDlg.choice + (p & PAD_DOWN ? 1 : 2)) % 3;
            else gDlg.choice ^= 1;
            if (gDlg.window) mnMsgWinSetCursor(gDlg.window, int(gDlg.choice));
            SD_call(kSoundMenuCursor);
        } else if (p & PAD_CROSS) {
            // Choices count from 1 in the result. The third of three gives 3, the same as backing
            // out with triangle.
            return closeWith(int(gDlg.choice) + 1, kSoundMenuDecide);
        } else if (p & PAD_TRIANGLE) {
            return closeWith(3, kSoundMenuCancel);
        }
        break;
    }
    if (gDlg.window) mnMsgWinUpdate(gDlg.window);
    return 0;
}

void mod_adhoc_dialog_close() {
    if (gDlg.open) destroy();
}

void mod_adhoc_dialog_update() {
    if (gDlg.window) mnMsgWinUpdate(gDlg.window);
}

// Gives the window the current gDlg.data again; needed after the data is edited in place.
int mod_adhoc_dialog_refresh(int flag) {
    if (!gDlg.open || !flag) return 0;
    if (gDlg.window) {
        mnMsgWinSetData(gDlg.window, &gDlg.data);
        gDlg.window->redraw = 1;
        gDlg.window->state = 1;
    }
    return 1;
}

void mod_adhoc_dialog_retext(const char* text) {
    if (!gDlg.open || !text || gDlg.data.lines[0].kind != 1) return;
    std::snprintf(gDlg.line, sizeof gDlg.line, "%s", text);
    if (!gDlg.window) return;
    mnMsgWinSetLine(gDlg.window, gDlg.window->front, 0, gDlg.line);
    gDlg.window->state = 4;
}

// Can be called again for each new number: the same message keeps its window and gets a new title,
// while a different one is closed and reopened as kind 6, which takes no buttons.
void mod_adhoc_dialog_seconds(u32 message, int seconds, const char* fallback) {
    if (gDlg.open && gDlg.message != message) destroy();
    if (!gDlg.open) mod_adhoc_dialog(message, 6, nullptr);
    // Room for the longest int, "-2147483648", and its terminator.
    char n[12];
    std::snprintf(n, sizeof n, "%d", seconds);
    const char* format = msgGetText(message);
    onlFillText(format ? format : fallback, n, gDlg.line, sizeof gDlg.line);
    gDlg.data.title = {1, gDlg.line, 0};
    mod_adhoc_dialog_refresh(1);
}

const char* mod_adhoc_dialog_line() { return gDlg.open && gDlg.data.title.kind == 1 ? gDlg.line : nullptr; }

int mod_adhoc_dialog_is_open() { return gDlg.open; }
u32 mod_adhoc_dialog_message() { return gDlg.open ? gDlg.message : 0; }
int mod_adhoc_dialog_kind() { return gDlg.open ? gDlg.kind : -1; }

// Polled with the duration: returns 1 once it has passed, and 0 while running or held. Zero or
// less stops the countdown, lifts a hold and returns 1 at once.
int mod_adhoc_timer(s32 ms) {
    gTimer.ms = ms;
    if (ms <= 0) {
        gTimer.state = 0;
        nloCountdownStop();
        nloCountdownShow(0);
        return 1;
    }
    if (gTimer.state == -1) return 0;
    const u32 now = adhocMsTime();
    if (gTimer.state == 0) {
        gTimer.state = 1;
        gTimer.start = now;
        // The display gets whole seconds, but expiry uses the milliseconds: 2500 starts the
        // countdown at 2 and ends after 2500 ms.
        nloCountdownStart(ms / 1000);
        nloViewMode(1);
        nloViewEnable(1);
        nloCountdownShow(1);
        nloCountdownSetDepth(-65536.0f);
        return 0;
    }
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFF00 to 0x100 is 512 ms.
    // Expiry sets the state back to 0, so another call with a positive time starts afresh.
    if (now - gTimer.start >= u32(ms)) {
        nloCountdownStop();
        gTimer.state = 0;
        return 1;
    }
    return 0;
}

s32 mod_adhoc_timer_value() { return gTimer.ms; }
// While held, mod_adhoc_timer returns 0 for any positive time, until a reset or a call with zero
// or less.
void mod_adhoc_timer_hold() { gTimer.state = -1; }
int mod_adhoc_timer_held() { return gTimer.state == -1; }
void mod_adhoc_timer_reset_start() { gTimer.state = 0; }

namespace {
struct Entry {
    int sub = 0;
    MnMsgWinWork* window = nullptr;
    MnMsgWinData data{};
};
Entry gEntry;
// The choice and the notice flag sit outside Entry so that entryEnd keeps them: the cursor returns
// to the last choice and the notice is not repeated.
u32 gEntryChoice = 1;
int gPowerNoticeShown = 0;

void entryEnd() {
    if (gEntry.window) mnMsgWinDelete(gEntry.window);
    gEntry = {};
}
}  // namespace

// Returns -2 while running, -1 when cancelled, 1 for the first choice and 0 for the second. Each
// step returns before the next one reads the pad, so the press that closes a notice cannot also
// answer the menu in the same call.
int mod_adhoc_entry_dialog() {
    const u32 p = pressed();
    switch (gEntry.sub) {
    case 0:
        gEntry.sub = 1;
        [[fallthrough]];
    case 1:
        // Either closing button moves on, since any nonzero result ends the wait.
        if (mod_adhoc_legends_kind() == 1 && mod_adhoc_dialog(0x00C80100, 0, nullptr) == 0) return -2;
        gEntry.sub = 2;
        return -2;
    case 2:
        if (sysPowerQuery() == 0 && !gPowerNoticeShown) {
            mod_adhoc_dialog(0x03270097, 0, nullptr);
            gEntry.sub = 3;
        } else {
            gEntry.sub = 4;
        }
        return -2;
    case 3:
        mod_adhoc_dialog_update();
        // Cross is read here directly, so triangle does not dismiss this notice.
        if (p & PAD_CROSS) {
            gPowerNoticeShown = 1;
            mod_adhoc_dialog_close();
            gEntry.sub = 4;
        }
        return -2;
    case 4: {
        const bool mode17 = adhocGameMode() == 17;
        const bool legends = mod_adhoc_legends_kind() != 0;
        gEntry.data = {};
        gEntry.data.title = {2, nullptr, mode17 ? 0x00C80113u : 0x00C800EDu};
        const u32 a = mode17 ? 0x012C01FB : legends ? 0x012C01E6 : 0x012C01E8;
        gEntry.data.choices[0] = {2, nullptr, a};
        // The second choice's message id follows the first: 0x012C01E6 pairs with 0x012C01E7.
        gEntry.data.choices[1] = {2, nullptr, a + 1};
        gEntry.window = mnMsgWinCreateByZ(38, -65535.0f);
        if (gEntry.window) {
            mnMsgWinSetData(gEntry.window, &gEntry.data);
            mnMsgWinOpenStd(gEntry.window);
            mnMsgWinSetLayer(gEntry.window, 1);
            mnMsgWinSetCursor(gEntry.window, int(gEntryChoice));
        }
        gEntry.sub = 5;
        return -2;
    }
    default:
        if (p & PAD_TRIANGLE) {
            entryEnd();
            SD_call(kSoundMenuCancel);
            return -1;
        }
        if (p & PAD_CROSS) {
            entryEnd();
            SD_call(kSoundMenuDecide);
            return gEntryChoice == 0 ? 1 : 0;
        }
        if (p & (PAD_UP | PAD_DOWN)) {
            gEntryChoice ^= 1;
            if (gEntry.window) mnMsgWinSetCursor(gEntry.window, int(gEntryChoice));
            SD_call(kSoundMenuCursor);
        }
        if (gEntry.window) mnMsgWinUpdate(gEntry.window);
        return -2;
    }
}

// entryEnd alone would leave the remembered choice and the notice flag in place.
void mod_adhoc_entry_reset_for_test() {
    entryEnd();
    gEntryChoice = 1;
    gPowerNoticeShown = 0;
}
