/*
 * Shows rows of a player's values, or of two players' values side by side, as text, bars, glyphs
 * and a difference marker. A list owns a widget tree and an array of rows; mnCmpRowSetup gives a
 * row its source, display type and label, mnCmpRowRefresh copies values out of the player records,
 * and the draw helpers build widgets on first use and reuse them later. Setting a record or
 * switching to two sides draws nothing, so mnCmpListRefresh has to follow. Layout comes from a
 * table per list kind plus offsets that all lists share.
 */
#include "menu/comparison_list.h"

#include "football/players.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/widget.h"
#include "menu/arrow_box.h"
#include "menu/box_parts.h"
#include "menu/sprite_tools.h"
#include "menu/status_icon.h"
#include "menu/ui_colour.h"
#include "runtime/heap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using Rect = f32[4];
// Names the parts of a row; the order must match the columns of kRects.
enum { R_LABEL, R_VALUE0, R_VALUE1, R_TEXT0, R_TEXT1, R_BAR0, R_BAR1, R_MARKER, R_GLYPH0, R_GLYPH1, R_COUNT };
// Indexed by list kind, then by part, as x, y, width and height relative to the row's group. Zero
// rectangles belong to parts that the kind does not draw: kind 2 has no second side and no marker,
// and kind 0 has no second bar.
constexpr f32 kRects[3][R_COUNT][4] = {
    {{0, 0, 100, 14}, {104, 0, 16, 13}, {140, 0, 16, 13}, {102, 0, 16, 13}, {138, 0, 16, 13}, {123, 4, 23, 5}, {0, 0, 0, 0},
     {124, 1, 11, 12}, {90, 0, 24, 12}, {126, 0, 24, 12}},
    {{0, 0, 100, 14}, {108, 0, 16, 13}, {168, 0, 16, 13}, {108, 0, 46, 13}, {168, 0, 46, 13}, {127, 4, 27, 5}, {187, 4, 27, 6},
     {155, 1, 11, 12}, {108, 0, 24, 12}, {168, 0, 24, 12}},
    {{0, 0, 130, 13}, {155, 0, 16, 13}, {0, 0, 0, 0}, {180, 0, 50, 13}, {0, 0, 0, 0}, {197, 4, 33, 5}, {0, 0, 0, 0},
     {0, 0, 0, 0}, {210, 1, 24, 13}, {0, 0, 0, 0}},
};
// Added to all four numbers of a value or bar rectangle, so they can change its size as well as
// its place. They are indexed by list kind and side.
f32 gValueOffset[3][2][4] = {}, gBarOffset[3][2][4] = {};

// Message ids indexed by the row's item. Kind 2 lists take their labels from kLabelB and kLabelD,
// the others from kLabelA and kLabelC, so the tables of a pair must stay equal in length and
// order.
constexpr u32 kLabelA[29] = {0x240000, 0x240002, 0x240004, 0x24005b, 0x240058, 0x24000a, 0x24000c, 0x24003e, 0x24000f, 0x240012,
                             0x240016, 0x240019, 0x24001c, 0x24001f, 0x240021, 0x240023, 0x240025, 0x240036, 0x24002c, 0x240026,
                             0x240028, 0x24002a, 0x24002e, 0x240030, 0x240043, 0x240038, 0x240049, 0x240056, 0x240057};
constexpr u32 kLabelB[29] = {0x240000, 0x240002, 0x240004, 0x240006, 0x24003c, 0x24000a, 0x24000c, 0x24003e, 0x24000e, 0x240011,
                             0x240014, 0x240017, 0x24001a, 0x24001d, 0x240020, 0x240022, 0x240024, 0x240034, 0x24002c, 0x240026,
                             0x240028, 0x24002a, 0x24002e, 0x240030, 0x240042, 0x240037, 0x240048, 0x240046, 0x240044};
constexpr u32 kLabelC[23] = {0x250001, 0x250043, 0x250006, 0x25005c, 0x25000d, 0x250010, 0x25000a, 0x250019, 0x250003, 0x250045, 0x250052, 0x250048,
                             0x25004a, 0x250016, 0x25001f, 0x250020, 0x250023, 0x25004c, 0x250050, 0x250027, 0x25002d, 0x250030, 0x25001b};
constexpr u32 kLabelD[23] = {0x250001, 0x250043, 0x250006, 0x250008, 0x25000d, 0x250010, 0x25000a, 0x250019, 0x250002, 0x250045, 0x250052, 0x250048,
                             0x25004a, 0x250015, 0x25001f, 0x250020, 0x250023, 0x25004c, 0x250050, 0x250027, 0x25002c, 0x25002f, 0x25004e};
constexpr u32 kLabelE[12] = {0x650021, 0x650032, 0x650023, 0x65001d, 0x650017, 0x650015,
                             0x650034, 0x650013, 0x65000b, 0x650007, 0x650005, 0x650001};
constexpr u32 kOnWord = 0x250036;
constexpr s16 kBarBackUv[4] = {117, 125, 1, 1}, kBarFillUv[4] = {121, 125, 1, 1};
constexpr s16 kUpUv[4] = {0, 42, 11, 12}, kDownUv[4] = {11, 42, 11, 12};

const f32* rectOf(const MnCmpRow* r, int which) { return kRects[r->list->kind][which]; }

// The second side needs a two-sided list of kind 0 or 1. A side without a record is still drawn
// when the row is MN_CMP_FREE, because its values come from the caller.
bool sideDrawn(const MnCmpRow* r, int side) {
    const MnCmpList* l = r->list;
    if (side == 1 && (!l->twoSided || l->kind == 2)) return false;
    return l->records[side] != nullptr || r->source == MN_CMP_FREE;
}

const u8* abilityBytes(const MnCmpList* l, int side) { return l->records[side] ? l->records[side]->bytes : nullptr; }

// Reads the row's item out of the packed record. Without a first record both sides read as 0, even
// if the second one is set.
s32 readValue(const MnCmpRow* r, int side) {
    const PlayerAbilities* a = r->list->records[side];
    if (!a || !r->list->records[0]) return 0;
    const u8* b = a->bytes;
    switch (r->source) {
    case MN_CMP_ABILITY: return s32(dbPlayerBitField2(a, u32(r->item)));
    case MN_CMP_SKILL: return dbPlayerBitField(a, u32(r->item));
    // One flag sits in the top bit of each byte, stored backwards: item 0 is in byte 13 and item
    // 11 in byte 2.
    case MN_CMP_APTITUDE: return b[13 - r->item] >> 7;
    case MN_CMP_POSITION: return b[1] >> 4;
    case MN_CMP_GRADE: return b[28] >> 6;
    case MN_CMP_FOOTING: return b[29] >> 6;
    default: return r->side[side].value;
    }
}

}  // namespace

// Turns a stored value into the number to show, the edge colour and the bar fill, without touching
// any widget. An edge colour of -1 means no edge, and a bad row or side returns the initial look.
MnCmpLook mnCmpRowLook(const MnCmpRow* r, int side) {
    MnCmpLook k{-1, -1, 0};
    if (!r || side < 0 || side > 1) return k;
    const s32 v = r->side[side].value;
    k.shown = v;
    switch (r->type) {
    case 0: {
        // A value of 92 shows as 92 with edge colour 9 and a bar about 0.93 full; 120 is treated
        // as 99 and fills the bar.
        const int n = std::clamp(v, 0, 99);
        k.shown = n;
        k.edgeColour = n >= 95 ? 10 : n >= 90 ? 9 : n >= 80 ? 8 : n >= 75 ? 7 : -1;
        k.barRatio = f32(n) / 99.0f;
        break;
    }
    case 1: {
        // These values are stored from 0 but shown from 1: a stored 6 shows as 7, with edge colour
        // 9 and a bar 0.875 full.
        const int n = std::clamp(v, 0, 8) + 1;
        k.shown = n;
        k.edgeColour = n == 8 ? 10 : n == 7 ? 9 : -1;
        k.barRatio = std::min(f32(n) / 8.0f, 1.0f);
        break;
    }
    case 2: k.shown = std::clamp(v, 0, 2), k.edgeColour = k.shown == 0 ? -1 : k.shown == 1 ? 8 : 10; break;
    case 3: k.edgeColour = v ? 8 : -1; break;
    default: break;
    }
    return k;
}

namespace {

// The row's sprites share one container, made when the first of them is needed, so a row with only
// text never gets one.
Widget* ensureSprites(MnCmpRow* r) {
    if (!r->sprites) {
        r->sprites = wgtNewSprites(r->group);
        wgtSpritesSetKind(r->sprites, SPR_TEXTURED);
        wgtSetVisible(r->sprites, 1);
    }
    return r->sprites;
}

// Takes the pointer by reference so that a new sprite is stored in the row and found again on the
// next draw. The result is null if the sprite could not be added, and the texture is set only at
// creation.
Sprite* ensureSprite(MnCmpRow* r, Sprite*& s) {
    if (!s && (s = wgtSpritesAdd(ensureSprites(r)))) sprSetTexture(s, txhFind(kMnBoxTexture));
    return s;
}

void place(Sprite* s, f32 x, f32 y, f32 w, f32 h) {
    const f32 p[4] = {x, y, 0, 0}, rr[4] = {0, 0, w, h};
    sprSetPos(s, p);
    sprSetRect(s, rr);
}

Widget* ensureText(MnCmpRow* r, int side) {
    Widget*& t = r->side[side].text;
    if (!t) {
        const f32 margins[2] = {0, 0};
        t = wgtNewTextEdged(r->group, 38, margins, "", 0, nullptr);
        wgtTextSetVAlign(t, 2);
    }
    return t;
}

// The four colour bytes are written twice because the edge call is given an eight-byte buffer. A
// negative colour passes width 0 and no buffer, which clears an edge left by an earlier value.
void setEdge(Widget* t, int uiColour) {
    if (!t) return;
    u8 c[8] = {};
    if (uiColour >= 0) {
        mnUiColorGet(uiColour, c);
        std::memcpy(c + 4, c, 4);
    }
    txtSetEdge(static_cast<WgtText*>(t)->text, uiColour >= 0 ? 2 : 0, uiColour >= 0 ? c : nullptr);
}

void textAt(Widget* t, const f32* rect, const char* s, u32 align) {
    wgtTextSetString(t, s);
    wgtTextSetHAlign(t, align);
    wgtSetRect(t, rect, nullptr);
    wgtSetVisible(t, 1);
}

void hideSide(MnCmpRow* r, int side) {
    wgtSetVisible(r->side[side].text, 0);
    for (Sprite* s : r->side[side].sprites) sprSetVisible(s, 0);
}

// Compares the stored values of both sides, not the clamped ones on screen, and points up when the
// second side is higher. Equal values, a missing record, a hidden row or a type other than 0 and 1
// hide the marker.
void drawMarker(MnCmpRow* r) {
    const MnCmpList* l = r->list;
    const bool wanted = (r->type == 0 || r->type == 1) && l->twoSided && l->kind != 2 && l->records[0] && l->records[1] &&
                        r->visible;
    const s32 d = r->side[1].value - r->side[0].value;
    if (!wanted || d == 0) {
        sprSetVisible(r->marker, 0);
        return;
    }
    Sprite* m = ensureSprite(r, r->marker);
    if (!m) return;
    sprSetUvRect(m, d > 0 ? kUpUv : kDownUv);
    const f32* mr = rectOf(r, R_MARKER);
    place(m, mr[0], mr[1], mr[2], mr[3]);
    const u8 c[4][4] = {{248, 64, 116, 255}, {255, 242, 0, 255}, {221, 221, 221, 255}, {115, 115, 115, 255}};
    // A difference of 12 takes the first colour, 5 the second, -4 the third and -10 the fourth.
    sprSetColor(m, c[d >= 10 ? 0 : d > 0 ? 1 : d > -10 ? 2 : 3]);
    sprSetVisible(m, 1);
}

// Kind 0 lists have no bars, and only kind 1 has one on the second side.
void drawBar(MnCmpRow* r, int side, f32 ratio, int uiColour) {
    const MnCmpList* l = r->list;
    if (l->kind == 0 || (side == 1 && l->kind != 1)) return;
    f32 b[4];
    std::memcpy(b, rectOf(r, side ? R_BAR1 : R_BAR0), sizeof b);
    for (int i = 0; i < 4; ++i) b[i] += gBarOffset[l->kind][side][i];
    Sprite* back = ensureSprite(r, r->side[side].sprites[0]);
    Sprite* fill = ensureSprite(r, r->side[side].sprites[1]);
    if (!back || !fill) return;
    sprSetUvRect(back, kBarBackUv);
    // The back reaches one unit past a full fill on every side. For kind 1, side 0, without
    // offsets, the back is 125, 2, 29, 7 and the full fill is 126, 3, 27, 5.
    place(back, b[0] - 2, b[1] - 2, b[2] + 2, b[3] + 2);
    sprSetUvRect(fill, kBarFillUv);
    place(fill, b[0] - 1, b[1] - 1, b[2] * ratio, b[3]);
    u8 c[4] = {255, 255, 255, 255};
    if (uiColour >= 0) mnUiColorGet(uiColour, c);
    sprSetColor(fill, c);
    sprSetVisible(back, r->visible);
    sprSetVisible(fill, r->visible);
}

// Redraws one side from its stored value and the row's type. It reads no record values itself, so
// the value must already be up to date.
void drawSide(MnCmpRow* r, int side) {
    if (!sideDrawn(r, side) || !r->visible || r->type == MN_CMP_NONE) {
        hideSide(r, side);
        return;
    }
    const MnCmpList* l = r->list;
    const MnCmpLook k = mnCmpRowLook(r, side);
    f32 vr[4];
    // Worked on as a copy, since the offsets must not alter the constant table.
    std::memcpy(vr, rectOf(r, side ? R_VALUE1 : R_VALUE0), sizeof vr);
    for (int i = 0; i < 4; ++i) vr[i] += gValueOffset[l->kind][side][i];
    const f32* tr = rectOf(r, side ? R_TEXT1 : R_TEXT0);
    char buf[16];
    u8 colour[4];
    Widget* t = nullptr;
    switch (r->type) {
    case 0:
    case 1:
        std::snprintf(buf, sizeof buf, "%d", k.shown);
        t = ensureText(r, side);
        setEdge(t, k.edgeColour);
        textAt(t, vr, buf, 2 | 16);
        drawBar(r, side, k.barRatio, k.edgeColour);
        break;
    case 2: {
        static const char* const kGrades[3] = {"C", "B", "A"};
        t = ensureText(r, side);
        setEdge(t, k.edgeColour);
        textAt(t, l->kind == 2 ? tr : vr, kGrades[k.shown], 2 | 16);
        break;
    }
    case 3: {
        t = ensureText(r, side);
        const bool on = r->side[side].value != 0;
        // A flag that is off leaves the side empty in kinds 0 and 1. Kind 2 still shows the word,
        // in colour 1 unless the row is selected.
        if (!on && l->kind != 2) {
            hideSide(r, side);
            return;
        }
        setEdge(t, on ? 8 : -1);
        const char* w = msgGetText(kOnWord);
        textAt(t, vr, w ? w : "", 2 | 16);
        mnUiColorGet(on ? 0 : (r->selected ? 0 : 1), colour);
        wgtTextSetColor(t, colour);
        // Returns early because the text colour has been chosen already and the common colouring
        // below would replace it.
        return;
    }
    case 4: {
        wgtSetVisible(r->side[side].text, 0);
        // The glyph uses the same sprite slot as the back of a bar, so a row shows one or the
        // other.
        Sprite* g = ensureSprite(r, r->side[side].sprites[0]);
        const f32* gr = rectOf(r, side ? R_GLYPH1 : R_GLYPH0);
        place(g, gr[0] + 6, gr[1], gr[2], gr[3]);
        const u8 white[4] = {255, 255, 255, 255};
        sprSetColor(g, white);
        mnPosGlyphSetByPos(g, r->side[side].value);
        return;
    }
    case 5:
        std::snprintf(buf, sizeof buf, "%d", r->side[side].value);
        t = ensureText(r, side);
        setEdge(t, -1);
        textAt(t, tr, buf, 2 | 16);
        break;
    case 6: {
        t = ensureText(r, side);
        setEdge(t, -1);
        const char* s = msgGetText(u32(r->side[side].value));
        textAt(t, tr, s ? s : "", 2 | 16);
        break;
    }
    case 7: {
        const u8* b = abilityBytes(l, side);
        const bool strong = b && (b[0] & 1);
        const s32 v = r->side[side].value;
        // The low bit of the record's first byte selects between two messages for values 0 and 1.
        // Higher values use one message whatever the bit says, and a side without a record counts
        // as having the bit clear.
        const u32 id = v == 0 ? (strong ? 0x6c0070 : 0x6c0071) : v == 1 ? (strong ? 0x6c0073 : 0x6c0072) : 0x6c0074;
        t = ensureText(r, side);
        setEdge(t, -1);
        // Both sides get a fixed width of 26; the second starts 4 units further left and is
        // aligned differently.
        const f32 box[4] = {tr[0] - (side ? 4.0f : 0.0f), tr[1], 26, tr[3]};
        const char* s = msgGetText(id);
        textAt(t, box, s ? s : "", side ? 2u : 0u);
        break;
    }
    default: break;
    }
    if (t) {
        // Selection recolours the text only when it has no edge colour, so highlighted values look
        // the same in a selected row.
        mnUiColorGet(r->selected && k.edgeColour < 0 ? 3 : 0, colour);
        wgtTextSetColor(t, colour);
    }
}

void redraw(MnCmpRow* r) {
    drawSide(r, 0);
    drawSide(r, 1);
    drawMarker(r);
}

// The arrows are made the first time a row is selected and are only hidden afterwards. They frame
// the first side alone, around its value or its text rectangle depending on the type.
void placeArrows(MnCmpRow* r) {
    if (r->selected) {
        for (int i = 0; i < 2; ++i)
            if (!r->arrows[i]) r->arrows[i] = mnStatIconAttach(r->group, i);
        f32 ref[4];
        const bool value = r->type == 0 || r->type == 1 || r->type == 3;
        std::memcpy(ref, rectOf(r, value ? R_VALUE0 : R_TEXT0), sizeof ref);
        if (value)
            for (int i = 0; i < 4; ++i) ref[i] += gValueOffset[r->list->kind][0][i];
        // For a kind 1 value at x 108 and width 16, without offsets, the left arrow covers 94 to
        // 108 and the right one starts at 125.
        const f32 left[4] = {ref[0] - 14, ref[3] / 2 - 7, 14, 16}, right[4] = {ref[0] + ref[2] + 1, ref[3] / 2 - 7, 14, 16};
        wgtSetRect(r->arrows[0], left, nullptr);
        wgtSetRect(r->arrows[1], right, nullptr);
        for (Widget* a : r->arrows) wgtSetVisible(a, r->list->arrowMode && r->visible);
    } else {
        for (Widget* a : r->arrows) wgtSetVisible(a, 0);
    }
    for (Widget* a : r->arrows) mnArrowInStep(a);
}

void labelColour(MnCmpRow* r) {
    u8 c[4];
    mnUiColorGet(r->selected ? 3 : 0, c);
    wgtTextSetColor(r->label, c);
}

// Creates the label once and then only changes its text. A null text becomes an empty string.
void makeLabel(MnCmpRow* r, const char* text) {
    if (!r->label) {
        const f32 margins[2] = {0, 0};
        r->label = wgtNewText(r->group, 38, margins, "");
        wgtTextSetHAlign(r->label, 16);
        wgtTextSetVAlign(r->label, 2);
    }
    wgtTextSetString(r->label, text ? text : "");
    wgtSetRect(r->label, rectOf(r, R_LABEL), nullptr);
    labelColour(r);
    wgtSetVisible(r->label, 1);
}

}  // namespace

// Uses the first two numbers of rect as the position and the fourth as the distance between rows;
// the third is not read. Returns null if an allocation fails.
MnCmpList* mnCmpListCreate(int kind, const f32* rect, int count) {
    if (!rect) return nullptr;
    auto* l = static_cast<MnCmpList*>(memCallocAny(1, sizeof(MnCmpList)));
    if (!l) return nullptr;
    l->kind = std::clamp(kind, 0, 2);
    l->pitch = rect[3];
    // The count is held in 16 bits, and at least one row always exists, which mnCmpListGetRow
    // relies on.
    l->count = s16(std::clamp(count, 1, 32767));
    l->selected = -1;
    l->arrowMode = 1;
    l->root = wgtNewRoot();
    const f32 at[4] = {rect[0], rect[1], 0, 0};
    wgtSetRect(l->root, at, nullptr);
    wgtSetVisible(l->root, 1);
    l->rows = static_cast<MnCmpRow*>(memCallocAny(u32(l->count), sizeof(MnCmpRow)));
    if (!l->rows) {
        // The root exists by now, so it has to be released along with the list.
        wgtFreeRoot(l->root);
        memFree(l);
        return nullptr;
    }
    for (int i = 0; i < l->count; ++i) {
        MnCmpRow& r = l->rows[i];
        r.list = l;
        r.visible = 1;
        // A row without a source draws nothing until mnCmpRowSetup gives it one.
        r.source = MN_CMP_NONE;
        r.type = MN_CMP_NONE;
        r.group = wgtNewGroup(l->root);
        // With a pitch of 14, row 3 sits 42 units below the list's origin.
        const f32 g[4] = {0, f32(i) * l->pitch, 0, 0};
        wgtSetRect(r.group, g, nullptr);
        wgtSetVisible(r.group, 1);
    }
    return l;
}

void mnCmpListDelete(MnCmpList* l) {
    if (!l) return;
    wgtFreeRoot(l->root);   // every row's group goes with the tree
    memFree(l->rows);
    memFree(l);
}

// Stores the pointer without copying the record, so the record must outlive its use by the list.
// Deleting the list does not free it.
void mnCmpListSetSide(MnCmpList* l, int side, const PlayerAbilities* record) {
    if (l) l->records[std::clamp(side, 0, 1)] = record;
}
void mnCmpListSetTwoSided(MnCmpList* l, int on) {
    if (l && l->kind != 2) l->twoSided = std::clamp(on, 0, 1);
}

int mnCmpListSelect(MnCmpList* l, int row) {
    if (!l) return 0;
    // The old row is deselected first, so choosing the same row again redraws it and returns 1. A
    // row out of range clears the selection and returns 0.
    if (l->selected >= 0) mnCmpRowSelect(&l->rows[l->selected], 0);
    if (row < 0 || row >= l->count) {
        l->selected = -1;
        return 0;
    }
    l->selected = s16(row);
    return mnCmpRowSelect(&l->rows[row], 1);
}

// The list remembers only on or off, while the selected row receives the full mode and can show a
// single arrow.
void mnCmpListSetArrowMode(MnCmpList* l, int mode) {
    if (!l) return;
    l->arrowMode = u8(mode ? 1 : 0);
    if (l->selected >= 0) mnCmpRowSetArrows(&l->rows[l->selected], mode);
}
void mnCmpListShowArrows(MnCmpList* l, int on) {
    if (!l) return;
    l->arrowMode = u8(on ? 1 : 0);
    if (l->selected >= 0) mnCmpRowShowArrows(&l->rows[l->selected], on);
}
void mnCmpListSetRowsVisible(MnCmpList* l, int on) {
    for (int i = 0; l && i < l->count; ++i) mnCmpRowSetVisible(&l->rows[i], on);
}
void mnCmpListSetVisible(MnCmpList* l, int on) {
    if (l) wgtSetVisible(l->root, on);
}
int mnCmpListIsVisible(const MnCmpList* l) { return l ? wgtIsVisible(l->root) : 0; }

void mnCmpListSetPos(MnCmpList* l, const f32* pos) {
    // Three numbers are needed, as the third is used as the depth.
    if (!l || !pos) return;
    const f32 at[4] = {pos[0], pos[1], 0, 0};
    wgtSetRect(l->root, at, nullptr);
    mnCmpListSetZ(l, pos[2]);
}
void mnCmpListSetZ(MnCmpList* l, f32 z) {
    if (!l) return;
    wgtSetDepth(l->root, z);
    // Row groups are given the depth explicitly, in addition to the root.
    for (int i = 0; i < l->count; ++i) wgtSetDepth(l->rows[i].group, z);
}
void mnCmpListRefresh(MnCmpList* l) {
    for (int i = 0; l && i < l->count; ++i) mnCmpRowRefresh(&l->rows[i]);
}
// An index out of range gives the nearest row instead of null: in a list of 5, index 9 returns row
// 4.
MnCmpRow* mnCmpListGetRow(MnCmpList* l, int i) { return l ? &l->rows[std::clamp(i, 0, l->count - 1)] : nullptr; }

// Affects every list of this kind, but only from its next draw. Bad indices or a null rectangle
// are ignored.
void mnCmpSetValueOffset(int kind, int side, const f32* rect) {
    if (rect && kind >= 0 && kind <= 2 && side >= 0 && side <= 1) std::memcpy(gValueOffset[kind][side], rect, 4 * sizeof(f32));
}
void mnCmpSetBarOffset(int kind, int side, const f32* rect) {
    if (rect && kind >= 0 && kind <= 2 && side >= 0 && side <= 1) std::memcpy(gBarOffset[kind][side], rect, 4 * sizeof(f32));
}
void mnCmpClearValueOffsets() { std::memset(gValueOffset, 0, sizeof gValueOffset); }
void mnCmpClearBarOffsets() { std::memset(gBarOffset, 0, sizeof gBarOffset); }

// Binds a row to a source and derives its type and label from that and the list's kind. An unknown
// source or a param out of range leaves the row without a source and hides its group.
void mnCmpRowSetup(MnCmpRow* r, int source, int param) {
    if (!r) return;
    // An earlier setup may have hidden the group, so it is shown again before the new source is
    // judged.
    wgtSetVisible(r->group, 1);
    const int kind = r->list->kind;
    int type = MN_CMP_NONE;
    u32 label = 0;
    switch (source) {
    case MN_CMP_ABILITY:
        // Items 0 to 25 are shown on the 0 to 99 scale, items 26 to 28 on the short scale that
        // starts at 1.
        if (param >= 0 && param <= 28) type = param < 26 ? 0 : 1, label = (kind == 2 ? kLabelB : kLabelA)[param];
        break;
    case MN_CMP_SKILL:
        if (param >= 0 && param <= 22) type = 3, label = (kind == 2 ? kLabelD : kLabelC)[param];
        break;
    case MN_CMP_APTITUDE:
        if (param >= 0 && param <= 11 && kind != 2) type = 3, label = kLabelE[param];
        break;
    case MN_CMP_POSITION:
        if (param == 0) type = 4, label = 0x650030;
        break;
    case MN_CMP_GRADE:
        if (param == 0) type = 2, label = 0x250032;
        break;
    case MN_CMP_FOOTING:
        if (param == 0) type = 7, label = kind == 2 ? 0x650039 : 0x65003d;
        break;
    case MN_CMP_FREE:
        // For free rows the param is the display type itself. No label is made here; the caller
        // sets one afterwards.
        if (param >= 0 && param <= 7) type = param;
        break;
    default: break;
    }
    r->source = type == MN_CMP_NONE ? MN_CMP_NONE : source;
    r->item = param;
    r->type = type;
    if (r->source == MN_CMP_NONE) {
        wgtSetVisible(r->group, 0);
        return;
    }
    if (label) {
        const char* t = msgGetText(label);
        makeLabel(r, t ? t : "");
    }
    mnCmpRowRefresh(r);
    placeArrows(r);
}

void mnCmpRowRefresh(MnCmpRow* r) {
    if (!r || r->source == MN_CMP_NONE) return;
    // Free rows keep the values given by mnCmpRowSetValue; in other rows such a value lasts only
    // until this read replaces it.
    if (r->source != MN_CMP_FREE)
        for (int s = 0; s < 2; ++s) r->side[s].value = readValue(r, s);
    redraw(r);
}

void mnCmpRowSetValue(MnCmpRow* r, int side, s32 value) {
    if (!r || side < 0 || side > 1 || (side == 1 && r->list->kind == 2)) return;
    r->side[side].value = value;
    drawSide(r, side);
    // The marker depends on both sides, so it is worked out again even though only one value
    // changed.
    drawMarker(r);
}

// Changes only the type and the visibility of existing parts. Text, bars and marker catch up at
// the next value change or refresh.
void mnCmpRowSetType(MnCmpRow* r, int type) {
    if (!r) return;
    r->type = std::clamp(type, 0, 7);
    if (r->type == MN_CMP_NONE) r->source = MN_CMP_NONE;
    for (auto& s : r->side) {
        const bool sprites = (r->type == 0 || r->type == 1) && r->visible;
        for (Sprite* sp : s.sprites) sprSetVisible(sp, sprites);
        if (r->type == 4) wgtSetVisible(s.text, 0);
    }
    sprSetVisible(r->marker, 0);
}

void mnCmpRowSetLabelId(MnCmpRow* r, u32 msgId) {
    // Labels can be replaced only on free rows; other rows keep the one chosen by mnCmpRowSetup.
    if (r && r->source == MN_CMP_FREE) makeLabel(r, msgGetText(msgId));
}
void mnCmpRowSetLabel(MnCmpRow* r, const char* text) {
    if (r && r->source == MN_CMP_FREE) makeLabel(r, text);
}

int mnCmpRowSelect(MnCmpRow* r, int on) {
    // Comparing against 0 or 1 makes any nonzero request equal to an existing selection, so
    // nothing is redrawn and 0 is returned.
    if (!r || r->selected == u8(on ? 1 : 0)) return 0;
    r->selected = u8(on ? 1 : 0);
    labelColour(r);
    redraw(r);
    placeArrows(r);
    return 1;
}

// Covers the values, bars and marker through redraw(). The label and the arrows keep their current
// visibility.
void mnCmpRowSetVisible(MnCmpRow* r, int on) {
    if (!r) return;
    r->visible = u8(on ? 1 : 0);
    redraw(r);
}

// Overrides visibility without storing it, so the next redraw of the row decides afresh. A side
// cannot be shown while the row is hidden, and the marker follows whichever side was set last.
int mnCmpRowSetSideVisible(MnCmpRow* r, int side, int on) {
    if (!r || side < 0 || side > 1) return 0;
    const int applied = on && r->visible ? 1 : 0;
    wgtSetVisible(r->side[side].text, applied);
    for (Sprite* s : r->side[side].sprites) sprSetVisible(s, applied);
    sprSetVisible(r->marker, applied);
    return applied;
}

// Mode 1 shows both arrows, 2 only the left, 3 only the right, and other values neither.
void mnCmpRowSetArrows(MnCmpRow* r, int mode) {
    if (!r) return;
    const bool vis = r->visible;
    wgtSetVisible(r->arrows[0], vis && (mode == 1 || mode == 2));
    wgtSetVisible(r->arrows[1], vis && (mode == 1 || mode == 3));
    for (Widget* a : r->arrows) mnArrowInStep(a);
}

void mnCmpRowShowArrows(MnCmpRow* r, int on) {
    if (!r) return;
    for (Widget* a : r->arrows) {
        wgtSetVisible(a, on && r->visible);
        mnArrowInStep(a);
    }
}

// Puts the caller's text in the side's text widget without changing the stored value, so a later
// redraw of a type that shows text replaces it.
void mnCmpRowDrawText(MnCmpRow* r, int side, const char* text) {
    if (!r || side < 0 || side > 1) return;
    Widget* t = ensureText(r, side);
    setEdge(t, -1);
    textAt(t, rectOf(r, side ? R_TEXT1 : R_TEXT0), text ? text : "", 2 | 16);
}

void mnCmpRowSetZ(MnCmpRow* r, f32 z) {
    if (r) wgtSetDepth(r->group, z);
}
