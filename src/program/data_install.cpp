/*
 * Drives one system message window and the data install as step machines that are polled once a
 * frame and return 0 while they work. The window in gWin is shared by the steps: they open it with
 * sysMsgShow, poll sysMsgInput for an answer and then close or forget it. Install runs from
 * instFlow through the folder question to the system dialog, while instApplySetting switches the
 * archives over and turns the setting off again on an error. Positions are kept in file-level step
 * bytes, so a step function has one run at a time and must be polled until it gives a non-zero
 * result.
 */
#include "program/data_install.h"

#include "console/ctrl.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/utility_install.h"
#include "football/user_data.h"
#include "gfx2d/message_files.h"
#include "gfx2d/message_files.h"
#include "gfx3d/dialog_frame.h"
#include "gfx3d/display_core.h"
#include "menu/menu_entries.h"
#include "menu/message_window.h"
#include "net/session_data.h"
#include "overlays/select/select.h"
#include "players/product_text.h"
#include "runtime/archive.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/language.h"
#include "runtime/ms_monitor.h"
#include "runtime/pad.h"
#include "program/startup.h"
#include "runtime/sys_utils.h"
#include "sound/bgm.h"
#include "sound/sound_cues.h"

#include <cstdio>
#include <cstring>

#define N -1
// The row number is the message kind, so a new row in the middle would shift the kinds that are
// written as plain numbers further down. The last three columns are default cursor, choice count
// and arrows. Row 3 has 1, 2, 0: two choices with the cursor starting on the second.
const SysMsgEntry SysMsgTable[kSysMsgKinds] = {
    {{0x3280003, 0x3280006, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x3280007, 0x3280008, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x3280009, 0x3280024, 0x328000b}, {0x6c0006, 0x6c0007}, 0, 2, 0},
    {{0x3280011, 0x3280012, N}, {0x6c0006, 0x6c0007}, 1, 2, 0},
    {{0x3280014, 0x3280015, N}, {0x6c0006, 0x6c0007}, 1, 2, 0},
    {{0x3280013, 0x328000d, N}, {0x6c0006, 0x6c0007}, 0, -1, 1},
    {{0x3280017, 0x3280018, 0x3280019}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x328001a, 0x6c001a, N}, {0x6c0006, 0x6c0007}, 0, 2, 0},
    {{0x328001b, 0x328001c, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x328000c, N, N}, {0x6c0006, 0x6c0007}, 0, -1, 0},
    {{0x328001e, N, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x328001f, N, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x3280029, N, N}, {0x6c0006, 0x6c0007}, 0, -1, 0},
    {{0x328000f, 0x3280021, 0x3280018}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x328002a, 0x3280021, 0x3280018}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x328001e, 0x3280021, 0x3280018}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x328001f, 0x3280021, 0x3280018}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x3280010, 0x3280021, 0x3280018}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x3280025, N, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x3280016, N, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x328000f, N, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x328001e, N, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x328000e, 0x3280006, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x3280026, N, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x328001f, 0x3280021, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
    {{0x3280010, N, N}, {0x6c0006, 0x6c0007}, 0, 0, 0},
};
#undef N

namespace {

constexpr int kMsgFont = 38;
constexpr u32 kSoundDecide = 0x8c028000;
constexpr u32 kSoundCursor = 0x8c008002;
constexpr u32 kSoundWarning = 0x8c008005;
constexpr u32 kMsgProgressLabel = 0x328001d;
constexpr u32 kMsgInstallDescription = 0x3280027;
constexpr int kTitleForm = 9;
constexpr int kLangMsgSlot = 12;

// The kind indexes SysMsgTable, with kSysMsgNone (26) standing for no message. The cursor counts
// choices from 0.
struct Window {
    MnMsgWinWork* win;
    s16 kind;
    s16 cursor;
};

struct InstallWork {
    u32 argument;  // kept, never read
    u32 spare;
    SceUtilityGameDataInstallParam params;
};

Window gWin{nullptr, kSysMsgNone, 0};
char gText[kMsgWinTextSize];
char gProgress[16];
char gButtonLabel[64];

// Zero is the entry step of the machines, and they go back to it when they end, ready for the next
// run.
s8 gApplyOuter = 0, gApplyInner = 0, gFlow = 0, gFolder = 0, gUtility = 0, gVerify = 0, gProbe = 0;
void* gProbeBuffer = nullptr;
s32 gResumeArmed = 0, gResumeNote = 0;

// Fetches the record on the first call and hands back the same pointer afterwards, so the dialog's
// parameters stay in place between frames.
InstallWork* work() {
    static InstallWork* w = nullptr;
    if (!w) w = mem::staticRecord<InstallWork>();
    return w;
}

SysMsgTextFn gTextSource = nullptr;

// A negative id or a missing text gives an empty string, so the result can go straight to a %s or
// a string function.
const char* textOf(s32 id) {
    const char* t = id >= 0 ? (gTextSource ? gTextSource(u32(id)) : msgGetText(u32(id))) : nullptr;
    return t ? t : "";
}

// Message texts come from data: only one %d (the value) and %% are read as
// conversions; any other '%' stays as it is.
void formatValue(char* out, u32 size, const char* text, int value) {
    // With 42, "%d of 100%%" becomes "42 of 100%". A second %d is copied as it stands, because
    // valueUsed is set by then.
    u32 n = 0;
    auto put = [&](char c) {
        // Leaves one byte for the terminator, which is written without a test at the end; the size
        // must therefore be at least 1.
        if (n + 1 < size) out[n++] = c;
    };
    bool valueUsed = false;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else if (p[0] == '%' && p[1] == 'd' && !valueUsed) {
            char num[16];
            std::snprintf(num, sizeof num, "%d", value);
            for (const char* q = num; *q; ++q) put(*q);
            valueUsed = true;
            ++p;
        } else {
            put(*p);
        }
    }
    out[n] = 0;
}

void appendBounded(char* buf, u32 size, const char* s) {
    const u32 have = u32(std::strlen(buf));
    // Stops when just the terminator's byte is left. Otherwise a text that is too long is cut to
    // the room that remains.
    if (have + 1 >= size) return;
    std::snprintf(buf + have, size - have, "%s", s);
}

// Kind and cursor stay as they were: sysMsgShow still needs the old kind after the old window has
// gone.
void deleteWindow() {
    if (gWin.win) mnMsgWinDelete(gWin.win);
    gWin.win = nullptr;
}

// Stops at the ends instead of wrapping: with two choices, moving down from 1 gives 2, which is
// cut back to 1. The lower limit is tested last, so a count of 0 gives cursor 0.
void clampCursor(int c, int count) {
    int v = c > count - 1 ? count - 1 : c;
    if (v < 0) v = 0;
    gWin.cursor = s16(v);
}

// The music condition before a dialog: wait while row 0 wants to play and the
// manager is free to start it. Music that nobody starts would hold the
// install for ever, so the wait ends after half a second.
constexpr int kMusicWaitFrames = 30;
int gMusicWaited = 0;
bool musicWait() {
    if (bgmPlaylistCount(0) > 0 && bgmIsBusy() == 0 && gMusicWaited < kMusicWaitFrames) {
        ++gMusicWaited;
        return true;
    }
    // Cleared whichever condition ended the wait, so the next dialog gets its full count.
    gMusicWaited = 0;
    return false;
}

// Turns an archive error class into a message kind. Class 2 gives 13 in context 1 and 20 in
// context 2, while classes 4 to 6 give 25 in both. Context 0 gives kSysMsgNone, which sysMsgShow
// refuses, so no window opens for it.
int errorKindContext(int cls, int context) {
    if (context == 0) return kSysMsgNone;
    const bool one = context == 1;
    if (cls == 1 || cls == 3) return one ? 15 : 21;
    if (cls == 2) return one ? 13 : 20;
    if (cls >= 4 && cls <= 6) return 25;
    if (cls >= 7 && cls <= 10) return one ? 16 : 24;
    return kSysMsgNone;
}

void copyField(char* field, u32 size, const char* text) {
    // Clears the whole field first, so that no bytes of an earlier, longer text remain behind the
    // terminator.
    std::memset(field, 0, size);
    // One byte is kept for the terminator.
    std::snprintf(field, size, "%s", text ? text : "");
}

}  // namespace

void sysMsgShow(int kind, int open, int value) {
    // Asking for the kind already recorded changes nothing, its value included, so a caller may
    // repeat the request without rebuilding the window. The range test also turns kSysMsgNone
    // away.
    if (kind == gWin.kind || kind < 0 || kind >= kSysMsgKinds) return;
    const SysMsgEntry& e = SysMsgTable[kind];
    char joined[kMsgWinTextSize] = {};
    for (int slot = 0; slot < 3; ++slot) {
        if (e.textIds[slot] < 0) continue;
        if (slot > 0) appendBounded(joined, sizeof joined, "\n");
        appendBounded(joined, sizeof joined, textOf(e.textIds[slot]));
    }
    // Formatting comes after the joining, so one %d in whichever of the three texts takes the
    // value. The result goes to gText, which outlives this call, while joined does not.
    formatValue(gText, sizeof gText, joined, value);

    MnMsgWinData data{};
    data.lines[0] = {1, gText, 0};
    if (kind == 5) {
        // A value of 40 gives a line break and "40%". The longest int needs 14 bytes here with its
        // terminator, which fits the 16.
        std::snprintf(gProgress, sizeof gProgress, "\n%d%%", value);
        data.lines[1] = {1, gProgress, 0};
    }
    // A count of -1 or 0 adds no choices, and the second test keeps the index inside choiceIds.
    for (int j = 0; j < e.choiceCount && j < 2; ++j) data.choices[j] = {1, textOf(e.choiceIds[j]), 0};

    deleteWindow();
    gWin.win = mnMsgWinCreateByZ(kMsgFont, 0);
    if (kind == 5) {
        mnMsgWinSetInnerPlace(gWin.win, 6, -200, -100, 400, 250);
        mnMsgWinSetFramePlace(gWin.win, 9);
    }
    if (open == 1) mnMsgWinSetDataOpen(gWin.win, &data);
    else mnMsgWinSetData(gWin.win, &data);
    if (e.arrows) {
        mnMsgWinSetLineFlags(gWin.win, 1, 1);
        mnMsgWinAddArrows(gWin.win);
        mnMsgWinSetArrowsVisible(gWin.win, 0);
    }
    // Without choices the old cursor value is left alone; sysMsgInput doesn't read it for such
    // kinds.
    if (e.choiceCount > 0) {
        gWin.cursor = e.defaultCursor;
        mnMsgWinSetCursor(gWin.win, gWin.cursor);
    }
    // Kind 5 is the progress display: it puts a label in the button guide, hides the guide's bar
    // and starts the loading icon. The other kinds undo this.
    if (kind == 5) {
        std::snprintf(gButtonLabel, sizeof gButtonLabel, "%s ", textOf(kMsgProgressLabel));
        mnBtnGuideSetLabel(6, gButtonLabel);
        mnBtnGuideSetBarVisible(0);
        mnNowLoadingIconStart();
    } else {
        // gWin.kind is still the previous message here, which is how leaving the progress display
        // is noticed. The new kind must be stored after this test.
        if (gWin.kind == 5) mnBtnGuideSetBarVisible(1);
        mnBtnGuideClear();
        mnNowLoadingIconStop();
    }
    gWin.kind = s16(kind);
}

// Forgets the window without deleting it, unlike sysMsgClose. A window that is still alive has to
// be deleted first, as instResetForTest does.
void sysMsgReset() {
    gWin.win = nullptr;
    gWin.cursor = 0;
    gWin.kind = kSysMsgNone;
}

void sysMsgClose() {
    deleteWindow();
    gWin.kind = 0;
    gWin.cursor = 0;
}

void sysMsgUpdate() {
    if (gWin.kind != kSysMsgNone && gWin.win) mnMsgWinUpdate(gWin.win);
}

// Gives 0 while the player hasn't answered, 1 for an acknowledgement or the first choice, and 2
// for the second choice. With no window it gives 1 at once, so a step that waits for an answer
// moves on instead of hanging.
int sysMsgInput(int action) {
    if (gWin.kind == kSysMsgNone || !gWin.win || gWin.kind >= kSysMsgKinds) return 1;
    const SysMsgEntry& e = SysMsgTable[gWin.kind];
    switch (action) {
    case 0:
        mnMsgWinOpenStd(gWin.win);
        if (e.arrows) mnMsgWinSetArrowsVisible(gWin.win, 1);
        return 0;
    case 1:
        if (padAllPressed(0, PSP_CTRL_CROSS)) {
            // Kinds with a count of -1 ignore the button and stay up until the calling step
            // replaces or closes them.
            if (e.choiceCount < 0) return 0;
            SD_call(kSoundDecide);
            mnMsgWinClose(gWin.win);
            // Cursor 1 is returned as 2, which keeps 0 free for "no answer yet".
            return e.choiceCount == 0 ? 1 : gWin.cursor + 1;
        }
        if (e.choiceCount <= 0) return 0;
        if (padAllPressed(0, PSP_CTRL_UP)) {
            SD_call(kSoundCursor);
            clampCursor(gWin.cursor - 1, e.choiceCount);
        } else if (padAllPressed(0, PSP_CTRL_DOWN)) {
            SD_call(kSoundCursor);
            clampCursor(gWin.cursor + 1, e.choiceCount);
        } else {
            return 0;
        }
        mnMsgWinSetCursor(gWin.win, gWin.cursor);
        return 0;
    case 2: mnMsgWinClose(gWin.win); return 0;
    default: return 0;
    }
}

s16 sysMsgKind() { return gWin.kind; }
const MnMsgWinWork* sysMsgWindow() { return gWin.win; }
const char* sysMsgText() { return gText; }
void sysMsgSetTextSource(SysMsgTextFn fn) { gTextSource = fn; }

// Without user data (no database yet) the setting reads off and takes no change.
int instGetSetting() {
    const DbUserSettings* u = dbUserDataSettings();
    return u ? u->installedData : 0;
}
void instSetSetting(int on) {
    if (DbUserSettings* u = dbUserDataSettings()) u->installedData = u8(on ? 1 : 0);
}

// Gives 1 once the setting has taken effect and -1 when the archives refused it. Contexts 1 and 2
// first show a waiting message; context 0 goes straight to step 60.
int instApplySetting(int context) {
    switch (gApplyInner) {
    case 0: gApplyInner = context == 0 ? 60 : 1; return 0;
    case 1:
        sysMsgShow(context == 1 ? 9 : 12, 1, 0);
        gApplyInner = 2;
        return 0;
    case 60: {
        // The result is an error class, with 0 for success. The call is made with the setting off
        // as well, which binds the archives accordingly.
        const int cls = arcSetInstalled(instGetSetting());
        if (cls == 0) {
            gApplyInner = 0;
            return 1;
        }
        logf("install: the installed-data setting could not take effect (error class %d)", cls);
        const int kind = errorKindContext(cls, context);
        sysMsgShow(kind, 1, 0);
        gApplyInner = 61;
        return 0;
    }
    case 61:
        if (sysMsgInput(1) == 0) return 0;
        break;
    default:
        // Steps 2 to 59 just count, so the waiting message stands for 58 polls before step 60 does
        // the work.
        if (gApplyInner >= 2 && gApplyInner < 60) ++gApplyInner;
        else gApplyInner = 0;
        return 0;
    }
    // The stored setting and the archives' binding are turned off together. Were the setting left
    // on, the next start would try the refused copy again.
    instSetSetting(0);
    arcSetInstalled(0);
    gApplyInner = 0;
    return -1;
}

// Wraps instApplySetting with the window's opening and closing. Context 2 also stops the music
// beforehand and starts row 0 again afterwards, whether the setting was accepted or refused.
int instApplyStep(int context) {
    switch (gApplyOuter) {
    case 0:
        if (context == 2) {
            if (musicWait()) break;
            bgmPlaylistStop();
        }
        sysMsgReset();
        gApplyOuter = 1;
        break;
    case 1:
        // With music, the switch waits until the sound step reports done and the music manager is
        // no longer busy.
        if (context == 2 && !(sloStepDone() != 0 && bgmIsBusy() == 0)) break;
        gApplyOuter = 2;
        break;
    case 2: {
        const int r = instApplySetting(context);
        if (r == 0) break;
        gApplyOuter = 0;
        sysMsgClose();
        if (context == 2) bgmPlaylistPlay(0);
        return r > 0 ? 1 : -1;
    }
    default: gApplyOuter = 0; break;
    }
    // Reached on the polls that are still working; the finishing poll has closed the window and
    // returned above.
    sysMsgUpdate();
    return 0;
}

int instBootApplyStep() {
    // Once a run has begun, later polls go straight to instApplySetting without testing the
    // setting again.
    static bool applying = false;
    if (!applying) {
        if (!instGetSetting()) {
            logf("install: the archives load from the disc");
            return 1;
        }
        applying = true;
    }
    // no waiting window at boot; a refusal is told and acknowledged
    const int r = instApplySetting(0);
    sysMsgUpdate();
    if (r == 0) return 0;
    applying = false;
    sysMsgClose();
    if (r > 0) logf("install: the archives load from the installed copy in %s", arcInstalledFolder());
    else logf("install: the installed copy does not read; the setting is off and the archives load from the disc");
    // Acceptance and refusal both end with 1, because the boot goes on either way; the difference
    // shows in the log.
    return 1;
}

int instApplyPlain() { return instApplyStep(1); }
int instApplyWithMusic() { return instApplyStep(2); }

int instInstallStep() { return instInstallDriver(0); }

// The driver is the session form's sequence over the install's own steps.
int instInstallDriver(u32 argument) { return instAfterInstallStep(s32(argument)); }

// Registers the install's functions with the session sequence that instInstallDriver runs. The
// hook for applying the setting turns 1 and -1 alike into 1, so a refusal also ends that step.
void instInstallSessionHooks() {
    instSetAfterHooks(InstAfterHooks{
        sysMsgReset, [](s32 value) { instResetParams(u32(value)); },
        [] {
            const int r = instFlow();
            if (r != 0) logf("install: %s", r > 0 ? "done; the installed-data setting is on" : "not done");
            return s32(r);
        },
        [](s32 context) { return instApplySetting(int(context)) != 0 ? 1 : 0; }, instClearParams, sysMsgClose, sysMsgUpdate});
}

// Asks about an existing folder first, then runs the dialog. A negative result means the player
// declined or the dialog did not succeed, and gFlow is back at 0 whenever a non-zero result is
// returned.
int instFlow() {
    if (gFlow == 0) {
        const int r = instFolderCheck();
        if (r < 0) return -1;
        if (r > 0) gFlow = 1;
        return 0;
    }
    const int r = instUtilityRun();
    if (r == 0) return 0;
    gFlow = 0;
    return r;
}

// Opening the directory is the test for an existing copy. Without one the install goes ahead
// unasked; with one, kind 3 asks first.
int instFolderCheck() {
    switch (gFolder) {
    case 0: {
        const int d = msOpenDir(kInstFolder);
        if (d < 0) return 1;  // no installed copy yet
        msCloseDir(d);
        gFolder = 1;
        return 0;
    }
    case 1:
        sysMsgShow(3, 1, 0);
        gFolder = 2;
        return 0;
    case 2: {
        const int a = sysMsgInput(1);
        if (a == 1) {
            gFolder = 0;
            return 1;
        }
        // Row 3 starts its cursor on the second choice, so confirming without moving gives 2 and
        // ends the install with -1.
        if (a == 2) {
            gFolder = 0;
            return -1;
        }
        return 0;
    }
    default: gFolder = 0; return 0;
    }
}

int instUtilityRun() {
    SceUtilityGameDataInstallParam& p = work()->params;
    switch (gUtility) {
    case 0:
        // The parameters must be complete before the dialog starts. Volatile memory is then given
        // up and archive reading stopped; step 3 takes both back in the opposite order.
        instBuildParams();
        gfxVolatileRelease(1);
        arcStopIo();
        gUtility = 1;
        return 0;
    case 1:
        // A start that is refused leaves the step at 1, so it is tried again on the next poll.
        if (sceUtilityGameDataInstallInitStart(&p) == 0) gUtility = 2;
        return 0;
    case 2:
        // The dialog owns the screen: its own frame loop until it has closed.
        for (;;) {
            gfxSync();
            gfxClearScreen(0);
            const int done = instUtilityPoll();
            arcFrameService();
            gfxWaitVblankSwap();
            gfxClearScreen(0);
            if (done) break;
        }
        gUtility = 3;
        return 0;
    case 3:
        // Taken back before the result is looked at, so that success, refusal and error leave the
        // same state behind.
        arcResumeIo();
        gfxVolatileAcquire();
        gUtility = 0;
        if (p.base.result == 0) return 1;
        // Result 2 counts as success when detailWord is 0. Otherwise it shows message 19, and
        // acknowledging that ends the run with -1.
        if (p.base.result == 2 && p.detailWord == 0) return 1;
        if (p.base.result == 2) {
            sysMsgShow(19, 1, 0);
            gUtility = 4;
            return 0;
        }
        logf("install: the install dialog ended with 0x%x", unsigned(p.base.result));
        return -1;
    case 4:
        if (sysMsgInput(1) == 0) return 0;
        gUtility = 0;
        return -1;
    default: gUtility = 0; return 0;
    }
}

// Gives 1 once the dialog reports no status and the system is awake. It is meant for polling after
// a successful start, because a dialog that hasn't started reports the same status.
int instUtilityPoll() {
    switch (sceUtilityGameDataInstallGetStatus()) {
    case PSP_UTILITY_DIALOG_NONE: return sysIsAwake() ? 1 : 0;
    case PSP_UTILITY_DIALOG_VISIBLE:
        // The dialog draws through the graphics hardware during its update, so the program's own
        // drawing is finished first.
        gfxSync();
        sceUtilityGameDataInstallUpdate(1);
        return 0;
    case PSP_UTILITY_DIALOG_QUIT: sceUtilityGameDataInstallShutdownStart(); return 0;
    default: return 0;
    }
}

void instBuildParams() {
    SceUtilityGameDataInstallParam& p = work()->params;
    p.base.size = sizeof(SceUtilityGameDataInstallParam);
    p.base.language = rtbSysLanguage();
    p.base.buttonSwap = 1;
    // On the PSP a smaller number is a higher priority. From 32 the dialog gets sound 32, graphics
    // 33, font 34 and access 35, so file access gives way to the others.
    const int cur = sceKernelGetThreadCurrentPriority();
    p.base.graphicsThread = cur + 1;
    p.base.accessThread = cur + 3;
    p.base.fontThread = cur + 2;
    p.base.soundThread = cur;
    p.unknown48 = 1;
    // Game name and data name joined form the folder name in kInstFolder. They have to change
    // together, or instFolderCheck would look in another place than the dialog writes to.
    copyField(p.gameName, sizeof p.gameName, "QVZX73906");
    copyField(p.dataName, sizeof p.dataName, "DAT");
    copyField(p.title, sizeof p.title, sysProductText(kTitleForm));
    copyField(p.description, sizeof p.description, msgGetTextMapped(kMsgInstallDescription));
    copyField(p.detail, sizeof p.detail, " ");
    p.mode = 2;
}

void instClearParams() { std::memset(work(), 0, sizeof(InstallWork)); }

void instResetParams(u32 argument) {
    // Clearing wipes the whole record, argument included, so the argument is stored afterwards.
    instClearParams();
    work()->argument = argument;
}

// Gives 1 when the check is over, whether the copy reads or was switched off. It ends at once with
// the setting off or in a network session.
int instVerifyStep() {
    switch (gVerify) {
    case 0:
        if (instGetSetting() == 0 || sysIsNetSession()) return 1;
        gVerify = 1;
        break;
    case 1:
        // A probe that found no buffer also counts as finished; the verdict then rests on the
        // error the archives have already recorded.
        if (instProbeLoad() == 0) break;
        if (arcInstalledError() == 0) {
            gVerify = 0;
            return 1;
        }
        gVerify = 2;
        break;
    case 2:
        SD_call(kSoundWarning);
        // Input is locked and the message file requested here. The next step waits for the loader,
        // so the texts are there before the window is built.
        mnPadEvLockAll();
        msgLoadCur(langFileId(kLangMsgSlot));
        gVerify = 3;
        break;
    case 3:
        if (!fileAllDone()) break;
        // Forgets an earlier kind, because sysMsgShow would ignore a request for the same one.
        gWin = Window{nullptr, kSysMsgNone, 0};
        gVerify = 4;
        break;
    case 4: {
        mnNowLoadingIconSetVisible(0);
        const int cls = arcInstalledError();
        // This mapping differs from errorKindContext: class 2 gives 14 here, and classes without a
        // message of their own give 17.
        int kind = 17;
        if (cls == 1 || cls == 3) kind = 15;
        else if (cls == 2) kind = 14;
        else if (cls >= 7 && cls <= 10) kind = 16;
        logf("install: the installed copy no longer reads (error class %d)", cls);
        sysMsgShow(kind, 1, 0);
        mnMsgWinSetLayer(gWin.win, 1);
        gVerify = 5;
        break;
    }
    case 5:
        if (sysMsgInput(1) == 0) break;
        instSetSetting(0);
        arcSetInstalled(0);
        mnNowLoadingIconSetVisible(1);
        gVerify = 6;
        break;
    case 6:
        // Window, message file and input lock go in the reverse of the order in which they came.
        deleteWindow();
        gWin = Window{nullptr, kSysMsgNone, 0};
        msgUnload(langFileId(kLangMsgSlot));
        mnPadEvUnlockAll();
        gVerify = 0;
        return 1;
    default: gVerify = 0; break;
    }
    if (gWin.kind != kSysMsgNone && gWin.win) sysMsgUpdate();
    return 0;
}

int instProbeLoad() {
    switch (gProbe) {
    case 0: {
        // Sizes come in whole sectors, which is what an unchanged load delivers.
        const u32 size = fileGetSize(kInstProbeFile);
        // A size of 0 takes the same way out as a failed allocation: logged, and reported as
        // finished.
        gProbeBuffer = size ? memAlloc(1, size) : nullptr;
        if (!gProbeBuffer) {
            logf("install: no buffer for the probe load (%u bytes)", size);
            return 1;
        }
        FileLoadOptions o{FILE_LOAD_UNCHANGED, 0, mem::addrOf(gProbeBuffer), 1, 1};
        fileLoadEx(kInstProbeFile, nullptr, nullptr, 0, &o);
        gProbe = 1;
        return 0;
    }
    case 1:
        // The loader writes into this buffer, so it may be freed only after the file is done. The
        // content is thrown away; the reading itself is the test.
        if (!fileIsDone(kInstProbeFile)) return 0;
        memFree(gProbeBuffer);
        gProbeBuffer = nullptr;
        gProbe = 0;
        return 1;
    default: return 0;
    }
}

void instInit() {}
void instExit() {}
void instHook() {}
void instNoteResume(int value) {
    // A value that arrives while the note isn't armed is dropped, and the earlier note stays.
    if (gResumeArmed) gResumeNote = value;
}
int instResumeNote() { return gResumeNote; }
void instArmResumeNote(int armed) { gResumeArmed = armed; }

void instResetForTest() {
    instAfterStepRef() = 0;
    gApplyOuter = gApplyInner = gFlow = gFolder = gUtility = gVerify = gProbe = 0;
    if (gProbeBuffer) memFree(gProbeBuffer);
    gProbeBuffer = nullptr;
    // The window is deleted before sysMsgReset, which would drop the pointer to it.
    deleteWindow();
    sysMsgReset();
    gText[0] = 0;
}
