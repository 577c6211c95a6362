/*
 * Draws the points display from the rows, scroll position and flags in lpdState(), which it reads
 * but never changes. lpdViewOpen builds the layout instances, texts, icons, cursor, header and
 * scroll bar once; lpdViewRefresh then copies the current values into them, and lpdViewClose frees
 * them and empties gV and gBar. There are at most eight row views: scrolling changes which data
 * row a view shows, not the objects. The list's layout must be loaded before opening, or no rows
 * are drawn.
 */
#include "net/session_points_view.h"

#include "console/log.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/widget.h"
#include "menu/common_cursor.h"
#include "menu/header.h"
#include "menu/message_window.h"
#include "net/session_points.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr u32 kLayoutList = 0x102C0;
constexpr u32 kIconTexture = 20048;
constexpr f32 kDepth = -50000.0f, kHeaderDepth = -51000.0f;
constexpr int kLayer = 3;
constexpr u32 kTitleMsg = 0x000A00D7, kLineMsg = 0x006C0019, kNoTextMsg = 0x006C0000, kRecordMsg = 0x000A00D6;
constexpr u32 kRowTextMsg = 0x006C0003;   // the default text of a row
constexpr f32 kRootRect[4] = {-256, -224, 512, 448};
constexpr u8 kWhite[4] = {255, 255, 255, 255};
constexpr u8 kYellow[4] = {255, 255, 0, 255};
// Animations of the layout, and the boxes of a row: name, label, points, gain.
enum : int { kAnimPanel = 0, kAnimRows = 1, kAnimList = 2, kAnimRow = 3 };
constexpr u32 kOwnBoxes[4] = {0, 1, 2, 3}, kRowBoxes[4] = {5, 6, 7, 8};
constexpr u32 kLineBox = 4, kOwnIconAnchor = 0, kBarAnchor = 1, kCursorAnchor = 2, kFirstRowAnchor = 3, kRowIconAnchor = 10;

// One shown row: its four texts and its icon.
struct RowView {
    // Borrowed: the rows instance for row 0, an attached child's object for the others.
    // lpdViewClose releases both through View.
    LayoutInst* inst = nullptr;
    LayoutAttach* text[4] = {};
    LayoutAttach* iconAttach = nullptr;
    Sprite* icon = nullptr;
};

struct View {
    bool open = false;
    // Row views in use, 1 to 8, fixed when the display opens.
    int rows = 0;
    LayoutInst* panel = nullptr;
    LayoutInst* rowsInst = nullptr;
    LayoutInst* list = nullptr;
    LayoutAttach* line = nullptr;
    // Entry 0 stays null, as row 0 lies on rowsInst itself.
    LayoutAttach* child[kLpdVisible] = {};
    RowView row[kLpdVisible];
    MnCmncsrWork* cursor = nullptr;
    MnMsgWinWork* record = nullptr;
    // Set once closing was asked for, because lpdViewCloseRecord is called on every frame of the
    // count.
    bool recordClosing = false;
};
View gV;
// The scroll bar's widgets: made once, freed with the display.
struct BarTree {
    Widget* root = nullptr;
    Widget* group = nullptr;
    Widget* bar = nullptr;
};
BarTree gBar;

// The cast is unchecked, so pass only attachments made by attachText, or null.
TextObj* textOf(LayoutAttach* a) { return a ? static_cast<TextObj*>(a->object) : nullptr; }

// Gives null without a layout, which the callers carry on as a missing piece. The instance starts
// at frame 0.
LayoutInst* newInst(LayoutRes* l, int anim) {
    LayoutInst* i = l ? lytNewInst(l) : nullptr;
    if (!i) return nullptr;
    lytSetAnim(i, anim);
    lytSetFrame(i, 0);
    lytSetPlayState(i, 0);
    lytSetDepth(i, kDepth);
    lytSetLayer(i, kLayer);
    lytSetVisible(i, 1);
    return i;
}

LayoutAttach* attachText(LayoutInst* inst, u32 box, const char* s) {
    LayoutAttach* a = inst ? lytAttachText(inst, box, s) : nullptr;
    if (TextObj* t = textOf(a)) {
        // The text takes the instance's depth at this moment, so that depth must be set before any
        // text is attached.
        txtSetDepth(t, lytGetDepth(inst));
        txtSetLayer(t, kLayer);
    }
    return a;
}

void setText(LayoutAttach* a, const char* s) {
    TextObj* t = textOf(a);
    if (!t) return;
    const char* now = txtGetString(t);
    // The refresh runs frame after frame, so the string is set only when it differs. The new
    // string must not be null.
    if (std::string_view(now ? now : "") != s) txtSetString(t, s);
}

void setIcon(RowView& v, s32 icon) {
    if (!v.icon) return;
    s32 u = 0, w = 0;
    lpdIconCell(icon, &u, &w);
    // Cells lie 29 by 16 apart and 28 by 15 is shown of each. Icon value 8 gives cell 13, so the
    // corner is at 29, 80.
    const s16 uv[4] = {s16(u), s16(w), 28, 15};
    sprSetUvRect(v.icon, uv);
}

void makeRow(RowView& v, LayoutInst* inst, const u32* boxes, u32 iconAnchor) {
    v.inst = inst;
    for (int k = 0; k < 4; ++k) v.text[k] = attachText(inst, boxes[k], "");
    if (TextObj* gain = textOf(v.text[3])) txtSetColor(gain, kYellow);
    TexHandle* tex = txhFind(kIconTexture);
    // Without the texture or the anchor's attachment the icon stays null, and setIcon then does
    // nothing.
    if (inst && tex && (v.iconAttach = lytAttachSprites(inst, iconAnchor)))
        if ((v.icon = lytAttachSpritesAdd(v.iconAttach))) sprSetTexture(v.icon, tex);
}

// A row nobody could name shows the default text of a row.
const char* shownName(const PointsRow& r) {
    if (r.name[0]) return r.name;
    const char* t = msgGetText(kRowTextMsg);
    return t ? t : "";
}

// Row 0 is this console's; the rest show the rows from the scroll position.
const PointsRow* shownRow(const PointsDisplay& d, int i, int* index) {
    *index = i == 0 ? 0 : i + d.scroll;
    // With 10 rows and a scroll of 2, views 1 to 7 show rows 3 to 9. A view past the last row gets
    // null, and its index must not be used.
    return *index < d.rowCount ? &d.rows[*index] : nullptr;
}

void showRow(RowView& v, const PointsDisplay& d, int i) {
    int index = 0;
    const PointsRow* r = shownRow(d, i, &index);
    // Sixteen bytes hold the longest 32-bit value with its sign, the added plus and the closing
    // zero.
    char points[16] = "", gain[16] = "";
    if (r) {
        std::snprintf(points, sizeof points, "%d", r->points);
        std::snprintf(gain, sizeof gain, "+%d", r->gain);
    }
    setText(v.text[0], r ? shownName(*r) : "");
    setText(v.text[1], r ? r->label : "");
    setText(v.text[2], points);
    setText(v.text[3], gain);
    // The row is tested first because the index may lie outside gainShown when there is no row.
    if (TextObj* g = textOf(v.text[3])) txtSetVisible(g, r && d.gainShown[index] ? 1 : 0);
    if (r) setIcon(v, r->icon);
}

}  // namespace

// Needs the rows set by lpdSetRows beforehand, as the number of views and the bar's size are taken
// from them here. A second call while open does nothing.
void lpdViewOpen() {
    if (gV.open) return;
    const PointsDisplay& d = *lpdState();
    gV = View{};
    gV.rows = d.visible < 1 ? 1 : d.visible > kLpdVisible ? kLpdVisible : d.visible;
    LayoutRes* l = lytFind(kLayoutList);
    if (l) lytRebindTextures(l);
    gV.panel = newInst(l, kAnimPanel);
    gV.rowsInst = newInst(l, kAnimRows);
    makeRow(gV.row[0], gV.rowsInst, kOwnBoxes, kOwnIconAnchor);
    const char* line = msgGetText(kLineMsg);
    if (!line) line = msgGetText(kNoTextMsg);
    gV.line = attachText(gV.rowsInst, kLineBox, line ? line : "");
    gV.list = newInst(l, kAnimList);
    for (int i = 1; i < gV.rows; ++i) {
        // Views 1 to 7 hang from anchors 3 to 9 of the list, each as a child made from the same
        // layout.
        LayoutAttach* a = gV.list ? lytAttachChild(gV.list, l, kFirstRowAnchor + u32(i - 1)) : nullptr;
        auto* inst = a ? static_cast<LayoutInst*>(a->object) : nullptr;
        if (inst) {
            lytSetAnim(inst, kAnimRow);
            // Must come before makeRow, whose texts copy this depth.
            lytSetDepth(inst, kDepth - 100.0f);   // in front of the panel
            lytSetLayer(inst, kLayer);
            lytSetVisible(inst, 1);
        }
        gV.child[i] = a;
        makeRow(gV.row[i], inst, kRowBoxes, kRowIconAnchor);
    }
    // The cursor marks this console's row; it, the bar and the header show
    // once the picture is in.
    f32 r[4];
    if (gV.rowsInst && lytGetAnchorRect(gV.rowsInst, r, kCursorAnchor) && (gV.cursor = mnCmncsrSetSub(0))) {
        mnCmncsrSetRect(gV.cursor, r);
        // Between the panel and the row (nearer is more negative here): the
        // row's bar and texts stay over it.
        mnCmncsrSetZ(gV.cursor, lytGetAnchorDepth(gV.rowsInst, kCursorAnchor) + 5);
        mnCmncsrSetLayer(gV.cursor, kLayer);
        mnCmncsrSetVisible(gV.cursor, 0);
    }
    mnHeaderSetBasisByZ(0, s32(kTitleMsg), 0, kLayer, kHeaderDepth);
    if (d.scrollBar && gV.rowsInst && lytGetAnchorRect(gV.rowsInst, r, kBarAnchor)) {
        // The bar needs the group made here; without it lpdNewScrollBar returns null.
        lpdNewRoot();
        // The scale is the share of rows in view: 8 of 21 gives about 0.38. The bar stays hidden
        // until lpdViewShow.
        if (Widget* bar = lpdNewScrollBar(0, r, f32(kLpdVisible) / f32(d.rowCount))) wgtSetVisible(bar, 0);
    }
    // Set before the refresh, which returns at once while the view is closed.
    gV.open = true;
    lpdViewRefresh();
    int drawn = 0;
    for (int i = 0; i < gV.rows; ++i) drawn += gV.row[i].inst && gV.row[i].text[0] ? 1 : 0;
    if (l) logf("points: layout 0x%x: %d of %d rows with their texts; under them \"%s\"", kLayoutList, drawn, gV.rows, line ? line : "");
    else logf("points: layout 0x%x is not loaded: nothing drawn", kLayoutList);
    const PointsRow& own = d.rows[0];
    logf("points: %d row%s shown of %d; own %s (%s) %d +%d", gV.rows, gV.rows == 1 ? "" : "s", d.rowCount, shownName(own), own.label,
         own.points, own.gain);
    for (int i = 1; i < d.rowCount; ++i)
        logf("points: row %d %s (%s) %d +%d", i, shownName(d.rows[i]), d.rows[i].label, d.rows[i].points, d.rows[i].gain);
}

// Called by lobbyLeaveStep after every step that does not end the display, so changed points,
// gains and scroll positions show without further calls.
void lpdViewRefresh() {
    if (!gV.open) return;
    const PointsDisplay& d = *lpdState();
    for (int i = 0; i < gV.rows; ++i) showRow(gV.row[i], d, i);
    // More than eight rows keeps the divisor above zero. With 21 rows the scroll runs from 0 to
    // 13, and the position from 0 to 1.
    if (d.scrollBar && d.rowCount > kLpdVisible) wgtScrollBarSetPos(gBar.bar, f32(d.scroll) / f32(d.rowCount - kLpdVisible));
    if (gV.record) mnMsgWinUpdate(gV.record);
}

// Makes the root and its group once; later calls keep them until lpdViewClose clears gBar.
void lpdNewRoot() {
    if (gBar.root) return;
    gBar.root = wgtNewRoot();
    if (!gBar.root) return;
    wgtSetRect(gBar.root, kRootRect, nullptr);
    wgtSetVisible(gBar.root, 1);
    wgtSetDepth(gBar.root, kDepth);
    wgtSetLayer(gBar.root, kLayer);
    gBar.group = wgtNewGroup(gBar.root);
    const f32 at[4] = {0, 0, 0, 0};
    wgtSetRect(gBar.group, at, nullptr);
    wgtSetVisible(gBar.group, 1);
}

// The rectangle is on the screen; the bar lies under the root's corner. Style
// 0 runs along y beside the rows, so its thumb's height takes the scale.
Widget* lpdNewScrollBar(int style, const f32* rect, f32 scale) {
    if (!gBar.group || !rect) return nullptr;
    Widget* b = wgtNewScrollBar(gBar.group);
    if (!b) return nullptr;
    wgtScrollBarSetStyle(b, style == 0 ? 1 : 0);
    // Moves the origin to the root's corner at -256, -224: a screen x of 200 becomes 456.
    const f32 at[4] = {rect[0] - kRootRect[0], rect[1] - kRootRect[1], rect[2], rect[3]};
    wgtSetRect(b, at, nullptr);
    wgtSetVisible(b, 1);
    wgtScrollBarSetColor(b, kWhite);
    f32 track[2] = {rect[2], rect[3]};
    wgtScrollBarSetSize(b, 0, track);
    f32 thumb[2] = {rect[2], rect[3]};
    // The track's length less 8, times the scale: a height of 208 at 0.8 gives a thumb of 160.
    thumb[style == 0 ? 1 : 0] = (rect[style == 0 ? 3 : 2] - 8) * scale;
    wgtScrollBarSetSize(b, 1, thumb);
    const PointsDisplay& d = *lpdState();
    wgtScrollBarSetPos(b, d.rowCount > kLpdVisible ? f32(d.scroll) / f32(d.rowCount - kLpdVisible) : 0.0f);
    wgtSetDepth(b, kDepth);
    gBar.bar = b;
    return b;
}

// Called once the panel's animation has ended, to bring up the bar, cursor and header that
// lpdViewOpen left hidden.
void lpdViewShow() {
    if (!gV.open) return;
    for (LayoutInst* i : {gV.panel, gV.rowsInst, gV.list})
        if (i) lytSetVisible(i, 1);
    for (int i = 1; i < gV.rows; ++i)
        if (gV.row[i].inst) lytSetVisible(gV.row[i].inst, 1);
    if (gBar.bar) wgtSetVisible(gBar.bar, 1);
    mnCmncsrSetVisible(gV.cursor, 1);
    mnHeaderSetVisible(1);
}

// Hides the header as well; the rows and the bar stay until the close.
void lpdViewHideCursor() {
    mnCmncsrSetVisible(gV.cursor, 0);
    mnHeaderSetVisible(0);
}

// The caller sets the panel's animation frame by hand, 2 further per call up to 60, so it takes 30
// calls.
void lpdViewSetPanelFrame(int frame) {
    if (gV.panel) lytSetFrame(gV.panel, s16(frame));
}

void lpdViewSetCursorState(int state) { mnCmncsrSetState(gV.cursor, state); }

void lpdViewOpenRecord() {
    // One window per display: it stays in gV.record even after closing, so a second opening does
    // nothing.
    if (!gV.open || gV.record) return;
    gV.record = mnMsgWinCreateByZ(kMnWindowFont, kDepth);
    if (!gV.record) return;
    MnMsgWinData data{};
    data.lines[0] = {2, nullptr, kRecordMsg};
    mnMsgWinSetData(gV.record, &data);
    mnMsgWinSetLayer(gV.record, kLayer);
    mnMsgWinOpen(gV.record);
    gV.recordClosing = false;
}

void lpdViewCloseRecord() {
    // Only starts the closing. The window is still updated by lpdViewRefresh and is deleted in
    // lpdViewClose.
    if (!gV.record || gV.recordClosing) return;
    mnMsgWinClose(gV.record);
    gV.recordClosing = true;
}

Widget* lpdViewScrollBar() { return gBar.bar; }
MnCmncsrWork* lpdViewCursor() { return gV.cursor; }
MnMsgWinWork* lpdViewRecord() { return gV.record; }

// The row counts views, not data rows, so after scrolling row 1 is the first one in the window.
// Fields 0 to 3 are name, label, points and gain.
const char* lpdViewRowText(int row, int field) {
    if (!gV.open || row < 0 || row >= gV.rows || field < 0 || field > 3) return nullptr;
    TextObj* t = textOf(gV.row[row].text[field]);
    return t ? txtGetString(t) : nullptr;
}

// Must run before the layout is unloaded, as lpdClose does, since the instances are made from it.
void lpdViewClose() {
    if (!gV.open) return;
    // The children are detached before the list that carries them is freed.
    for (int i = gV.rows - 1; i >= 1; --i)
        if (gV.child[i]) lytDetachChild(gV.child[i]);
    if (gV.list) lytFreeInst(gV.list);
    if (gV.rowsInst) lytFreeInst(gV.rowsInst);
    if (gV.panel) lytFreeInst(gV.panel);
    if (gV.cursor) mnCmncsrDelete(gV.cursor);
    if (gV.record) mnMsgWinDelete(gV.record);
    wgtFreeRoot(gBar.root);
    // Cleared so that the next opening makes a new root; lpdNewRoot keeps any root it finds.
    gBar = BarTree{};
    mnHeaderDelete();
    logf("points: closed; own %d", lpdState()->rows[0].points);
    gV = View{};
}

int lpdViewIsOpen() { return gV.open ? 1 : 0; }
