#include "screens/setup/setup_services.h"

#include "console/log.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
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
int gBack = -1;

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

void mstHelpSet(u32 kindOrMsg) {
    if (kindOrMsg == 0) mnEasyHelpSetText(nullptr);
    else mnEasyHelpSetMsg(kindOrMsg);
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

void mstBackSet(int kind) {
    if (kind < 0 || kind > 11) return;
    gBack = kind == 3 ? 2 : kind;
}
void mstBackClear() { gBack = -1; }
int mstBackKind() { return gBack; }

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
