/*
 * Shows a list of rows, moves a cursor over them and hands the outcome to its owner through values
 * that are taken once. Preparing is polled until resources and textures are in; opening then
 * builds the rows and sets the pad handlers. A decided row either opens a question, the help text
 * or a page, or is left for the owner to take. The per-frame step brings hidden rows back and
 * removes a finished question. Flags outside the menu's own state remember how far loading has
 * got, so they outlast a close.
 */
#include "menu/sample_menu.h"

#include "console/log.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_object.h"
#include "gfx2d/texture_handle.h"
#include "menu/box_parts.h"
#include "menu/button_guide.h"
#include "menu/easy_help.h"
#include "menu/header.h"
#include "menu/help_window.h"
#include "menu/jukebox_log.h"
#include "menu/message_window.h"
#include "menu/now_loading.h"
#include "menu/menu_resources.h"
#include "menu/pad_events.h"
#include "menu/sample_clubs.h"
#include "menu/settings_page.h"
#include "menu/sprite_tools.h"
#include "menu/status_icon.h"
#include "menu/ui_colour.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "screens/setup/transition_picture.h"
#include "sound/sound_front.h"

#include <algorithm>

namespace {

constexpr f32 kRowX = -120.0f, kRowY = -70.0f, kRowW = 240.0f, kRowH = 28.0f, kRowGap = 34.0f;
// A longer list starts higher and closes up, to stay clear of the help bar.
constexpr f32 kListTop = -96.0f, kListBottom = 96.0f;
constexpr f32 kDepth = 200.0f;
constexpr f32 kPopupDepth = 60.0f;   // nearer than the rows: drawn over them
constexpr int kMenuFont = 38;   // the standard menu alias
constexpr int kLookRow = 9, kLookChosen = 10;

// Zeroed whenever the menu is closed. The play row is 0, so decided means something only while
// open is set; opening puts it at -1.
struct SampleMenu {
    int open;
    int count;
    int cursor;
    int decided;
    int cancelled;
    int enabled;
    MnBoxPart box[kMnSampleRows];
    TextObj* text[kMnSampleRows];
    int slots[5];
    MnMsgWinWork* ask;   // the play question while it is up
    int askCursor;
};
SampleMenu gMenu{};
// 0 nothing asked for, 1 the texture file requested, 2 the file's wait is over and the menu parts
// have been tried.
int gTexRequested = 0;
// Set while the screen's resource list is held, so that it is started once and released once.
int gListStarted = 0;
// Set once the layouts have been bound to the new textures; dropping the textures clears it, so
// the next preparation binds them again.
int gRebound = 0;
// The loading screen's pictures made for a match chosen before the menu made
// them: bit 0 the file was loaded for them, bit 1 the pictures are made.
int gLoadingOwn = 0;
// The header, and the emblem image sets and detail panel of the clubs page.
constexpr MnResEntry kScreenList[4] = {{MN_RES_LAYOUT, kMnHeaderLayout, 2, {}},
                                       {MN_RES_IMAGESET, 1, 2, {}},
                                       {MN_RES_IMAGESET, 2, 2, {}},
                                       {MN_RES_LAYOUT, kMnClubPanelLayout, 2, {}}};
constexpr int kScreenListCount = 4;
constexpr u32 kTitleMsg = 0x7a0001;
// Indexed by the cursor, so it needs an entry for each of the 14 possible rows; the last four have
// the id 0.
constexpr u32 kRowHelpMsg[kMnSampleRows] = {0x7a0004, 0x7a0005, 0x7a000c, 0x7a000d,
                                            0x7a0015, 0x7a0017, 0x7a0019, 0x7a001b, 0x7a001c, 0x7a001f, 0, 0, 0, 0};   // one help line per row
constexpr u32 kAskMsg = 0x7a000e, kYesMsg = 0x7a000f, kNoMsg = 0x7a0010;
constexpr int kAskChoices = 2;
constexpr int kAskLineUp = 2;   // SQUARE on the question: yes, through the pre-match screen
constexpr u32 kHelpTextMsg = 0x7a0020;
constexpr int kHelpTextLines = 16;
// Kept in file storage because the help window is given pointers to these, which stay good after
// openHelp returns.
MnTextRef gHelpRefs[kHelpTextLines];
const MnTextRef* gHelpPtrs[kHelpTextLines];

const char* textOr(u32 id, const char* fallback) {
    const char* t = msgGetText(id);
    return t ? t : fallback;
}

// Puts the question up. From here on a set ask pointer sends the pad's presses to the window
// instead of the rows. If no window can be made, the pointer stays null and the rows go on
// answering.
void askPlay() {
    gMenu.ask = mnMsgWinCreateByZ(kMenuFont, kPopupDepth);
    if (!gMenu.ask) return;
    MnMsgWinData d{};
    d.lines[0] = {1, textOr(kAskMsg, "Play a match now?"), 0};
    d.choices[0] = {1, textOr(kYesMsg, "Yes"), 0};
    d.choices[1] = {1, textOr(kNoMsg, "No"), 0};
    mnMsgWinSetData(gMenu.ask, &d);
    gMenu.askCursor = 0;
    mnMsgWinSetCursor(gMenu.ask, 0);
    mnMsgWinOpenStd(gMenu.ask);
    logf("menu: play asked");
}

// Choice 0 is yes, 1 is no and 2 is yes through the pre-match screen, which the cursor cannot
// reach. The ask pointer stays set while the window closes, so presses in that time still miss the
// rows; the frame step clears it.
void answer(int choice) {
    const bool yes = choice != 1;
    SD_call(yes ? kSoundMenuDecide : kSoundMenuCancel);
    mnMsgWinClose(gMenu.ask);
    logf(choice == kAskLineUp ? "menu: play with the line-up" : yes ? "menu: play confirmed" : "menu: play refused");
    if (yes) gMenu.decided = choice == kAskLineUp ? kMnSamplePlayFull : MN_SAMPLE_PLAY;
}

void openHelp() {
    for (int i = 0; i < kHelpTextLines; ++i) {
        // Kind 2 entries name a message by id, here 0x7a0020 to 0x7a002f, one for each line.
        gHelpRefs[i] = {2, nullptr, kHelpTextMsg + u32(i)};
        gHelpPtrs[i] = &gHelpRefs[i];
    }
    const MnScrollHelpData d{gHelpPtrs, kHelpTextLines};
    mnScrollHelpSetSub(&d);
    mnScrollHelpSetZ(kPopupDepth);
    logf("menu: help opened");
}
constexpr u32 kMenuTexFile = 0x10F10;   // the disc's menu texture file: its textures are made by id on demand
constexpr u32 kLoadingPictures[3] = {kMnNowLoadingIconTex, kMnNowLoadingIconTexA, kMnNowLoadingSpinnerTex};

// Relights the whole list, not just the two rows that changed, so it also serves to restore the
// look after a page has closed.
void showCursor() {
    mnEasyHelpSetMsg(kRowHelpMsg[gMenu.cursor]);
    for (int i = 0; i < gMenu.count; ++i) mnSampleMenuLightRow(&gMenu.box[i], gMenu.text[i], i == gMenu.cursor);
}

// Hides or shows the rows without deleting them, so the cursor and texts survive a page that takes
// their place.
void showRows(int on) {
    for (int i = 0; i < gMenu.count; ++i) {
        mnBoxSetVisible(&gMenu.box[i], on);
        txtSetVisible(gMenu.text[i], u8(on));
    }
}

int onMove(int pad, int bit, int, int) {
    (void)pad;
    if (!gMenu.enabled) return 0;
    if (gMenu.ask) {
        // State 2 is the window standing open; presses while it opens or closes are used up
        // without effect.
        if (mnMsgWinGetStat(gMenu.ask) != 2) return 1;
        const int to = std::clamp(gMenu.askCursor + (bit == MN_EV_UP ? -1 : 1), 0, kAskChoices - 1);
        if (to != gMenu.askCursor) SD_call(kSoundMenuCursor);
        gMenu.askCursor = to;
        mnMsgWinSetCursor(gMenu.ask, to);
        return 1;
    }
    const int to = std::clamp(gMenu.cursor + (bit == MN_EV_UP ? -1 : 1), 0, gMenu.count - 1);
    if (to != gMenu.cursor) {
        gMenu.cursor = to;
        logf("menu: row %d chosen", to);
        showCursor();
    }
    return 1;
}

int onDecide(int, int, int, int) {
    if (!gMenu.enabled) return 0;
    if (gMenu.ask) {
        if (mnMsgWinGetStat(gMenu.ask) == 2) answer(gMenu.askCursor);
        return 1;
    }
    logf("menu: row %d decided", gMenu.cursor);
    // Play goes through the question first and sets decided only when that is answered with yes.
    // Rows without a popup or page of their own fall to the default and are left for the owner.
    switch (gMenu.cursor) {
    case MN_SAMPLE_PLAY: askPlay(); break;
    case MN_SAMPLE_HELP: openHelp(); break;
    case MN_SAMPLE_CLUBS:
        showRows(0);   // the page takes the rows' place
        mnSampleClubsOpen();
        break;
    case MN_SAMPLE_SETTINGS:
        showRows(0);
        mnSettingsPageOpen();
        break;
    default: gMenu.decided = gMenu.cursor; break;
    }
    return 1;
}

int onLineUp(int, int, int, int) {
    // SQUARE has a meaning only on the question; otherwise 0 is returned, as for a disabled menu.
    if (!gMenu.enabled || !gMenu.ask) return 0;
    if (mnMsgWinGetStat(gMenu.ask) == 2) answer(kAskLineUp);
    return 1;
}

int onCancel(int, int, int, int) {
    if (!gMenu.enabled) return 0;
    if (gMenu.ask) {
        // Backing out of the question counts as No and leaves the menu itself open.
        if (mnMsgWinGetStat(gMenu.ask) == 2) answer(1);
        return 1;
    }
    gMenu.cancelled = 1;
    logf("menu: cancel");
    return 1;
}

}  // namespace

// Only the box changes its look and colour between lit and unlit; the text takes colour 0 either
// way.
void mnSampleMenuLightRow(MnBoxPart* box, TextObj* text, int on) {
    u8 c[4];
    mnUiColorGet(on ? 8 : 4, c);
    mnBoxSetLook(box, on ? kLookChosen : kLookRow);
    mnBoxSetColor(box, c);
    mnUiColorGet(0, c);
    txtSetColor(text, c);
}

// Meant to be called again until it gives 1. The list comes first, then the texture file, then the
// pictures and the rebinding, and each wait returns 0 so that the caller's frame goes on.
int mnSampleMenuPrepare() {
    if (!gListStarted) {
        gListStarted = 1;
        mnResListStart(kScreenList, kScreenListCount);
    }
    if (!mnResListPoll(kScreenList, kScreenListCount)) return 0;
    // The menu parts are kept from the boot; the menu file's copy serves only
    // where the boot's file lacked them.
    if (gTexRequested != 2) {
        if (!gTexRequested) {
            gTexRequested = 1;
            // A file already in memory is not loaded again, but the call still returns 0 and the
            // check for completion falls to the next one.
            if (!txhFileFind(kMenuTexFile)) txhFileLoadHeaps(kMenuTexFile, nullptr);
            return 0;
        }
        if (!fileAllDone()) return 0;
        // Set before the textures are tried, so a missing one is not tried again on later calls
        // and cannot hold the menu up.
        gTexRequested = 2;
        if (!txhFind(kMnPosGlyphTexture) && !txhFileCreateOne(txhFileFind(kMenuTexFile), kMnPosGlyphTexture, memGetCurrentHeap()))
            logf("menu: the position glyph sheet %u is missing", unsigned(kMnPosGlyphTexture));
        if (!txhFind(kMnBoxTexture) && !txhFileCreateOne(txhFileFind(kMenuTexFile), kMnBoxTexture, memGetCurrentHeap())) {
            logf("menu: the menu parts texture %u is missing; boxes draw untextured", unsigned(kMnBoxTexture));
            return 1;
        }
    }
    // The loading screen's icon and spinner come from the same file.
    if (TexFile* f = txhFileFind(kMenuTexFile)) {
        // Pictures that exist already are skipped, which makes this harmless on repeated calls.
        for (u32 id : kLoadingPictures)
            if (!txhFind(id)) txhFileCreateOne(f, id, memGetCurrentHeap());
        if (!txhFind(u32(mstTransPicId()))) txhFileCreateOne(f, u32(mstTransPicId()), memGetCurrentHeap());
    }
    // Layouts loaded before the texture existed bound nothing to it: the
    // status icon's arrows, the clubs page's panel card, the now-playing
    // line's card and the loading screen's and letter box's layouts take it now.
    if (!gRebound) {
        gRebound = 1;
        for (u32 key : {kMnStatIconLayout, kMnClubPanelLayout, kMnJukeLayout, kMnNowLoadingLayout, kMnCinescoLayout})
            if (LayoutRes* l = lytFind(key)) lytRebindTextures(l);
    }
    return 1;
}

void mnSampleMenuOpen(const char* const* rows, int count, int cursor) {
    if (gMenu.open) return;
    // Starting from a clean state matters for the handlers, which test ask and enabled as soon as
    // they are set.
    gMenu = SampleMenu{};
    // At least one row is kept, so the cursor has a valid row even for a count of 0; a null row
    // gets an empty text.
    gMenu.count = std::clamp(count, 1, kMnSampleRows);
    gMenu.cursor = std::clamp(cursor, 0, gMenu.count - 1);
    gMenu.decided = -1;
    gMenu.enabled = 1;
    f32 top = kRowY, gap = kRowGap, h = kRowH;
    // Five rows end at -70 + 4 x 34 + 28 = 94 and keep the normal spacing; six would end at 128
    // and take the closer one.
    if (gMenu.count > 1 && top + f32(gMenu.count - 1) * gap + kRowH > kListBottom) {
        top = kListTop;
        // the last row, gap - 3 high, ends above the bottom
        gap = std::min(kRowGap, f32(int((kListBottom - kListTop + 3.0f) / f32(gMenu.count))));
        h = std::min(kRowH, gap - 3.0f);   // rows closed up this far get thinner, never overlapping
    }
    for (int i = 0; i < gMenu.count; ++i) {
        const f32 y = top + f32(i) * gap;
        mnBoxCreate(&gMenu.box[i], 1, kLookRow);
        const f32 r[4] = {kRowX, y, kRowW, h};
        mnBoxSetRect(&gMenu.box[i], r);
        mnBoxSetZ(&gMenu.box[i], kDepth + 10.0f);
        // Centres a 14-high line in the row: 7 below the top of a 28-high row, 2 above the top of
        // a 10-high one.
        const f32 pos[3] = {kRowX + 16.0f, y + (h - 14.0f) / 2.0f, 0.0f};
        gMenu.text[i] = txtNewAuto(kMenuFont, pos, rows && rows[i] ? rows[i] : "");
        txtSetDepth(gMenu.text[i], kDepth);
    }
    // The slots are kept so that closing removes just these five handlers.
    gMenu.slots[0] = mnPadEvSetDecoded(0, MN_EV_UP, MN_PADEV_PRESSED, onMove);
    gMenu.slots[1] = mnPadEvSetDecoded(0, MN_EV_DOWN, MN_PADEV_PRESSED, onMove);
    gMenu.slots[2] = mnPadEvSetDecoded(0, MN_EV_CROSS, MN_PADEV_PRESSED, onDecide);
    gMenu.slots[3] = mnPadEvSetDecoded(0, MN_EV_TRIANGLE, MN_PADEV_PRESSED, onCancel);
    gMenu.slots[4] = mnPadEvSetDecoded(0, MN_EV_SQUARE, MN_PADEV_PRESSED, onLineUp);
    mnHeaderSetBasis(0, s32(kTitleMsg), 1);
    const MnBtnGuideEntry guide[2] = {{5, 0x7a0006}, {6, 0x7a0007}};   // decide, back
    mnBtnGuideSet(guide, 2);
    gMenu.open = 1;
    logf("menu: sample menu open, %d rows", gMenu.count);
    showCursor();
}

void mnSampleMenuClose() {
    if (!gMenu.open) return;
    mnMsgWinDelete(gMenu.ask);
    mnSettingsPageClose();
    if (mnScrollHelpIsOpen()) mnScrollHelpClose();
    // The clubs page goes before the pad slots are deleted, so its lock on the handlers is already
    // lifted. It does nothing if the page is not open.
    mnSampleClubsClose();
    for (int s : gMenu.slots) mnPadEvDelete(s);
    mnHeaderDelete();
    mnEasyHelpSetText(nullptr);
    mnBtnGuideReset();
    for (int i = 0; i < gMenu.count; ++i) {
        mnBoxDelete(&gMenu.box[i]);
        txtFree(gMenu.text[i]);
    }
    gMenu = SampleMenu{};
}

int mnSampleMenuIsOpen() { return gMenu.open; }
int mnSampleMenuBusy() {
    return gMenu.ask || mnScrollHelpIsOpen() || mnSampleClubsIsOpen() || mnSettingsPageIsOpen() ? 1 : 0;
}

void mnSampleMenuFrame() {
    // The clubs page can close itself within its own frame, so it is asked again afterwards and
    // the rows return on that same frame.
    if (mnSampleClubsIsOpen()) {
        mnSampleClubsFrame();
        if (!mnSampleClubsIsOpen()) showRows(1);
    }
    if (mnSettingsPageFrame() == 1) {
        showRows(1);
        // The cursor's help line and the rows' colours are set afresh once the settings page
        // reports that it is done.
        showCursor();
    }
    if (!gMenu.ask) return;
    mnMsgWinUpdate(gMenu.ask);
    // State 4 is the window fully closed; deleting waits for it so that the closing can play out.
    if (mnMsgWinGetStat(gMenu.ask) == 4) {
        mnMsgWinDelete(gMenu.ask);
        gMenu.ask = nullptr;
    }
}
int mnSampleMenuCursor() { return gMenu.cursor; }
void mnSampleMenuSetEnabled(int on) { gMenu.enabled = on ? 1 : 0; }

int mnSampleMenuTakeDecided() {
    // A closed menu is zeroed and its decided would read as the play row, hence the test of open.
    const int d = gMenu.open ? gMenu.decided : -1;
    gMenu.decided = -1;
    return d;
}

int mnSampleMenuTakeCancelled() {
    const int c = gMenu.cancelled;
    gMenu.cancelled = 0;
    return c;
}

namespace {
// The menu's texture file with every texture made from it; no layout keeps a
// handle of one of them.
void unloadMenuFile() {
    // The loading screen lets go of its pictures before the file is unloaded, and the layouts are
    // bound again afterwards so that none keeps a handle to a texture that went with it.
    if (!txhFileFind(kMenuTexFile)) return;
    mnNowLoadingForgetPictures();
    txhFileUnload(kMenuTexFile);
    lytRebindAllTextures();
}
void dropTextures() {
    // This may unload the file already, in which case the next call finds nothing and returns.
    // Both flags are then cleared so that the next preparation loads and binds from the start.
    mnSampleMenuLoadingPicturesDrop();
    unloadMenuFile();
    gTexRequested = 0;
    gRebound = 0;
}
}  // namespace

// The menu closes first, so its boxes and texts are gone before their textures are.
void mnSampleMenuRelease() {
    mnSampleMenuClose();
    if (gListStarted) mnResListRelease(kScreenList, kScreenListCount);
    gListStarted = 0;
    dropTextures();
}

void mnSampleMenuDropTextures() {
    // Refuses while something could still draw from the file. The resource list stays held, so a
    // later preparation has just the textures to bring back.
    if (gMenu.open || mnNowLoadingIsActive() || !txhFileFind(kMenuTexFile)) return;
    dropTextures();
}

// Resets the flags and pointers without releasing anything; whatever they stood for is taken to be
// gone.
void mnSampleMenuForget() {
    mnSampleClubsForget();
    mnSettingsPageForget();
    gMenu = SampleMenu{};
    gTexRequested = 0;
    gListStarted = 0;
    gRebound = 0;
    gLoadingOwn = 0;
}

// Polled until it gives 1. A file that is already in memory leaves bit 0 clear, so the drop will
// release the pictures but not a file that was loaded for the menu.
int mnSampleMenuLoadingPictures() {
    if (txhFind(kMnNowLoadingSpinnerTex)) return 1;
    TexFile* f = txhFileFind(kMenuTexFile);
    if (!f) {
        // The bit keeps later polls from requesting the file a second time while it loads.
        if (!(gLoadingOwn & 1)) {
            gLoadingOwn |= 1;
            txhFileLoadHeaps(kMenuTexFile, nullptr);
        }
        if (!fileAllDone() || !(f = txhFileFind(kMenuTexFile))) return 0;
    }
    for (u32 id : kLoadingPictures)
        if (!txhFind(id)) txhFileCreateOne(f, id, memGetCurrentHeap());
    gLoadingOwn |= 2;
    return txhFind(kMnNowLoadingSpinnerTex) ? 1 : 0;
}

// With both bits set the pictures and the file go; with bit 1 alone just the pictures go, and with
// neither nothing is released.
void mnSampleMenuLoadingPicturesDrop() {
    mnNowLoadingForgetPictures();
    if (gLoadingOwn & 2)
        for (u32 id : kLoadingPictures) txhReleaseById(id);
    if (gLoadingOwn & 1) unloadMenuFile();
    gLoadingOwn = 0;
}
