// The team select part's life: creation with its handlers, cursors, grid and
// arrow box, the task that draws it on a redraw, and its deletion.
#include "screens/setup/team_select.h"

#include "football/teams.h"
#include "football/user_data.h"
#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "gfx2d/texture_handle.h"
#include "menu/arrow_box.h"
#include "menu/common_cursor.h"
#include "menu/menu_task.h"
#include "menu/pad_events.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

constexpr int kFont = 38;
constexpr f32 kCellW = 88, kCellH = 26;
constexpr u8 kWhite[4] = {255, 255, 255, 255};

// Both panes use this grid: x is centred on rect[0], and r receives x, y, width and height. Cell 7
// is column 2 of row 1, so it starts at rect[0] - 220 + 176 = rect[0] - 44 and rect[1] - 39 + 26 =
// rect[1] - 13. The size is 4 less than the pitch each way, which leaves a gap between neighbours.
void cellRect(const MnTsWork* w, int cell, f32* r) {
    r[0] = w->rect[0] - kCellW * 2.5f + kCellW * f32(cell % kTsColumns);
    r[1] = w->rect[1] - kCellH * 1.5f + kCellH * f32(cell / kTsColumns);
    r[2] = kCellW - 4;
    r[3] = kCellH - 4;
}

// Never returns null, so the result can go straight to a text object. The empty id is caught
// before the lookup, and which id counts as empty also picks the lookup's second argument.
const char* teamText(u32 team) {
    if (team == Mn_Ts_EmptyTeam()) return "";
    const char* n = dbTeamName(TeamId(team), Mn_Ts_EmptyTeam() == 144 ? 1 : 0, 0);
    return n ? n : "";
}

// The rectangle is set even when the cursor ends up hidden. A hidden screen overrides on.
void placeCursor(MnCmncsrWork* c, const MnTsWork* w, int cell, int on) {
    if (!c) return;
    f32 r[4];
    cellRect(w, cell, r);
    mnCmncsrSetRect(c, r);
    mnCmncsrSetVisible(c, on && w->shown);
}

constexpr f32 kIconSize = 16;

// The icon texture of a category word, made from the menu's texture file the
// first time a screen shows it; null for no icon.
TexHandle* iconTexture(MnTsWork* w, s32 word) {
    // Both -1 (empty category) and 0 (no icon) stop here, before the signed word is converted to
    // unsigned.
    if (word <= 0) return nullptr;
    // A texture that already exists is used without setting a bit in iconsMade, so Mn_Ts_Delete
    // leaves it alone.
    if (TexHandle* t = txhFind(u32(word))) return t;
    // The subtraction is unsigned, so one comparison rejects ids on both sides of the range:
    // 0x4EE0 gives 6 and passes, while 0x4ED9 wraps to 0xFFFFFFFF and fails.
    const u32 i = u32(word) - kTsFirstIcon;
    if (i >= kTsIconCount) return nullptr;
    if (!txhFileCreateOne(txhFileFind(kTsIconFile), u32(word), memGetCurrentHeap())) return nullptr;
    w->iconsMade |= 1u << i;
    return txhFind(u32(word));
}

void showIcon(MnTsWork* w, int n, s32 word, f32 x, f32 y) {
    Sprite* s = w->icon[n];
    if (!s) return;
    // While the screen is hidden no texture is looked up or made; the sprite is just switched off.
    TexHandle* t = w->shown ? iconTexture(w, word) : nullptr;
    sprSetVisible(s, t ? 1 : 0);
    if (!t) return;
    sprSetTexture(s, t);
    const f32 pos[4] = {x, y, 0, 0}, rect[4] = {0, 0, kIconSize, kIconSize};
    sprSetPos(s, pos);
    sprSetRect(s, rect);
}

void hideIcons(MnTsWork* w) {
    for (Sprite* s : w->icon)
        if (s) sprSetVisible(s, 0);
}

void drawTeamPane(MnTsWork* w) {
    const MnTsCursor& k = w->cursor[w->player & 1];
    const MnTsCategory& cat = w->cat[k.category];
    for (int s = 0; s < kTsSlots; ++s) {
        if (!w->cell[s]) continue;
        txtSetString(w->cell[s], teamText(cat.team[s]));
        // A marked team, whichever mark it has, takes the second RGBA colour once coloursSet is on
        // and the first one before that. Free teams stay white.
        const u8* colour = cat.mark[s] ? (w->coloursSet ? w->colour + 4 : w->colour) : kWhite;
        txtSetColor(w->cell[s], colour);
        txtSetVisible(w->cell[s], u8(w->shown));
    }
    if (w->title) txtSetString(w->title, cat.name);
    // The category pane's icons may still be up from the last draw, so all go off before the
    // title's own is shown.
    hideIcons(w);
    showIcon(w, kTsCategories, cat.word, w->rect[0] - 100 - kIconSize - 4, w->rect[1] - 74);
    const u32 team = Mn_Ts_GetSlotTeam(w);
    if (w->teamName) {
        // Kind 1 leaves the name line blank; other kinds name the team under the current player's
        // cursor.
        const char* n = w->kind == 1 ? nullptr : teamText(team);
        txtSetString(w->teamName, n ? n : "");
    }
    for (int p = 0; p < 2; ++p) {
        const MnTsCursor& c = w->cursor[p];
        // A player's own cursor shows only once that player has decided, and only while the
        // category on display is the one holding the choice.
        placeCursor(w->playerCursor[p], w, c.slot, c.category == k.category && c.decided);
    }
    placeCursor(w->centreCursor, w, k.slot, 1);
    if (w->arrows) mnArrowBoxSetVisible(w->arrows, w->shown);
}

// The same 20 text cells now stand for categories, so the cell index is the category number.
void drawCategoryPane(MnTsWork* w) {
    const MnTsCursor& k = w->cursor[w->player & 1];
    for (int c = 0; c < kTsCategories; ++c) {
        if (!w->cell[c]) continue;
        txtSetString(w->cell[c], w->cat[c].word == -1 ? "" : w->cat[c].name);
        // Only slots 0 and 1 are looked at: a category is dimmed when its first team is marked and
        // its second slot is empty, as with a category of one team.
        txtSetColor(w->cell[c], w->cat[c].mark[0] && w->cat[c].team[1] == Mn_Ts_EmptyTeam() ? w->colour : kWhite);
        txtSetVisible(w->cell[c], u8(w->shown));
    }
    // Each category's icon stands at the right end of its cell.
    hideIcons(w);
    for (int c = 0; c < kTsCategories; ++c) {
        f32 r[4];
        cellRect(w, c, r);
        showIcon(w, c, w->cat[c].word, r[0] + r[2] - kIconSize - 2, r[1] + 3);
    }
    const int g = Mn_Ts_GroupOf(k.category);
    // Category 7 is in group 1 and shows line[1], or its own name when flagB is set. Group 255
    // falls back to line[0], which keeps the index inside the three lines.
    if (w->title) txtSetString(w->title, w->flagB && g < 3 ? w->cat[k.category].name : w->line[g < 3 ? g : 0]);
    if (w->teamName) txtSetString(w->teamName, "");
    for (MnCmncsrWork* c : w->playerCursor)
        if (c) mnCmncsrSetVisible(c, 0);
    placeCursor(w->centreCursor, w, k.category, w->flagA ? w->shown : 1);
    if (w->arrows) mnArrowBoxSetVisible(w->arrows, 0);
}

// The task's work area holds just a pointer to the screen's work, hence the extra step through it.
int tsTaskMain(void* work) { return Mn_Ts_Main(*static_cast<MnTsWork**>(work)); }

}  // namespace

// Returns null for a pad outside 0 to 7 or when memory runs out; otherwise the caller ends the
// screen with Mn_Ts_Delete. Parts that could not be created stay null, which is why later code
// tests each before use.
MnTsWork* Mn_Ts_Init(int kind, int pad, const f32* rect) {
    if (pad < 0 || pad > 7) return nullptr;
    // The zeroed memory matters: it starts the screen on the category pane with both cursors at 0,
    // no icon bits set and null part pointers.
    auto* w = static_cast<MnTsWork*>(memCallocAny(1, sizeof(MnTsWork)));
    if (!w) return nullptr;
    w->kind = kind == 0 ? 2 : kind;
    w->pad = pad;
    w->rect[0] = rect ? rect[0] : 0;
    w->rect[1] = rect ? rect[1] : 0;
    w->rect[2] = rect ? rect[2] : 500;
    w->depth = w->rect[2];
    w->shown = 1;
    w->gridCols = kTsColumns;
    w->gridRows = kTsRows;
    for (MnTsCategory& c : w->cat) {
        // The empty id is copied in here, so Mn_Ts_SetEmptyKind has to come first; after a later
        // change teamText would no longer recognise these slots as empty.
        for (u32& t : c.team) t = Mn_Ts_EmptyTeam();
        std::strcpy(c.name, "NONE");
        c.word = -1;
    }
    // Two RGBA colours: grey, then white.
    static constexpr u8 kColours[8] = {128, 128, 128, 255, 255, 255, 255, 255};
    std::memcpy(w->colour, kColours, 8);
    if (LayoutRes* l = lytFind(kTsLayout)) {
        lytRebindTextures(l);   // the menu parts' sheet may have come after the layout
        w->inst[0] = lytNewInst(l);
        if (w->inst[0]) {
            const f32 pos[4] = {w->rect[0], w->rect[1], w->inst[0]->pos[2], w->inst[0]->pos[3]};
            lytSetPos(w->inst[0], pos);
            lytSetVisible(w->inst[0], 1);
        }
    }
    const f32 boxRect[4] = {w->rect[0] - 120, w->rect[1] - 74, 240, 16};
    w->arrows = mnArrowBoxCreate(0, boxRect);
    if (w->arrows) {
        mnArrowBoxSetZ(w->arrows, w->depth - 1);
        mnArrowBoxSetVisible(w->arrows, 0);
    }
    // Previous and next category are registered for both press and repeat, the four directions for
    // repeat only, decide and cancel for press only.
    struct { int bit, kind; MnPadEvHandler fn; } kHandlers[10] = {
        {1, MN_PADEV_REPEAT, Mn_Ts_PadDown},          {0, MN_PADEV_REPEAT, Mn_Ts_PadUp},
        {2, MN_PADEV_REPEAT, Mn_Ts_PadRight},         {3, MN_PADEV_REPEAT, Mn_Ts_PadLeft},
        {5, MN_PADEV_PRESSED, Mn_Ts_PadDecide},       {6, MN_PADEV_PRESSED, Mn_Ts_PadCancel},
        {7, MN_PADEV_PRESSED, Mn_Ts_PadPrevCategory}, {8, MN_PADEV_PRESSED, Mn_Ts_PadNextCategory},
        {7, MN_PADEV_REPEAT, Mn_Ts_PadPrevCategory},  {8, MN_PADEV_REPEAT, Mn_Ts_PadNextCategory}};
    for (int i = 0; i < 10; ++i) w->handler[i] = mnPadEvSet(pad, kHandlers[i].bit, kHandlers[i].kind, kHandlers[i].fn, w);
    for (int s = 0; s < kTsSlots; ++s) {
        f32 r[4];
        cellRect(w, s, r);
        const f32 pos[3] = {r[0] + 2, r[1] + 4, w->depth};
        w->cell[s] = txtNewAuto(kFont, pos, "");
        if (w->cell[s]) txtSetBox(w->cell[s], r[2], r[3]);
        if (w->cell[s]) txtSetShrink(w->cell[s]);
    }
    const f32 titlePos[3] = {w->rect[0] - 100, w->rect[1] - 74, w->depth};
    w->title = txtNewAuto(kFont, titlePos, "");
    const f32 namePos[3] = {w->rect[0] - 200, w->rect[1] + 72, w->depth};
    w->teamName = txtNewAuto(kFont, namePos, "");
    for (MnCmncsrWork*& c : w->playerCursor) {
        c = mnCmncsrSetSub(8);
        if (c) mnCmncsrSetVisible(c, 0);
    }
    w->centreCursor = mnCmncsrSetSub(8);
    if (w->centreCursor) {
        mnCmncsrSetZ(w->centreCursor, w->depth - 1);
        mnCmncsrSetVisible(w->centreCursor, 0);
    }
    w->icons = sprListNew();
    if (w->icons) {
        sprListSetKind(w->icons, SPR_TEXTURED);
        sprListSetVisible(w->icons, 1);
        sprListSetDepth(w->icons, w->depth);
        for (Sprite*& i : w->icon) {
            i = sprListAdd(w->icons);
            if (i) sprSetVisible(i, 0);
        }
    }
    w->task = mnTaskCreate(nullptr, tsTaskMain, nullptr, sizeof(MnTsWork*), 0, "Mn_Ts_Init");
    if (w->task) {
        *static_cast<MnTsWork**>(mnTaskGetWork(w->task)) = w;
        mnTaskListAdd(mnTaskHookList(), w->task);
    }
    w->redraw = 1;
    return w;
}

// Drawing happens only when redraw is set, so code that changes something visible must set it. The
// pad's flags are cleared on every run, drawn or not.
int Mn_Ts_Main(void* work) {
    MnTsWork* w = static_cast<MnTsWork*>(work);
    if (!w) return 0;
    w->built = 1;
    if (w->redraw) {
        if (w->pane) drawTeamPane(w);
        else drawCategoryPane(w);
        w->redraw = 0;
    }
    Mn_Ts_ClearPad(w->pad);
    return 0;
}

// The handlers go first and the memory last, because the handlers and the task both hold a pointer
// to w.
void Mn_Ts_Delete(MnTsWork* w) {
    if (!w) return;
    for (s32& h : w->handler)
        if (h > 0) mnPadEvDelete(h), h = 0;
    Mn_Ts_ClearPad(w->pad);
    for (TextObj*& t : w->cell)
        if (t) txtFree(t), t = nullptr;
    if (w->title) txtFree(w->title);
    if (w->teamName) txtFree(w->teamName);
    for (MnCmncsrWork* c : w->playerCursor)
        if (c) mnCmncsrDelete(c);
    if (w->centreCursor) mnCmncsrDelete(w->centreCursor);
    if (w->arrows) mnArrowBoxDelete(w->arrows);
    for (LayoutInst* i : w->inst)
        if (i) lytFreeInst(i);
    // The sprites go before the textures they were given. With iconsMade at 5, bits 0 and 2, the
    // loop below releases 0x4EDA and 0x4EDC.
    if (w->icons) sprListFree(w->icons);
    // Icon textures this screen made go with it; the file stays the menu's.
    for (u32 i = 0; i < kTsIconCount; ++i)
        if (w->iconsMade >> i & 1) txhFileReleaseOne(txhFileFind(kTsIconFile), kTsFirstIcon + i);
    if (w->task) mnTaskKill(w->task);
    memFree(w);
}

Sprite* Mn_Ts_IconSprite(const MnTsWork* w, int n) { return w && n >= 0 && n <= kTsCategories ? w->icon[n] : nullptr; }

void Mn_Ts_SetLayer(MnTsWork* w, int layer) {
    if (!w) return;
    w->layer = layer;
    for (TextObj* t : w->cell)
        if (t) txtSetLayer(t, u8(layer));
    if (w->title) txtSetLayer(w->title, u8(layer));
    if (w->teamName) txtSetLayer(w->teamName, u8(layer));
    for (MnCmncsrWork* c : w->playerCursor)
        if (c) mnCmncsrSetLayer(c, layer);
    if (w->centreCursor) mnCmncsrSetLayer(w->centreCursor, layer);
    if (w->arrows) mnArrowBoxSetLayer(w->arrows, layer);
    if (w->icons) sprListSetLayer(w->icons, layer);
}

// Only x and y are taken from rect; the depth stays. Cell cursors and icons get their new places
// from the redraw.
f32 Mn_Ts_Move(MnTsWork* w, const f32* rect) {
    if (!w || !rect) return 1.0f;
    // The shift must be taken before rect is overwritten, since the arrow box moves relative to
    // where it is: from (0, 0) to (30, 10), a box at (-120, -74) lands at (-90, -64).
    const f32 dx = rect[0] - w->rect[0], dy = rect[1] - w->rect[1];
    w->rect[0] = rect[0];
    w->rect[1] = rect[1];
    for (int s = 0; s < kTsSlots; ++s) {
        f32 r[4];
        cellRect(w, s, r);
        if (w->cell[s]) txtSetPos(w->cell[s], r[0] + 2, r[1] + 4);
    }
    if (w->title) txtSetPos(w->title, w->rect[0] - 100, w->rect[1] - 74);
    if (w->teamName) txtSetPos(w->teamName, w->rect[0] - 200, w->rect[1] + 72);
    if (w->arrows) {
        f32 p[2];
        mnArrowBoxGetPos(w->arrows, p);
        const f32 to[2] = {p[0] + dx, p[1] + dy};
        mnArrowBoxSetPos(w->arrows, to);
    }
    w->redraw = 1;
    return 1.0f;
}

void Mn_Ts_SetDecidedLook(MnTsWork* w, int decided) {
    if (!w) return;
    const int state = decided ? 2 : 0;
    for (MnCmncsrWork* c : w->playerCursor)
        if (c) mnCmncsrSetState(c, state);
    if (w->centreCursor) mnCmncsrSetState(w->centreCursor, state);
    if (w->arrows) mnArrowBoxSetAnim(w->arrows, decided ? 0 : 1);
    w->redraw = 1;
}
