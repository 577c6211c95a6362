/*
 * Shows one message window at a time, polled once a frame until the user closes it, and picks the
 * message from the stored error code or from the library's. The window, the code and an
 * acknowledged mark live in one shared record. Once a dialog is finished the mark stays set, and
 * further polls return 1 at once until onlClearErrorAck or onlResetErrorDialog clears it. A caller
 * must therefore clear it before the next error can show.
 */
#include "net/online_dialog.h"

#include <cstdio>
#include <cstring>

#include "console/log.h"
#include "gfx2d/message_files.h"
#include "menu/message_window.h"
#include "net/adhoc_core.h"
#include "overlays/netlib/netlib_result.h"
#include "overlays/netlib/netlib_session.h"
#include "runtime/pad.h"
#include "sound/sound_front.h"

namespace {

struct Dialog {
    MnMsgWinWork* win;
    u8 acknowledged;
    u32 code;
    char line[160];
};
Dialog gD{};

constexpr int kDialogFont = 23;
constexpr u32 kSoundOpen = 0x8c008005, kSoundConfirm = 0x8c028000, kSoundCancel = 0x8c008001;
constexpr u32 kPadConfirm = 0x1000, kPadCancel = 0x4000;

// kOnlMsgLibraryError is not among these ids, so its text is shown without a code.
bool carriesCode(u32 id) {
    return id == 0x6c010e || id == 0x3270087 || id == 0x6c008f || id == 0x6c008e || id == 0x327007a || id == 0x3270079;
}

}  // namespace

// The message text is data: only a lone %s is filled in, anything else is shown as it stands.
void onlFillText(const char* format, const char* code, char* out, u32 size) {
    // "Error (%s)." takes the code in place, but "50% (%s)" has another percent sign before the
    // %s, so it is shown whole with the code after it. The text is only ever an argument, never
    // the format.
    const char* at = std::strstr(format, "%s");
    const bool single = at && !std::strchr(at + 2, '%') && std::strchr(format, '%') == at;
    if (!single) {
        std::snprintf(out, size, "%s %s", format, code);
        return;
    }
    std::snprintf(out, size, "%.*s%s%s", int(at - format), format, code, at + 2);
}

void onlSetErrorCode(u32 code) { gD.code = code; }
u32 onlGetErrorCode() { return gD.code; }

void onlFormatErrorLine(u32 messageId, u32 code, char* out, u32 size) {
    char text[12];
    // Ten characters and the terminator fit the buffer. The filled line is cut at 128 characters.
    std::snprintf(text, sizeof text, "0x%08x", code);
    const char* format = msgGetText(messageId);
    char line[129];
    onlFillText(format ? format : "Communication error (%s).", text, line, sizeof line);
    std::snprintf(out, size, "%s", line);
}

int onlErrorDialogStep(u32 messageId) {
    if (gD.acknowledged == 1) return 1;
    if (!gD.win) {
        gD.win = mnMsgWinCreateByZ(kDialogFont, -65536.0f);
        // Without a window the dialog counts as finished, so callers do not wait for a button that
        // can never be pressed. The mark is not set, and the next poll tries again.
        if (!gD.win) return 1;
        MnMsgWinData data{};
        if (carriesCode(messageId)) {
            onlFormatErrorLine(messageId, gD.code, gD.line, sizeof gD.line);
            // The line is kept in gD because the window data hold a pointer to it.
            data.lines[0] = {1, gD.line, 0};
            logf("online: dialog message 0x%x: %s", messageId, gD.line);
        } else {
            data.lines[0] = {2, nullptr, messageId};
            const char* text = msgGetText(messageId);
            logf("online: dialog message 0x%x: %s", messageId, text ? text : "(no text)");
        }
        mnMsgWinSetData(gD.win, &data);
        mnMsgWinSetFrameStyle(gD.win, 0);
        mnMsgWinSetLayer(gD.win, 1);
        mnMsgWinSetFramePlace(gD.win, 1);
        mnMsgWinSetPlace(gD.win, 1);
        SD_call(kSoundOpen);
        return 0;
    }
    switch (mnMsgWinGetStat(gD.win)) {
    case 0: mnMsgWinOpen(gD.win); return 0;
    case 1:
    case 3: mnMsgWinUpdate(gD.win); return 0;
    case 2: {
        mnMsgWinUpdate(gD.win);
        const u32 pressed = padGetPressed(0);
        // Confirm wins if both are pressed, but the two differ only in sound; callers cannot tell
        // which closed the window.
        if (pressed & kPadConfirm) {
            SD_call(kSoundConfirm);
            mnMsgWinClose(gD.win);
        } else if (pressed & kPadCancel) {
            SD_call(kSoundCancel);
            mnMsgWinClose(gD.win);
        }
        return 0;
    }
    default:
        mnMsgWinDelete(gD.win);
        gD.win = nullptr;
        adhocCoreClearLastError();
        gD.acknowledged = 1;
        gD.code = 0;
        return 1;
    }
}

u32 onlErrorDialogMessage() {
    switch (gD.code) {
    case 0x80410b03:
    case 0x80410d0c: return kOnlMsgLinkLost;
    case 0x80410b0f:
    case 0x80410d16: return kOnlMsgLinkRefused;
    default: break;
    }
    // The stored code has priority; the library's code is asked only while its session flag is 1.
    if (nloSessionFlag() != 1) return kOnlMsgNetError;
    switch (nloLastErrorCode()) {
    case 0x80410b0e: return kOnlMsgServiceError;
    case 0x80410d16:
    case 0x80410b0f: return kOnlMsgLinkRefused;
    case 0x80410d0c:
    case 0x80410b03: return kOnlMsgLinkLost;
    default: return kOnlMsgLibraryError;
    }
}

int onlErrorDialog() {
    // Decided before the step below, which zeroes the stored code when the dialog finishes.
    const bool library = gD.code != 0x80410b03 && gD.code != 0x80410d0c && gD.code != 0x80410b0f &&
                         gD.code != 0x80410d16 && nloSessionFlag() == 1;
    const int done = onlErrorDialogStep(onlErrorDialogMessage());
    if (library) nloClearError();
    return done;
}

int onlMessageDialog(u32 messageId) { return onlErrorDialogStep(messageId); }
int onlIsErrorDialogOpen() { return gD.win ? 1 : 0; }
int onlClearErrorAck() {
    gD.acknowledged = 0;
    return 1;
}
// Forgets the window without deleting it and keeps the stored code, unlike onlCloseErrorDialog.
int onlResetErrorDialog() {
    gD.win = nullptr;
    gD.acknowledged = 0;
    return 1;
}
void onlCloseErrorDialog() {
    if (!gD.win) return;
    mnMsgWinDelete(gD.win);
    gD.win = nullptr;
    gD.acknowledged = 1;
    gD.code = 0;
}
int onlErrorAcknowledged() { return gD.acknowledged; }
MnMsgWinWork* onlErrorWindow() { return gD.win; }
