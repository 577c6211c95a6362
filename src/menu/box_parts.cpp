/*
 * Draws boxes of any size from a small corner picture by mirroring it into the other corners and
 * stretching its inner edge between them. A look number selects the corner size, texels and
 * layout; the layout selects the tables that give each piece its rectangle, texels and colours.
 * The pieces live either in a sprite list owned by the box or in a sprite widget below a parent
 * node, and listOf hides that difference from most setters. A box must be zeroed before its first
 * create, and calls on an empty box are refused, except deletion.
 */
#include "menu/box_parts.h"

#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/widget.h"

#include <cstring>

namespace {

constexpr u8 k9 = 9, kV3 = 3, kH3 = 4, k1 = 1;
#define LOOK(l, cw, ch, a, b, c, d, e, f, g, h) {l, cw, ch, {{a, b}, {c, d}, {e, f}, {g, h}}}
// The index is the look number, so entry 0 stays blank to mean empty. cw and ch are the drawn
// corner size, which may differ from the texels covered: look 17 draws a picture 20 texels wide
// (81 to 101) at 12 units.
constexpr MnBoxLook kLooks[32] = {
    {},
    LOOK(kV3, 1, 7, 67, 24, 68, 24, 67, 31, 68, 31),
    LOOK(k9, 7, 7, 58, 24, 65, 24, 58, 31, 65, 31),
    LOOK(kV3, 7, 7, 70, 24, 71, 24, 70, 31, 71, 31),
    LOOK(k9, 7, 7, 58, 24, 65, 24, 58, 31, 65, 31),
    LOOK(k9, 9, 9, 84, 24, 93, 24, 84, 33, 93, 33),
    LOOK(k9, 9, 9, 95, 24, 104, 24, 95, 33, 104, 33),
    LOOK(k9, 9, 9, 84, 24, 93, 24, 84, 33, 93, 33),
    LOOK(k9, 9, 9, 73, 24, 82, 24, 73, 33, 82, 33),
    LOOK(k9, 12, 12, 2, 24, 14, 24, 2, 36, 14, 36),
    LOOK(k9, 12, 12, 16, 24, 28, 24, 16, 36, 28, 36),
    LOOK(k9, 12, 12, 42, 53, 54, 53, 42, 65, 54, 65),
    LOOK(k9, 14, 14, 25, 39, 39, 39, 25, 53, 39, 53),
    LOOK(k9, 6, 6, 116, 24, 122, 24, 116, 30, 122, 30),
    LOOK(k9, 6, 6, 116, 16, 122, 16, 116, 22, 122, 22),
    LOOK(k1, 1, 1, 121, 125, 122, 125, 121, 126, 122, 126),
    LOOK(k9, 11, 11, 41, 39, 52, 39, 41, 50, 52, 50),
    LOOK(kH3, 12, 12, 81, 1, 101, 1, 81, 21, 101, 21),
    LOOK(kH3, 12, 12, 81, 1, 101, 1, 81, 21, 101, 21),
    LOOK(kH3, 17, 9, 63, 98, 80, 98, 63, 116, 80, 116),
    LOOK(kH3, 17, 9, 63, 98, 80, 98, 63, 116, 80, 116),
    LOOK(kH3, 17, 9, 63, 98, 80, 98, 63, 116, 80, 116),
    LOOK(kH3, 17, 9, 63, 98, 80, 98, 63, 116, 80, 116),
    LOOK(kH3, 17, 9, 63, 98, 80, 98, 63, 116, 80, 116),
    LOOK(k9, 20, 20, 81, 1, 101, 1, 81, 21, 101, 21),
    LOOK(k9, 1, 1, 122, 126, 122, 126, 122, 126, 122, 126),
    LOOK(k9, 6, 6, 35, 104, 41, 104, 35, 110, 41, 110),
    LOOK(k9, 6, 6, 35, 112, 41, 112, 35, 118, 41, 118),
    LOOK(kH3, 20, 20, 81, 1, 101, 1, 81, 21, 101, 21),
    LOOK(kH3, 4, 4, 58, 37, 61, 37, 58, 54, 61, 54),
    LOOK(k9, 4, 4, 92, 121, 95, 121, 92, 124, 95, 124),
    LOOK(k9, 4, 4, 124, 32, 128, 32, 124, 36, 128, 36),
};
#undef LOOK

// The nine pieces run through the four corners, then top, bottom, left, right and centre. Swapped
// entries mirror the picture: the right corner's TR, TL, BR, BL reverses it sideways. Repeated
// entries stretch one line of texels, as the top edge's TR, TR, BR, BR does, and the centre uses
// the BR texel alone.
enum { TL = 0, TR = 1, BL = 2, BR = 3 };
// Texel corners of each piece, by layout.
constexpr u8 kUv9[9][4] = {{TL, TR, BL, BR}, {TR, TL, BR, BL}, {BL, BR, TL, TR}, {BR, BL, TR, TL}, {TR, TR, BR, BR},
                           {BR, BR, TR, TR}, {BL, BR, BL, BR}, {BR, BL, BR, BL}, {BR, BR, BR, BR}};
// Order is top, bottom, middle; the middle repeats the bottom row of the picture.
constexpr u8 kUvV3[3][4] = {{TL, TR, BL, BR}, {BL, BR, TL, TR}, {BL, BR, BL, BR}};
// Order is left, right, middle; the middle repeats the right column of the picture.
constexpr u8 kUvH3[3][4] = {{TL, TR, BL, BR}, {TR, TL, BR, BL}, {TR, TR, BR, BR}};
constexpr u8 kUv1[1][4] = {{TL, TR, BL, BR}};
// First colour of each piece in the colour grid.
constexpr u8 kGrid9[9] = {0, 2, 8, 10, 1, 9, 4, 6, 5};
// Here the grid is two colours wide and four rows deep: the top piece takes colours 0 to 3, the
// middle 2 to 5 and the bottom 4 to 7.
constexpr u8 kGridV3[3] = {0, 4, 2};
// This grid is four colours wide and two rows deep, so the middle piece takes 1, 2, 5 and 6.
constexpr u8 kGridH3[3] = {0, 2, 1};

int pieceCount(u8 layout) { return layout == k9 ? 9 : layout == k1 ? 1 : 3; }
const u8 (*uvTable(u8 layout))[4] { return layout == k9 ? kUv9 : layout == kV3 ? kUvV3 : layout == kH3 ? kUvH3 : kUv1; }

int lookOf(const MnBoxPart* b) { return int(b->kind & 0xff); }
// Both the look byte and the list are tested, so a zeroed box counts as empty.
bool isEmpty(const MnBoxPart* b) { return lookOf(b) == 0 || !b->list; }

bool onNode(const MnBoxPart* b) { return b->kind & kMnBoxOnNode; }

SpriteList* listOf(const MnBoxPart* b) {
    if (!b || !b->list) return nullptr;
    return onNode(b) ? static_cast<WgtSprites*>(b->list)->list : static_cast<SpriteList*>(b->list);
}

// Rectangles of the pieces, relative to the box origin.
void pieceRects(const MnBoxLook& k, f32 w, f32 h, f32 (*r)[4]) {
    const f32 cw = k.cw, ch = k.ch;
    auto set = [&](int i, f32 x, f32 y, f32 pw, f32 ph) { r[i][0] = x, r[i][1] = y, r[i][2] = pw, r[i][3] = ph; };
    switch (k.layout) {
    // Corners keep their size and the rest takes up the slack. Corners of 12 in a 100 by 40 box
    // leave a top edge 76 wide, a left edge 16 high and a centre of 76 by 16.
    case k9:
        set(0, 0, 0, cw, ch);
        set(1, w - cw, 0, cw, ch);
        set(2, 0, h - ch, cw, ch);
        set(3, w - cw, h - ch, cw, ch);
        set(4, cw, 0, w - 2 * cw, ch);
        set(5, cw, h - ch, w - 2 * cw, ch);
        set(6, 0, ch, cw, h - 2 * ch);
        set(7, w - cw, ch, cw, h - 2 * ch);
        set(8, cw, ch, w - 2 * cw, h - 2 * ch);
        break;
    case kV3:
        set(0, 0, 0, w, ch);
        set(1, 0, h - ch, w, ch);
        set(2, 0, ch, w, h - 2 * ch);
        break;
    case kH3:
        set(0, 0, 0, cw, h);
        set(1, w - cw, 0, cw, h);
        set(2, cw, 0, w - 2 * cw, h);
        break;
    default: set(0, 0, 0, w, h); break;
    }
}

// Adds the look's pieces through add (a free list or a sprite-list widget).
template <typename Add>
void addPieces(int look, Add add) {
    // Pieces are added in table order, because mnBoxSetRect and mnBoxSetColors later use the list
    // index as the piece number. They start at twice the corner size, where the stretched parts
    // have no width or height in the nine-piece layout.
    const MnBoxLook& k = kLooks[look];
    TexHandle* tex = txhFind(kMnBoxTexture);
    const u8 (*uv)[4] = uvTable(k.layout);
    f32 rects[9][4];
    pieceRects(k, 2.0f * k.cw, 2.0f * k.ch, rects);
    static constexpr u8 kWhite[4] = {255, 255, 255, 255};
    for (int i = 0; i < pieceCount(k.layout); ++i) {
        Sprite* s = add();
        // A failed add ends the loop but keeps the pieces made so far. Later loops therefore take
        // their count from the list, not from the pieces field.
        if (!s) break;
        sprSetVisible(s, 1);
        if (tex) sprSetTexture(s, tex);
        s16 corners[4][2];
        for (int c = 0; c < 4; ++c) std::memcpy(corners[c], k.uv[uv[i][c]], sizeof corners[c]);
        sprSetUvCorners(s, corners);
        sprSetRect(s, rects[i]);
        sprSetColor(s, kWhite);
    }
}

SpriteList* makePieces(u32 spriteKind, int look) {
    SpriteList* l = sprListNew();
    if (!l) return nullptr;
    sprListSetKind(l, spriteKind);
    sprListSetVisible(l, 1);
    addPieces(look, [&] { return sprListAdd(l); });
    return l;
}

Widget* makeWidget(u32 spriteKind, int look, Widget* parent) {
    Widget* w = wgtNewSprites(parent);
    if (!w) return nullptr;
    wgtSpritesSetKind(w, spriteKind);
    wgtSetVisible(w, 1);
    addPieces(look, [&] { return wgtSpritesAdd(w); });
    return w;
}

// Erases the whole record, so callers must have dealt with any earlier list first. The position
// starts at 0, 0.
void fill(MnBoxPart* box, u32 kind, u32 spriteKind, int look, void* list, void* parent) {
    std::memset(box, 0, sizeof *box);
    box->kind = kind | u32(look);
    box->spriteKind = spriteKind;
    box->list = list;
    box->parent = parent;
    box->pieces = u8(pieceCount(kLooks[look].layout));
    box->w = 2.0f * kLooks[look].cw;
    box->h = 2.0f * kLooks[look].ch;
}

// Any kind other than the gouraud one falls back to plain textured.
u32 kindOf(u32 spriteKind) { return spriteKind == SPR_TEXTURED_GOURAUD ? SPR_TEXTURED_GOURAUD : SPR_TEXTURED; }

}  // namespace

const MnBoxLook* mnBoxLook(int look) { return look >= 1 && look <= 31 ? &kLooks[look] : nullptr; }
SpriteList* mnBoxSprites(const MnBoxPart* box) { return listOf(box); }

int mnBoxCreate(MnBoxPart* box, u32 spriteKind, int look) {
    // An occupied box is refused, since fill would overwrite the pointer to its list.
    if (!box || !isEmpty(box) || !mnBoxLook(look)) return 0;
    const u32 kind = kindOf(spriteKind);
    SpriteList* l = makePieces(kind, look);
    if (!l) return 0;
    fill(box, 0, kind, look, l, nullptr);
    return 1;
}

int mnBoxCreateOnNode(MnBoxPart* box, u32 spriteKind, int look, void* parent) {
    if (!box || !parent || !isEmpty(box) || !mnBoxLook(look)) return 0;
    const u32 kind = kindOf(spriteKind);
    Widget* w = makeWidget(kind, look, static_cast<Widget*>(parent));
    if (!w) return 0;
    // The parent is kept so that mnBoxSetLook can build the replacement widget below the same
    // node.
    fill(box, kMnBoxOnNode, kind, look, w, parent);
    return 1;
}

// The origin of the pieces: the list origin of a free box, the rectangle of a widget box.
void placeOrigin(MnBoxPart* box) {
    if (onNode(box)) {
        const f32 r[4] = {box->x, box->y, box->w, box->h};
        wgtSetRect(static_cast<Widget*>(box->list), r, nullptr);
        return;
    }
    SpriteList* l = listOf(box);
    f32 origin[4];
    // The origin is read first so that its last two values survive the write.
    sprListGetOrigin(l, origin);
    origin[0] = box->x;
    origin[1] = box->y;
    sprListSetOrigin(l, origin);
}

int mnBoxSetRect(MnBoxPart* box, const f32* rect) {
    if (!box || !rect || isEmpty(box)) return 0;
    const MnBoxLook& k = kLooks[lookOf(box)];
    box->x = rect[0];
    box->y = rect[1];
    const f32 minW = 2.0f * k.cw;
    const f32 minH = k.layout == kH3 ? f32(k.ch) : 2.0f * k.ch;   // a bar needs one corner height
    // Below two corner widths the edge pieces would get a negative width. Look 5 has corners of 9,
    // so a request for 10 by 50 is stored as 18 by 50, and mnBoxGetRect returns the enlarged size.
    box->w = rect[2] < minW ? minW : rect[2];
    box->h = rect[3] < minH ? minH : rect[3];
    placeOrigin(box);
    SpriteList* l = listOf(box);
    f32 rects[9][4];
    pieceRects(k, box->w, box->h, rects);
    for (int i = 0; i < sprListGetCount(l) && i < 9; ++i) sprSetRect(static_cast<Sprite*>(sprListGetAt(l, i)), rects[i]);
    return 1;
}

int mnBoxSetPos(MnBoxPart* box, f32 x, f32 y) {
    if (!box || isEmpty(box)) return 0;
    box->x = x;
    box->y = y;
    placeOrigin(box);
    return 1;
}

f32* mnBoxGetRect(const MnBoxPart* box, f32* out) {
    if (!box || !out || isEmpty(box)) return nullptr;
    out[0] = box->x, out[1] = box->y, out[2] = box->w, out[3] = box->h;
    return out;
}

int mnBoxSetLook(MnBoxPart* box, int look) {
    // The new pieces are made before the old ones are freed, so a failure leaves the box as it
    // was. They start visible and white: colours, alpha and visibility set earlier must be set
    // again by the caller.
    if (!box || isEmpty(box) || !mnBoxLook(look)) return 0;
    if (onNode(box)) {
        Widget* w = makeWidget(box->spriteKind, look, static_cast<Widget*>(box->parent));
        if (!w) return 0;
        wgtFreeNode(static_cast<Widget*>(box->list));
        box->list = w;
    } else {
        SpriteList* old = listOf(box);
        SpriteList* l = makePieces(box->spriteKind, look);
        if (!l) return 0;
        // Layer and depth belong to the list being replaced, so they are copied before it is
        // freed.
        sprListSetLayer(l, sprListGetLayer(old));
        sprListSetDepth(l, sprListGetDepth(old));
        sprListFree(old);
        box->list = l;
    }
    box->kind = (box->kind & ~0xffu) | u32(look);
    box->pieces = u8(pieceCount(kLooks[look].layout));
    const f32 r[4] = {box->x, box->y, box->w, box->h};
    // Laying out again applies the new look's minimum. A 12 by 12 box changed from look 13 to look
    // 24 grows to 40 by 40, and changing back does not shrink it.
    return mnBoxSetRect(box, r);
}

int mnBoxSetVisible(MnBoxPart* box, int on) {
    if (!box || isEmpty(box)) return 0;
    if (onNode(box)) wgtSetVisible(static_cast<Widget*>(box->list), on);
    else sprListSetVisible(listOf(box), on);
    return 1;
}

int mnBoxSetLayer(MnBoxPart* box, int layer) {
    if (!box || isEmpty(box) || onNode(box)) return 0;   // a widget box follows its node
    sprListSetLayer(listOf(box), layer);
    return 1;
}

int mnBoxSetZ(MnBoxPart* box, f32 z) {
    if (!box || isEmpty(box) || onNode(box)) return 0;
    sprListSetDepth(listOf(box), z);
    return 1;
}

int mnBoxSetColors(MnBoxPart* box, const u8 (*grid)[4]) {
    if (!box || !grid || isEmpty(box)) return 0;
    const u8 layout = kLooks[lookOf(box)].layout;
    // A single piece takes no grid; the call still counts as done.
    if (layout == k1) return 1;
    SpriteList* l = listOf(box);
    const u8* first = layout == k9 ? kGrid9 : layout == kV3 ? kGridV3 : kGridH3;
    const int rowStep = layout == kV3 ? 2 : 4;
    // Neighbouring pieces share grid colours, so shades meet at the seams. With nine pieces the
    // grid holds 16 colours: the top left corner takes 0, 1, 4, 5 and the top edge beside it 1, 2,
    // 5, 6. The three-piece layouts read 8.
    for (int i = 0; i < sprListGetCount(l) && i < 9; ++i) {
        const int c = first[i];
        const u8 corners[4][4] = {{grid[c][0], grid[c][1], grid[c][2], grid[c][3]},
                                  {grid[c + 1][0], grid[c + 1][1], grid[c + 1][2], grid[c + 1][3]},
                                  {grid[c + rowStep][0], grid[c + rowStep][1], grid[c + rowStep][2], grid[c + rowStep][3]},
                                  {grid[c + rowStep + 1][0], grid[c + rowStep + 1][1], grid[c + rowStep + 1][2],
                                   grid[c + rowStep + 1][3]}};
        sprSetCornerColors(static_cast<Sprite*>(sprListGetAt(l, i)), corners);
    }
    return 1;
}

int mnBoxSetColor(MnBoxPart* box, const u8* rgba) {
    if (!box || !rgba || isEmpty(box)) return 0;
    sprListSetColor(listOf(box), rgba);
    return 1;
}

int mnBoxSetAlpha(MnBoxPart* box, u8 alpha) {
    if (!box || isEmpty(box)) return 0;
    sprListSetAlpha(listOf(box), alpha);
    return 1;
}

int mnBoxDelete(MnBoxPart* box) {
    if (!box) return 0;
    if (box->list && onNode(box)) wgtFreeNode(static_cast<Widget*>(box->list));
    else if (SpriteList* l = listOf(box)) sprListFree(l);
    // Clearing the record makes it ready for another create. The record itself stays with the
    // caller, and deleting an empty box also returns 1.
    std::memset(box, 0, sizeof *box);
    return 1;
}
