#include "overlays/memorycard/memorycard.h"

#include "console/log.h"
#include "console/memory.h"
#include "console/utility_savedata.h"
#include "football/database.h"
#include "football/save_files.h"
#include "football/settings_tracking.h"
#include "football/user_data.h"
#include "gfx2d/font.h"
#include "gfx2d/sprite.h"
#include "menu/message_window.h"
#include "overlays/common/standin.h"
#include "runtime/settings.h"
#include "screens/setup/side_select.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct McoState {
    u8 begun;
    u8 open;
    u8 ended;
    u8 load;      // the window tells of a load, not a save
    u32 steps;
    u32 hooks;
    u32 window;   // the dialog's message window while it is open
    u32 backdrop; // the sprite list the window stands on
    char outcome[64];
};

// What the user sees while a save runs: a window over the screen saying so,
// and once the save is done whether it went through.
constexpr const char* kSavingTitle = "Saving";
constexpr const char* kSavingLine = "Saving data. Do not remove the memory card or switch the power off.";
constexpr const char* kLoadingTitle = "Loading";
constexpr const char* kLoadingLine = "Loading data. Do not remove the memory card or switch the power off.";

MnMsgWinWork* windowOf(const McoState* s) { return s ? mem::ptr<MnMsgWinWork>(s->window) : nullptr; }

// The window stands on its own screen: the match or the menu under it may
// have gone (a match unloads before its save), and a window over nothing is
// a black frame.
constexpr u8 kBackdropColour[4] = {56, 88, 168, 255};
constexpr f32 kBackdropDepth = 4000.0f;   // behind the window

void showBackdrop(McoState* s) {
    SpriteList* list = s->backdrop ? nullptr : sprListNew();
    if (!list) return;
    s->backdrop = mem::addrOf(list);
    sprListSetKind(list, SPR_FLAT);
    sprListSetDepth(list, kBackdropDepth);
    sprListSetVisible(list, 1);
    Sprite* sp = sprListAdd(list);
    if (!sp) return;
    const f32 w = f32(sysBlock().screenWidth), h = f32(sysBlock().screenHeight);
    const f32 rect[4] = {0, 0, w, h}, pos[4] = {-w / 2, -h / 2, 0, 0};
    sprSetColor(sp, kBackdropColour);
    sprSetRect(sp, rect);
    sprSetPos(sp, pos);
    sprSetVisible(sp, 1);
}

void dropBackdrop(McoState* s) {
    if (s && s->backdrop) sprListFree(mem::ptr<SpriteList>(s->backdrop));
    if (s) s->backdrop = 0;
}

// The menu's face, or after a match (whose unloading took the menu's font set
// with it) the first face still loaded.
int windowFont() {
    for (int f : {kMnWindowFont, 23, 30, 0})
        if (fontFindGlyphSlot(f, 'S')) return f;
    return kMnWindowFont;
}

void openWindow(McoState* s, bool load) {
    showBackdrop(s);
    MnMsgWinWork* w = mnMsgWinCreate(kMnWindowFont);
    if (!w) return;
    w->font = s8(windowFont());
    s->window = mem::addrOf(w);
    s->load = load ? 1 : 0;
    const f32 rect[4] = {-200.0f, -60.0f, 400.0f, 448.0f};
    mnMsgWinSetRect(w, rect);
    mnMsgWinSetPlace(w, 9);
    MnMsgWinData d{};
    d.title = {1, load ? kLoadingTitle : kSavingTitle, 0};
    d.lines[0] = {1, load ? kLoadingLine : kSavingLine, 0};
    // the outcome's line is there from the start, blank until the request is done
    if (!s->outcome[0]) std::snprintf(s->outcome, sizeof s->outcome, " ");
    d.lines[1] = {1, s->outcome, 0};
    mnMsgWinSetData(w, &d);
    mnMsgWinOpen(w);
    logf("memorycard: the %s window is open", load ? "load" : "save");
}

void closeWindow(McoState* s) {
    if (MnMsgWinWork* w = windowOf(s)) {
        mnMsgWinDelete(w);
        logf("memorycard: the %s window is closed", s->load ? "load" : "save");
    }
    dropBackdrop(s);
    if (s) s->window = 0;
}

const StandInFn* fns();
McoState* live(const char* entry) { return stiState<McoState>(kMcoArea, fns(), entry); }

bool saveKind(u32 kind) { return kind == 44 || kind == 50 || kind == kSctKindAutosave; }

// The side select's settings as the card's save holds them: each user's
// controller record of the saved user data becomes that user's restored
// copy (the names stay the screen's own).
s32 loadSideSettings() {
    std::vector<u8> image(kDbFileSize);
    const s32 n = savReadSet(image.data(), nullptr, false).dbSize;
    if (n < 0) return n;
    const s32 user = dbSlotOffset(DB_SLOT_USER_DATA);
    if (u32(n) != kDbFileSize || user < 0 || u32(user) + kUserControllerAt + 8 * kUserControllerSize > u32(n))
        return SAVEDLG_ERR_DAMAGED;
    for (int i = 0; i < kCselUsers; ++i) {
        CselUser* saved = cselSavedUser(i);
        const CselUser* shown = cselUser(i);
        if (!saved || !shown) continue;
        cselSettingsFromController(saved, image.data() + user + kUserControllerAt + i * kUserControllerSize);
        std::memcpy(saved->name, shown->name, sizeof saved->name);
        cselRestoreFlagSet(i, 1);
    }
    const CselUser* first = cselSavedUser(0);
    logf("memorycard: side select settings loaded (user 0: level %d, flag %d, mode %d, slot %d)", first->level,
         first->levelFlag, first->mode, first->slot);
    return kMcoResultLoaded;
}

}  // namespace

int mcoFlagA() {
    live("mcoFlagA");
    return 0;
}

int mcoFlagB() {
    live("mcoFlagB");
    return 0;
}

void mcoBegin() {
    if (McoState* s = live("mcoBegin")) {
        closeWindow(s);
        *s = McoState{};
        s->begun = 1;
    }
}

void mcoOpen() {
    McoState* s = live("mcoOpen");
    if (!s || s->open) return;
    s->open = 1;
    if (sctGetDialogFlag()) {
        logf("memorycard: the dialog a set-up screen asked for");
        sctSetDialogFlag(0);
    }
    const u32 kind = sctGetRequestKind();
    const bool load = kind == kMcoKindSideSettings || kind == kSctKindLeagueTeam;
    if (saveKind(kind) || load) openWindow(s, load);
}

// The dialog shows for a few steps, then carries out the request: a save
// kind writes the database and the profile, the side select's kind reads its
// settings back; the outcome goes to the dialog result and the request kind
// is cleared.
int mcoStep() {
    McoState* s = live("mcoStep");
    if (!s) return 0;
    if (!s->ended && ++s->steps >= kMcoDialogSteps) {
        s->ended = 1;
        const u32 kind = sctGetRequestKind();
        if (saveKind(kind)) {
            const s32 r = savWriteAll();
            sctSetSaveDialogResult(u32(r));
            if (r != 0) logf("memorycard: the save failed (result %d)", r);
            std::snprintf(s->outcome, sizeof s->outcome, "%s", r == 0 ? "The data is saved." : "The data could not be saved.");
            if (MnMsgWinWork* w = windowOf(s)) {
                mnMsgWinSetLine(w, 1, 1, s->outcome);
                logf("memorycard: the save window says \"%s\"", s->outcome);
            }
        }
        if (kind == kMcoKindSideSettings || kind == kSctKindLeagueTeam) {
            const s32 loaded = kind == kMcoKindSideSettings ? loadSideSettings() : savLoadLeagueTeam();
            const s32 r = loaded == SAVEDLG_OK && kind == kSctKindLeagueTeam ? s32(kMcoResultLoaded) : loaded;
            sctSetSaveDialogResult(u32(r));
            if (r != kMcoResultLoaded) logf("memorycard: the load failed: %s", saveDlgErrorText(r));
            std::snprintf(s->outcome, sizeof s->outcome, "%s",
                          r == kMcoResultLoaded ? "The data is loaded." : "The data could not be loaded.");
            if (MnMsgWinWork* w = windowOf(s)) mnMsgWinSetLine(w, 1, 1, s->outcome);
        }
        sctSetRequestKind(0);
    }
    if (MnMsgWinWork* w = windowOf(s)) mnMsgWinUpdate(w);
    return s->ended;
}

void mcoEnd() {
    if (McoState* s = live("mcoEnd")) {
        closeWindow(s);
        s->open = 0;
    }
}

void mcoHook() {
    if (McoState* s = live("mcoHook")) s->hooks++;
}

namespace {

const StandInFn kMcoFns[] = {STI_FN(mcoFlagA), STI_FN(mcoFlagB), STI_FN(mcoBegin), STI_FN(mcoOpen),
                             STI_FN(mcoStep),  STI_FN(mcoEnd),   STI_FN(mcoHook)};
const StandInFn* fns() { return kMcoFns; }

}  // namespace

extern const StandIn kMcoStandIn{"memorycard", kMcoOverlay, kMcoArea, kMcoFns, std::size(kMcoFns), nullptr, 0,
                                 sizeof(McoState), 0, nullptr};
