/*
 * Runs a modal page on which the pad walks a grid of club emblems, with everything held in one
 * file-wide state. Opening builds the parts, draws the first page and locks the pad handlers
 * beneath before setting its own. The handlers change the choice at once but merely mark a close;
 * the per-frame step carries it out and also runs the detail panel's fades. Moves and decisions
 * are refused while the panel is up, so the panel's text callback can read the current choice.
 */
#include "menu/sample_clubs.h"

#include "console/log.h"
#include "football/players.h"
#include "football/squads.h"
#include "football/teams.h"
#include "gfx2d/text_object.h"
#include "menu/arrow_box.h"
#include "menu/common_cursor.h"
#include "menu/comparison_list.h"
#include "menu/emblem_grid.h"
#include "menu/layout_fade.h"
#include "menu/node_arrays.h"
#include "menu/pad_events.h"
#include "menu/scroll_list.h"
#include "players/kit_previews_page.h"
#include "players/menu_models_preview.h"
#include "sound/sound_front.h"

#include <algorithm>

namespace {

constexpr u32 kFirstClub = 67, kClubs = 135;   // teams 67..201
constexpr int kColumns = 4, kRows = 2, kPage = kColumns * kRows;
constexpr f32 kGridX = -232, kGridY = -64, kPitchX = 62, kPitchY = 56;
constexpr int kCompareRows = 5;   // the first five abilities of the club's first two players
constexpr f32 kDepth = 1000;   // behind the faded panel, which sits at 875

// The zeroed state means closed, so opening and closing both reset the whole struct. The pointers
// are owned from opening to closing.
struct Clubs {
    int open;
    int closing;
    int index;   // 0..134
    MnEmblemGrid* grid;
    MnScrollWork* scroll;
    MnCmncsrWork* cursor;
    MnArrowBox* arrows;
    TextObj* name;
    MnCmpList* compare;
    MnNodeSet* panel;
    int panelState;   // 0 none, 1 fading in or shown, 2 fading out
};
Clubs gClubs{};

// Index 0 is team 67 and index 134 is team 201; the range is the caller's to keep.
u32 teamOf(int index) { return kFirstClub + u32(index); }

// Refills the cells from the scroll's top row. With top 32 they cover indices 128 to 135, and 135
// is past the last club, so that cell gets the empty team.
void fillPage() {
    const int top = gClubs.scroll ? gClubs.scroll->top : 0;
    for (int i = 0; i < kPage; ++i) {
        const int index = top * kColumns + i;
        mnEmblemCellSetTeam(mnEmblemGridGetCell(gClubs.grid, i), index < int(kClubs) ? teamOf(index) : kEmblemEmptyTeam);
        mnEmblemCellSetShadow(mnEmblemGridGetCell(gClubs.grid, i), 1);
    }
}

void comparePlayers() {
    const u32 team = teamOf(gClubs.index);
    for (int side = 0; side < 2; ++side) {
        // An id of 0 stands for no player, and that side is then passed null instead of abilities.
        const u32 id = dbSquadPlayerId(TeamId(team), u32(side), 0);
        mnCmpListSetSide(gClubs.compare, side, id ? dbPlayerAbilities(id) : nullptr);
    }
    mnCmpListRefresh(gClubs.compare);
}

// The club's first outfield player in 3D, in a window beside the comparison.
constexpr f32 kModelWindow[4] = {150, 26, 80, 72};
constexpr f32 kKitPlace[2] = {110, 24}, kKitW = 30, kKitH = 24;   // its kit beside it
u32 modelPlayer() { return dbSquadPlayerId(TeamId(teamOf(gClubs.index)), 1, 0); }

void showChoice() {
    // The cursor wants a cell of the visible page, so the scrolled rows are taken off: club index
    // 9 with top row 1 is cell 5.
    const int top = gClubs.scroll ? gClubs.scroll->top : 0;
    f32 r[4];
    if (mnEmblemGridGetCellRect(gClubs.grid, r, gClubs.index - top * kColumns)) mnCmncsrSetRect(gClubs.cursor, r);
    const char* n = dbTeamName(TeamId(teamOf(gClubs.index)), 0, 0);
    txtSetString(gClubs.name, n ? n : "");
    comparePlayers();
}

int onMove(int, int bit, int, int) {
    // A press is swallowed while the panel is up or the list still scrolls, so one step's
    // scrolling ends before the next begins.
    if (!gClubs.open || gClubs.closing || gClubs.panelState || mnScrollIsMoving(gClubs.scroll)) return 1;
    const int step = bit == MN_EV_LEFT ? -1 : bit == MN_EV_RIGHT ? 1 : bit == MN_EV_UP ? -kColumns : kColumns;
    // Steps run through the list, not within a row: left from index 4 lands on 3, the end of the
    // row above, and down from 132 gives 136, held at 134.
    const int to = std::clamp(gClubs.index + step, 0, int(kClubs) - 1);
    if (to == gClubs.index) return 1;
    SD_call(kSoundMenuCursor);
    // Setting the cursor can scroll the list, so the old top is kept first and the emblems are
    // refilled only if it changed.
    const int oldTop = gClubs.scroll->top;
    gClubs.index = to;
    mnScrollSetCursor(gClubs.scroll, to / kColumns, 0);
    if (gClubs.scroll->top != oldTop) fillPage();
    showChoice();
    // modelPlayer reads the stored index, so this has to follow its update.
    mmsPreviewSetPlayer(teamOf(to), modelPlayer());
    aprPagePreviewSetTeam(teamOf(to));
    logf("menu: club %u chosen", unsigned(teamOf(to)));
    return 1;
}

const char* clubName(const char*) { return dbTeamName(TeamId(teamOf(gClubs.index)), 0, 0); }

int onDecide(int, int, int, int) {
    if (!gClubs.open || gClubs.closing || gClubs.panelState) return 1;
    gClubs.panel = mnNodeSetCreate(kMnClubPanelLayout, 0);
    // Without an instance the panel is dropped and panelState stays 0, so the page goes on
    // answering the pad.
    if (!mnNodeSetInst(gClubs.panel)) {
        mnNodeSetFree(gClubs.panel);
        gClubs.panel = nullptr;
        return 1;
    }
    static const MnNodeTextEntry kTexts[2] = {{0, clubName, 1}, {1, nullptr, 2}};
    MnNodeSetDesc d{};
    d.texts = kTexts, d.textCount = 2;
    mnNodeSetBuild(gClubs.panel, &d, 0);
    mnNodeSetSetAlpha(gClubs.panel, 255);   // the fade works on the opacity
    mnNodeSetSetLayer(gClubs.panel, 1);     // over the page
    SD_call(kSoundMenuDecide);
    gClubs.panelState = 1;
    logf("menu: club %u panel opened", unsigned(teamOf(gClubs.index)));
    return 1;
}

// Peels off one layer per press: the first starts the panel's fade, presses during the fade are
// ignored, and one after it marks the page as closing.
int onClose(int, int, int, int) {
    if (!gClubs.open || gClubs.closing) return 1;
    if (gClubs.panelState == 1) {   // the panel goes first
        SD_call(kSoundMenuCancel);
        gClubs.panelState = 2;
        return 1;
    }
    if (gClubs.panelState) return 1;
    SD_call(kSoundMenuCancel);
    gClubs.closing = 1;
    return 1;
}

}  // namespace

void mnSampleClubsOpen() {
    if (gClubs.open) return;
    gClubs = Clubs{};
    const f32 rect[4] = {kGridX, kGridY, kPitchX, kPitchY};
    gClubs.grid = mnEmblemGridCreate(2, rect, kColumns, kRows);
    mnEmblemGridSetZ(gClubs.grid, kDepth);
    // 135 clubs in rows of 4 round up to 34 rows, the last holding three.
    gClubs.scroll = mnScrollSetSub(0, int((kClubs + kColumns - 1) / kColumns), kRows, 1, kGridY, kPitchY);
    gClubs.cursor = mnCmncsrSetSub(3);
    mnCmncsrSetZ(gClubs.cursor, kDepth - 10);
    const f32 box[3] = {-232, 64, 232};
    gClubs.arrows = mnArrowBoxCreate(0, box);
    mnArrowBoxSetZ(gClubs.arrows, kDepth - 10);
    mnArrowBoxSetAnim(gClubs.arrows, 0);
    mnArrowBoxSetVisible(gClubs.arrows, 1);
    const f32 pos[4] = {-216, 64, 0, 0};
    gClubs.name = txtNewAuto(38, pos, "");
    txtSetBox(gClubs.name, 200, 16);
    txtSetHAlign(gClubs.name, 1);
    txtSetDepth(gClubs.name, kDepth - 10);
    const f32 cmp[4] = {10, -60, 0, 18};
    gClubs.compare = mnCmpListCreate(1, cmp, kCompareRows);
    mnCmpListSetTwoSided(gClubs.compare, 1);
    mnCmpListSetZ(gClubs.compare, kDepth - 10);
    for (int i = 0; i < kCompareRows; ++i) mnCmpRowSetup(mnCmpListGetRow(gClubs.compare, i), MN_CMP_ABILITY, i);
    mnCmpListSelect(gClubs.compare, 0);
    // These two read the grid, scroll, cursor, name and comparison, so they come after all of
    // those are made.
    fillPage();
    showChoice();
    mmsPreviewOpen(teamOf(gClubs.index), modelPlayer(), kModelWindow);
    aprPagePreviewOpen(teamOf(gClubs.index), kKitPlace, kKitW, kKitH, kDepth - 10);
    // The screen beneath waits while the page is up.
    mnPadEvLockAll();
    for (int bit : {MN_EV_UP, MN_EV_DOWN, MN_EV_LEFT, MN_EV_RIGHT}) mnPadEvSetDecoded(0, bit, MN_PADEV_REPEAT, onMove);
    mnPadEvSetDecoded(0, MN_EV_TRIANGLE, MN_PADEV_PRESSED, onClose);
    mnPadEvSetDecoded(0, MN_EV_CROSS, MN_PADEV_PRESSED, onDecide);
    gClubs.open = 1;
    logf("menu: clubs opened, %u clubs", unsigned(kClubs));
}

int mnSampleClubsIsOpen() { return gClubs.open; }
int mnSampleClubsChosen() { return gClubs.open ? int(teamOf(gClubs.index)) : -1; }

void mnSampleClubsFrame() {
    if (!gClubs.open) return;
    mmsPreviewFrame();
    aprPagePreviewFrame();
    // In state 1 the fade-in is stepped on each frame. In state 2 the panel is freed once the
    // fade-out reports its end, and state 0 lets moves through again.
    if (gClubs.panelState == 1) {
        mnFadeInStep(mnNodeSetInst(gClubs.panel));
    } else if (gClubs.panelState == 2 && mnFadeOutStep()) {
        mnNodeSetFree(gClubs.panel);
        gClubs.panel = nullptr;
        gClubs.panelState = 0;
        logf("menu: club panel closed");
    }
    if (gClubs.closing) mnSampleClubsClose();
}

void mnSampleClubsClose() {
    if (!gClubs.open) return;
    // Clearing comes before unlocking: the handlers beneath are still locked at this point, so
    // they are spared.
    mnPadEvClearUnlocked();
    mnPadEvUnlockAll();
    if (gClubs.panel) {
        // The page can be closed from outside in mid-fade, so the fade is stopped before the
        // layout it works on is freed.
        mnFadeCancel();
        mnNodeSetFree(gClubs.panel);
    }
    mnEmblemGridDelete(gClubs.grid);
    mnScrollDelete(gClubs.scroll);
    mnCmncsrDelete(gClubs.cursor);
    mnArrowBoxDelete(gClubs.arrows);
    txtFree(gClubs.name);
    mnCmpListDelete(gClubs.compare);
    mmsPreviewClose();
    aprPagePreviewClose();
    gClubs = Clubs{};
    logf("menu: clubs closed");
}

// Drops the pointers without freeing anything, unlike the close; it is for a start where they no
// longer mean anything.
void mnSampleClubsForget() {
    gClubs = Clubs{};
    mmsPreviewForget();
    aprPagePreviewForget();
}
