/*
 * Builds and lays out the text and sprite items of a menu window. An item starts empty, is filled
 * by one of the two init functions, which make a widget or sprite, and must be freed before it can
 * be filled again. Setters change the item or its object, and a new alignment or offset moves it
 * at the next layout. The layout functions go through the array row by row, moving a cursor and
 * growing a size that the caller supplies, and push the results to the widgets and sprites.
 */
#include "menu/window_items.h"

#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_layout.h"
#include "gfx2d/text_object.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/widget.h"
#include "football/team_images.h"
#include "menu/box_parts.h"
#include "menu/sprite_tools.h"
#include "menu/ui_colour.h"

#include <algorithm>
#include <cstring>

namespace {

// Texture area and size of a ready-made sprite; variant 0 is empty and can be given a glyph or
// emblem later.
struct Variant {
    s16 uv[4];
    f32 w, h;
};
constexpr Variant kVariants[2] = {{{0, 0, 0, 0}, 0, 0}, {{100, 101, 28, 22}, 28, 22}};

Widget* textWidget(const MnMsgItem* i) {
    return i && i->kind == MN_ITEM_TEXT ? static_cast<Widget*>(i->object) : nullptr;
}
Sprite* spriteOf(const MnMsgItem* i) {
    return i && i->kind == MN_ITEM_SPRITE ? static_cast<Sprite*>(i->object) : nullptr;
}
bool inUse(const MnMsgItem* i) { return i && i->kind != MN_ITEM_EMPTY; }

f32 lineHeight(int font) { return font == 38 ? 12.8f : 16.0f; }

// Places text from the cursor. The low four bits of hFlags are the alignment: 0 left, 1 centre, 2
// right, 3 offset by dx. With 300 free and text 100 wide, centring moves it by (300 - 100) / 2 =
// 100.
void placeText(MnMsgItem* it, f32* cursor, f32* size, int font, f32 width) {
    const int k = it->hFlags & 0xf;
    const char* s = mnMsgItemGetText(it);
    const f32 tw = s ? fontMeasureWidth(s, font) : 0.0f;
    f32 a, x;
    if (k == 3) {
        a = width - (cursor[0] + it->dx);
        it->w = std::min(tw, a);
        x = cursor[0] + it->dx;
    } else {
        a = width - cursor[0];
        it->w = std::min(tw, a);
        x = cursor[0] + f32(k) * 0.5f * (a - it->w);
    }
    const int lines = (it->hFlags & MN_ITEM_ONE_LINE) ? 1 : (s ? fontCountLines(s, font, int(a)) : 1);
    it->x = x;
    // Counts the 6 unit gap between lines but not after the last: two lines of 16 give 38.
    it->h = f32(lines) * (lineHeight(font) + 6.0f) - 6.0f;
    it->y = (it->vFlags & 0xf) == 3 ? cursor[1] + it->dy : cursor[1];
    size[0] = (k == 1 || k == 2) ? width : std::max(size[0], x + it->w);
    size[1] = std::max(size[1], it->y + it->h);
    cursor[0] = x + it->w;
}

void placeSprite(MnMsgItem* it, f32* cursor, f32* size, f32 width) {
    const int k = it->hFlags & 0xf;
    // A sprite has 3 units before it and 13 after, the latter dropped at a row's end.
    cursor[0] += 3.0f;
    it->x = k == 3 ? cursor[0] + it->dx : cursor[0] + f32(k) * 0.5f * (width - cursor[0] - it->w);
    it->y = (it->vFlags & 0xf) == 3 ? cursor[1] + it->dy : cursor[1];
    size[0] = std::max(size[0], it->x + it->w);
    size[1] = std::max(size[1], it->y + it->h);
    cursor[0] = it->x + it->w + ((it->vFlags & MN_ITEM_ROW_END) ? 0.0f : 13.0f);
}

// One row from `first`; the index after its last item.
int layoutRow(MnMsgItem* items, int first, int last, f32* cursor, f32* size, int font, f32 width) {
    int end = last;
    // The row takes two passes, because vertical alignment needs its full height, known once its
    // items have been placed.
    for (int i = first; i <= last; ++i) {
        MnMsgItem* it = &items[i];
        if (it->kind == MN_ITEM_TEXT) placeText(it, cursor, size, font, width);
        else if (it->kind == MN_ITEM_SPRITE) placeSprite(it, cursor, size, width);
        else continue;
        if (it->vFlags & MN_ITEM_ROW_END) {
            end = i;
            break;
        }
    }
    f32 bottom = 0;
    for (int i = first; i <= end; ++i) {
        MnMsgItem* it = &items[i];
        if (!inUse(it)) continue;
        const int v = it->vFlags & 0xf;
        // Row height less item height, halved for centring: a 16 high item in a 38 high first row
        // moves down 11, or 22 to reach the bottom.
        if (v == 1 || v == 2) it->y += f32(v) * 0.5f * (size[1] - cursor[1] - it->h);
        if (Sprite* s = spriteOf(it)) {
            const f32 p[4] = {it->x, it->y, 0, 0};
            sprSetPos(s, p);
            bottom = std::max(bottom, it->y + it->h);
        } else {
            const f32 r[4] = {it->x, it->y, width - it->x, it->h};
            wgtSetRect(textWidget(it), r, nullptr);
            // Text keeps 6 units below it before the next row, so after one 16 high line at the
            // top the next row starts at 22.
            bottom = std::max(bottom, it->y + it->h + 6.0f);
        }
        // The final item does not move on to a new row, so size ends without that gap and the
        // cursor stays just after the item.
        if ((it->vFlags & MN_ITEM_ROW_END) && i != last) {
            cursor[0] = 0;
            size[1] = std::max(size[1], bottom);
            cursor[1] = size[1];
            break;
        }
    }
    return end + 1;
}

}  // namespace

const char* mnTextRefText(const MnTextRef* ref) {
    if (!ref) return nullptr;
    if (ref->kind == 1) return ref->text;
    if (ref->kind == 2) return msgGetText(ref->msgId);
    return nullptr;
}

// Refuses an item in use, returning 0, so its widget or sprite is not lost.
int mnMsgItemInitText(MnMsgItem* item, u8 hFlags, u8 vFlags, Widget* parent, int font, const char* text) {
    if (!item || inUse(item)) return 0;
    std::memset(item, 0, sizeof *item);
    item->kind = MN_ITEM_TEXT;
    item->hFlags = hFlags;
    item->vFlags = vFlags;
    const f32 margins[2] = {0, 0};
    Widget* w = wgtNewText(parent, font, margins, text ? text : "");
    item->object = w;
    if (!w) return 1;   // the widget operations ignore a missing widget
    // Hidden until mnMsgItemSetVisible or mnMsgItemClipY shows it.
    wgtSetVisible(w, 0);
    const f32 spacing[2] = {0, 6};
    txtSetSpacing(static_cast<WgtText*>(w)->text, spacing);
    u8 c[4];
    mnUiColorGet(2, c);
    wgtTextSetColor(w, c);
    if (hFlags & MN_ITEM_ONE_LINE) wgtTextSetShrink(w);
    return 1;
}

int mnMsgItemInitFromEntry(MnMsgItem* item, const MnMsgItemRef* e, Widget* parent, Widget* sprites, int font) {
    if (!item || !e || inUse(item)) return 0;
    // The low bits ask for vertical centring; 0x10 is added for an entry that ends a row.
    const u8 v = e->rowEnd ? 0x11 : 0x01;
    if (e->kind == 1) {
        Sprite* s = wgtSpritesAdd(sprites);
        if (!s) return 0;
        // Cleared after the sprite exists, so a failure leaves the item as it was.
        std::memset(item, 0, sizeof *item);
        item->kind = MN_ITEM_SPRITE;
        item->hFlags = 3;
        item->vFlags = v;
        // Larger numbers become 1, which keeps the index inside kVariants.
        item->variant = u8(std::min<u32>(e->idOrVariant, 1));
        const Variant& k = kVariants[item->variant];
        sprSetTexture(s, txhFind(kMnBoxTexture));
        sprSetUvRect(s, k.uv);
        const f32 r[4] = {0, 0, k.w, k.h};
        sprSetRect(s, r);
        item->w = k.w, item->h = k.h;
        item->object = s;
        return 1;
    }
    const char* text = e->kind == 2 ? msgGetText(e->idOrVariant) : e->kind == 3 ? e->text : nullptr;
    if (!text) return 0;
    return mnMsgItemInitText(item, 3, v, parent, font, text);
}

void mnMsgItemFree(MnMsgItem* item, Widget* sprites) {
    if (!inUse(item)) return;
    if (Widget* w = textWidget(item)) {
        if (w->destroy) w->destroy(w);
        else wgtFreeNode(w);
    } else if (Sprite* s = spriteOf(item)) {
        // Without the sprite group the sprite cannot be removed, so the item is kept rather than
        // cleared.
        if (!sprites) return;
        wgtSpritesRemove(sprites, s);
    }
    std::memset(item, 0, sizeof *item);
}

int mnMsgItemSetText(MnMsgItem* item, const char* text) {
    Widget* w = textWidget(item);
    if (!item || item->kind != MN_ITEM_TEXT) return 0;
    wgtTextSetString(w, text ? text : "");
    return 1;
}

const char* mnMsgItemGetText(const MnMsgItem* item) {
    Widget* w = textWidget(item);
    return w ? wgtTextGetString(w) : nullptr;
}

int mnMsgItemSetColor(MnMsgItem* item, const u8* rgba) {
    if (!inUse(item) || !rgba || item->colourLocked) return 0;
    if (Widget* w = textWidget(item)) wgtTextSetColor(w, rgba);
    else if (Sprite* s = spriteOf(item)) sprSetColor(s, rgba);
    return 1;
}

int mnMsgItemLockColor(MnMsgItem* item, int on) {
    if (!inUse(item)) return 0;
    item->colourLocked = u8(on ? 1 : 0);
    return 1;
}

int mnMsgItemSetOffset(MnMsgItem* item, const f32* offset) {
    if (!inUse(item) || !offset) return 0;
    // The layout reads each offset where that axis has alignment 3.
    item->dx = offset[0], item->dy = offset[1];
    return 1;
}

int mnMsgItemSetVFlags(MnMsgItem* item, u8 flags) {
    if (!inUse(item)) return 0;
    item->vFlags = flags;
    return 1;
}

int mnMsgItemSetGlyph(MnMsgItem* item, int cell) {
    Sprite* s = spriteOf(item);
    if (!s || !mnPosGlyphSet(s, cell)) return 0;
    const f32 r[4] = {0, 0, f32(mnPosGlyphW()), f32(mnPosGlyphH())};
    sprSetRect(s, r);
    item->w = r[2], item->h = r[3];
    return 1;
}

int mnMsgItemSetEmblem(MnMsgItem* item, MnTeamImgSet* set, u32 team) {
    Sprite* s = spriteOf(item);
    if (!s) return 0;
    const s16(*texel)[2] = nullptr;
    f32 r[4] = {};
    TexHandle* tex = timgGetTexForTeam(set, 1, team, &texel, r);
    // A first miss attaches the team and looks the texture up once more.
    if (!tex && timgAttachTeam(set, 1, team)) tex = timgGetTexForTeam(set, 1, team, &texel, r);
    if (!tex || !texel) return 0;
    // The height is derived from the width, so 32 wide gives 28 high.
    r[3] = 0.875f * r[2];
    sprSetTexture(s, tex);
    sprSetUvCorners(s, texel);
    sprSetRect(s, r);
    item->w = r[2], item->h = r[3];
    return 1;
}

int mnMsgItemSetAlign(MnMsgItem* item, u8 flags) {
    if (!inUse(item)) return 0;
    item->hFlags = flags;
    if (Widget* w = textWidget(item)) {
        if (flags & MN_ITEM_ONE_LINE) wgtTextSetShrink(w);
        else wgtTextClearShrink(w);
    }
    return 1;
}

int mnMsgItemGetKind(const MnMsgItem* item) { return item ? item->kind : 0; }

f32* mnMsgItemGetRect(const MnMsgItem* item, f32* out) {
    if (!inUse(item) || !out) return nullptr;
    out[0] = item->x, out[1] = item->y, out[2] = item->w, out[3] = item->h;
    return out;
}

void mnMsgItemSetVisible(MnMsgItem* item, int on) {
    if (Widget* w = textWidget(item)) wgtSetVisible(w, on);
    else if (Sprite* s = spriteOf(item)) sprSetVisible(s, on);
}

void mnMsgItemClipY(MnMsgItem* item, f32 top, f32 bottom) {
    f32 y0 = 0, h = 0;
    if (Widget* w = textWidget(item)) {
        y0 = w->rect[1], h = w->rect[3];
    } else if (Sprite* s = spriteOf(item)) {
        y0 = s->pos[1], h = s->corners[3][1];
    } else {
        return;
    }
    // Items are shown or hidden whole, and one that overlaps an edge or just touches it stays: y0
    // -10 with height 16 passes a top of 0.
    mnMsgItemSetVisible(item, y0 <= bottom && y0 + h >= top);
}

// cursor and size are read as well as written, so the caller sets their starting values; passing
// them on lets a second call continue from the first.
void mnMsgItemsLayout(MnMsgItem* items, int count, f32* cursor, f32* size, int font, f32 width) {
    if (count > 0) mnMsgItemsLayoutRange(items, 0, count - 1, cursor, size, font, width);
}

void mnMsgItemsLayoutRange(MnMsgItem* items, int first, int last, f32* cursor, f32* size, int font, f32 width) {
    if (!items || !cursor || !size || first > last) return;
    // layoutRow returns one past the row's end, so each turn moves forward by at least one item.
    for (int i = std::max(first, 0); i <= last;) i = layoutRow(items, i, last, cursor, size, font, width);
}
