/*
 * Steps one screen through building, fading in, adjusting and closing, and returns 1 on the call
 * that finishes. The working offsets live in P, and the settings block is written only when the
 * player decides. Closing reads the block back whichever way the screen ended, so a cancel
 * restores the old offsets without a separate undo. The main menu and a paused match both use it,
 * with differences in layout, fade, pad and way out.
 */
#include "menu/screen_position.h"

#include "console/log.h"
#include "football/user_data.h"
#include "gfx2d/message_files.h"
#include "gfx3d/screen_position.h"
#include "match/match_host.h"
#include "menu/easy_help.h"
#include "menu/header.h"
#include "menu/message_window.h"
#include "menu/number_text.h"
#include "menu/screen_transition.h"
#include "overlays/select/select_leave.h"
#include "overlays/select1/scene_toolkit.h"
#include "overlays/select1/select1_pad_codes.h"
#include "players/special_match.h"
#include "runtime/flow_state.h"
#include "screens/misc/pause_request_pad.h"
#include "screens/setup/setup_services.h"
#include "screens/setup/transition_picture.h"
#include "screens/setup/value_list.h"
#include "sound/sound_front.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

MnScreenPosState P{};
constexpr int kMenuFont = 38;
constexpr f32 kDepth = 80.0f;

bool mainMenu() { return flowGetMode(0) == FLOW_MAIN_MENU; }
bool paused() { return mchGetPauseState() == 1; }

// Without user settings, reads and writes go to a zeroed spare block: the offsets start at 0 and
// the callers need no null check.
u8* block() {
    static u8 spare[sizeof(DbUserSettings)];
    DbUserSettings* s = dbUserDataSettings();
    return s ? reinterpret_cast<u8*>(s) : spare;
}

// Copied as bytes because the block is addressed by byte offset, not through a field of type s16.
void storeWord(int at, s16 v) { std::memcpy(block() + at, &v, 2); }

const char* textOr(u32 id, const char* fallback) {
    const char* t = msgGetText(id);
    return t ? t : fallback;
}

// "label  value" for one of the two lines below the message.
void valueLine(char* out, size_t n, u32 label, const char* fallback, s16 v) {
    // A text too long for the buffer is cut; the 64-byte lines hold 63 characters and the
    // terminator.
    std::snprintf(out, n, "%s  %s", textOr(label, fallback), mnIntToText(v, 0, 0));
}

// Static because the window is handed pointers to these lines, which must outlive the call that
// fills them.
char gLines[2][64];
s16 gShown[2];   // the values on the window's front page

void refresh() {
    // The front page is laid out again only once the window stands open, and only for a change.
    if (mnMsgWinGetStat(P.win) != 2 || (gShown[0] == P.h && gShown[1] == P.v)) return;
    valueLine(gLines[0], sizeof gLines[0], kMnScreenPosLabelH, "Horizontal", P.h);
    valueLine(gLines[1], sizeof gLines[1], kMnScreenPosLabelV, "Vertical", P.v);
    mnMsgWinSetLine(P.win, 1, 1, gLines[0]);
    mnMsgWinSetLine(P.win, 1, 2, gLines[1]);
    // Recorded only after the lines are set, so a change made while the window is not yet open is
    // caught up on a later call.
    gShown[0] = P.h;
    gShown[1] = P.v;
}

void build() {
    P.layout = s1oLayoutOpen(mainMenu() ? mstGroupMember(4) : kMstScreenPosLayout);
    P.obj = s1oPartCreate(P.layout, 0, 0, 0, 2, 1);
    P.win = mnMsgWinCreateByZ(kMenuFont, kDepth);
    mnMsgWinSetPlace(P.win, 1);
    P.h = mnScreenPosStored(0);
    P.v = mnScreenPosStored(1);
    valueLine(gLines[0], sizeof gLines[0], kMnScreenPosLabelH, "Horizontal", P.h);
    valueLine(gLines[1], sizeof gLines[1], kMnScreenPosLabelV, "Vertical", P.v);
    // The window starts with these values, so the first refresh finds nothing to change.
    gShown[0] = P.h;
    gShown[1] = P.v;
    MnMsgWinData d{};
    d.lines[0] = {2, nullptr, kMnScreenPosMsg};
    d.lines[1] = {1, gLines[0], 0};
    d.lines[2] = {1, gLines[1], 0};
    mnMsgWinSetData(P.win, &d);
    mnMsgWinOpen(P.win);
    mstGuidePreset(40);
    mnHeaderDelete();
    mstHelpSet(0);
    mstBackSet(mmsGetSpecialFlagA() ? 9 : 6);
    // In a paused match the pad that asked for the pause steers the screen; the former one is kept
    // for closing to put back.
    if (paused()) {
        P.savedPad = mstInputPad();
        P.padSaved = 1;
        mstInputPad() = pauseRequestPad();
    }
    logf("screen position: open at %d, %d", P.h, P.v);
}

// Reads the pad when asked; every call refreshes the window.
int input(bool read) {
    int report = 0;
    if (read) {
        const u32 c = s1oPadCodes(mstInputPad());
        // The old values show whether a press had an effect: right at 15 stays at 15, so there is
        // neither a sound nor a call to the hook.
        const s16 h = P.h, v = P.v;
        // One direction counts per call, with right before left, down and up when several are
        // held.
        if (c & kS1oRight) P.h = s16(std::min<int>(P.h + 1, kMnScreenPosLimit));
        else if (c & kS1oLeft) P.h = s16(std::max<int>(P.h - 1, -kMnScreenPosLimit));
        else if (c & kS1oDown) P.v = s16(std::min<int>(P.v + 1, kMnScreenPosLimit));
        else if (c & kS1oUp) P.v = s16(std::max<int>(P.v - 1, -kMnScreenPosLimit));
        if (h != P.h || v != P.v) {
            SD_call(kSoundMenuCursor);
            gfxScreenPosHook(P.h);
        }
        // Cancel wins over reset and reset over decide. Reset zeroes both offsets but leaves
        // report at 0, so the screen stays open and nothing is stored yet.
        if (c & kS1oCancel) {
            SD_call(kSoundMenuCancel);
            P.decision = 1;
            report = 1;
        } else if (c & kS1oReset) {
            P.h = P.v = 0;
            SD_call(kSoundMenuCancel);
            gfxScreenPosHook(P.h);
        } else if (c & kS1oDecide) {
            SD_call(kSoundMenuDecide);
            P.decision = 2;
            report = 2;
        }
        if (h != P.h || v != P.v) logf("screen position: %d, %d", P.h, P.v);
    }
    refresh();
    mnMsgWinUpdate(P.win);
    return report;
}

int close() {
    switch (P.closeStep) {
    case 0:
        // This step can repeat while the main menu waits for its slot state, writing the same
        // values again without harm.
        if (P.decision == 2) {
            storeWord(kMnScreenPosH, P.h);
            storeWord(kMnScreenPosV, P.v);
        }
        mnMsgWinSetVisible(P.win, 0);
        if (mainMenu() && sloQueryState(0) != 1) return 0;
        P.closeStep = 1;
        return 0;
    case 1:
        if (mnTransFadeOut(mainMenu() ? mstTransPicId() : 1) != 1) return 0;
        P.closeStep = 2;
        return 0;
    default:
        P.obj = s1oObjRelease(P.obj);
        mnMsgWinDelete(P.win);
        P.win = nullptr;
        // After a decision this reads the values just stored, after a cancel the old ones, and the
        // picture is set to match.
        P.h = mnScreenPosStored(0);
        P.v = mnScreenPosStored(1);
        gfxScreenPosHook(P.h);
        if (mainMenu()) {
            mstBackSet(2);
            mstLeaveToMenu();
        } else {
            mstBackClear();
        }
        // padSaved guards the restore, so a pad is put back only if build saved one.
        if (paused() && P.padSaved) {
            mstInputPad() = P.savedPad;
            P.padSaved = 0;
        }
        P.closeStep = 0;
        logf("screen position: closed, %s", P.decision == 2 ? "kept" : "restored");
        return 1;
    }
}

}  // namespace

// Any which other than 0 reads the vertical word.
s16 mnScreenPosStored(int which) {
    s16 v;
    std::memcpy(&v, block() + (which ? kMnScreenPosV : kMnScreenPosH), 2);
    return v;
}

int mnScreenPosStep() {
    switch (P.step) {
    case 0:
        build();
        // Refreshes and updates the new window without reading the pad, so a press still held from
        // before does not act on it.
        input(false);
        P.step = 1;
        return 0;
    case 1:
        mnMsgWinUpdate(P.win);
        if (mnTransFadeIn() == 1) P.step = 2;
        return 0;
    case 2:
        if (input(true)) P.step = 3;
        return 0;
    default:
        if (close() != 1) return 0;
        // Back to step 0, so the next call opens the screen anew. The decision is cleared here
        // because close still reads it in its last step.
        P.step = 0;
        P.decision = 0;
        return 1;
    }
}

const MnScreenPosState& mnScreenPosState() { return P; }
