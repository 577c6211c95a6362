// The widget and sprite tools the in-match screens share: texts, scroll bars
// and roots on the pause's screen rectangles, player names, icons, textured
// sprites, button glyphs and sprite lists.
#include "screens/misc/pause_menu.h"

#include "football/name_text_lists.h"
#include "gfx2d/font.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/widget.h"
#include "menu/sprite_tools.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr f32 kNameWidth = 94.0f;   // the widest a name may stand
constexpr u8 kOpaqueWhite[4] = {255, 255, 255, 255};

// x, y, width and height of a sprite from its corners.
void spriteRect(const Sprite* s, f32* out) {
    // Both sizes are signed differences: corner 1 supplies the right edge and corner 2 the far
    // edge in y. A flipped sprite therefore gives a negative size, and PauseFitName takes the
    // absolute value of the height before comparing it.
    out[0] = s->corners[0][0];
    out[1] = s->corners[0][1];
    out[2] = s->corners[1][0] - s->corners[0][0];
    out[3] = s->corners[2][1] - s->corners[0][1];
}

f32 spriteWidth(const Sprite* s) {
    f32 r[4];
    spriteRect(s, r);
    return r[2];
}

// A root on the centred screen and a group under it; the group's rectangle is
// the screen at the origin unless `rect` is null.
int rootNew(Widget** out, const f32* rect) {
    if (!out) return 0;
    // Cleared before anything is made, so each failure below leaves the caller with two nulls
    // rather than old pointers.
    out[0] = out[1] = nullptr;
    Widget* root = wgtNewRoot();
    if (!root) return 0;
    Widget* group = wgtNewGroup(root);
    if (!group) {
        // A root without its group is no use to the callers, so it is freed here and 0 means that
        // nothing is left to free.
        wgtFreeRoot(root);
        return 0;
    }
    const PauseState* p = pauseState();
    wgtSetRect(root, p->rects[0], nullptr);
    if (rect) wgtSetRect(group, rect, nullptr);
    for (Widget* w : {root, group}) {
        wgtSetLayer(w, kPauseLayer);
        wgtSetVisible(w, 1);
    }
    out[0] = root;
    out[1] = group;
    return 1;
}

}  // namespace

Widget* PauseTextNewStr(Widget* parent, f32 depth, const f32* rect, int layer, const char* text) {
    // A null text ends here too. PauseTextNew relies on this: it hands over the result of
    // msgGetText unchecked, and a message without a text gives no widget.
    if (!parent || !rect || !text) return nullptr;
    const f32 margins[2] = {0.0f, 0.0f};
    Widget* w = wgtNewText(parent, kPauseFont, margins, text);
    if (!w) return nullptr;
    wgtSetRect(w, rect, nullptr);
    wgtSetDepth(w, depth);
    wgtSetLayer(w, layer);
    wgtTextSetHAlign(w, 1);
    // The caller's layer goes to the widget alone; the text object inside it goes on kPauseLayer
    // whatever was asked.
    txtSetLayer(static_cast<WgtText*>(w)->text, kPauseLayer);
    wgtSetVisible(w, 1);
    return w;
}

Widget* PauseTextNew(Widget* parent, f32 depth, const f32* rect, int layer, u32 msgId) {
    return PauseTextNewStr(parent, depth, rect, layer, msgGetText(msgId));
}

void PauseBarValue(Widget* bar, f32 fraction) {
    if (!bar || bar->type != WGT_SCROLL_BAR) return;
    if (fraction >= 1.0f) {   // everything fits: no bar
        wgtSetVisible(bar, 0);
        return;
    }
    // A square bar counts as horizontal. PauseBarNew picks the style with the same test, so the
    // two must change together or the thumb would be sized along the wrong side.
    const int along = bar->rect[3] > bar->rect[2] ? 1 : 0;
    f32 thumb[2] = {bar->rect[2], bar->rect[3]};
    // Only the long side is replaced. A bar 8 wide and 108 high at fraction 0.25 has along = 1 and
    // gets a thumb of 8 by 25.
    thumb[along] = PauseBarThumb(bar->rect[2 + along], fraction);
    wgtScrollBarSetSize(bar, 1, thumb);
    bar->dirty |= WGT_MOVED;
    wgtSetVisible(bar, 1);
}

Widget* PauseBarNew(Widget* parent, const f32* rect, f32 fraction) {
    if (!parent || !rect) return nullptr;
    Widget* b = wgtNewScrollBar(parent);
    if (!b) return nullptr;
    wgtScrollBarSetStyle(b, rect[3] > rect[2] ? 1 : 0);
    // The rectangle has to be set before PauseBarValue runs, because that reads the bar's own
    // rectangle and not this argument. Size part 0 is the track, part 1 the thumb.
    wgtSetRect(b, rect, nullptr);
    f32 track[2] = {rect[2], rect[3]};
    wgtScrollBarSetSize(b, 0, track);
    wgtScrollBarSetColor(b, kOpaqueWhite);
    PauseBarValue(b, fraction);
    return b;
}

int PauseRootNew(Widget** out) { return rootNew(out, pauseState()->rects[1]); }
int PauseRootNewNoRect(Widget** out) { return rootNew(out, nullptr); }

void PauseRootFree(Widget** out) {
    if (!out) return;
    // Only the root is passed on, since the group was made under it. Both entries are then nulled
    // so that no dangling pointer stays with the caller.
    wgtFreeRoot(out[0]);
    out[0] = out[1] = nullptr;
}

void PauseSetRect(Widget* w, f32 y) {
    if (!w) return;
    const f32 r[4] = {w->rect[0], y, w->rect[2], w->rect[3]};
    wgtSetRect(w, r, nullptr);
}

void pauseLineRect(f32 y, f32* out) {
    if (!out) return;
    const f32* screen = pauseState()->rects[1];
    out[0] = 0.0f;
    // Turns an offset from the centre into a distance from the top: on a screen 400 high, y = -50
    // gives 150. The height stays 0.
    out[1] = screen[3] / 2 + y;
    out[2] = screen[2];
    out[3] = 0.0f;
}

f32 PauseNameSprite(Sprite* s, int player, int kind) {
    if (!s) return 0.0f;
    f32 uv[4][3], w = 0.0f, h = 0.0f;
    TexHandle* tex = ntxPlayerNameEntry(kind, player, uv, 0, &w, &h);
    if (!tex) return 0.0f;
    sprSetTexture(s, tex);
    sprSetUvNorm(s, uv);
    // The width is capped before PauseFitName looks at the height, so a tall name shrinks from the
    // capped width: 120 by 25 becomes 94 by 25, then 47 wide. The returned width is the one after
    // both steps.
    PauseSizeSprite(s, w < kNameWidth ? w : kNameWidth, h);
    PauseFitName(s);
    return spriteWidth(s);
}

f32 PauseNameSpriteTint(Sprite* s, int player, int kind) {
    const f32 w = PauseNameSprite(s, player, kind);
    // The colour is set even when no name was found and the returned width is 0.
    if (s) sprSetColor(s, kOpaqueWhite);
    return w;
}

void PauseFitName(Sprite* s) {
    if (!s) return;
    f32 r[4];
    spriteRect(s, r);
    if (std::fabs(r[3]) > 13.0f) {
        // The scale is 12 / (height - 1), so a name of 60 by 25 becomes 60 * 12 / 24 = 30 wide.
        // The divisor is above 12 here and cannot reach zero. The new height is 13, or 12 for a
        // sprite at y = 0.
        r[2] = r[2] * (13.0f - 1.0f) / (std::fabs(r[3]) - 1.0f);
        r[3] = r[1] == 0.0f ? 12.0f : 13.0f;
    }
    if (r[2] > kNameWidth) r[2] = kNameWidth;
    sprSetRect(s, r);
}

int PauseIconSprite(Sprite* s, int index) {
    // the fixed icon table: cells of 16 x 16 in one row of the icon texture
    constexpr int kIcons = 12;
    if (!s || index < 0 || index >= kIcons) return 0;
    // Without the texture the sprite keeps the one it had; the cell and size are still set and the
    // result is still 1. Index 3 selects the cell starting at x = 48.
    if (TexHandle* h = txhFind(kPauseIconTexture)) sprSetTexture(s, h);
    const s16 uv[4] = {s16(index * 16), 0, 16, 16};
    sprSetUvRect(s, uv);
    PauseSizeSprite(s, 16.0f, 16.0f);
    return 1;
}

void PauseTexSprite(Sprite* s, const f32* rect, u32 textureId) {
    if (!s || !rect) return;
    sprSetTexture(s, txhFind(textureId));
    sprSetRect(s, rect);
}

void PauseSizeSprite(Sprite* s, f32 width, f32 height) {
    if (!s) return;
    f32 r[4];
    spriteRect(s, r);
    r[2] = width;
    r[3] = height;
    sprSetRect(s, r);
}

void PauseGlyph(Sprite* s, int glyph, f32 x, f32 y) {
    if (!s) return;
    mnBtnIconSetGlyph(s, glyph);
    PauseMoveSprite(s, x, y);
}

void PauseMoveSprite(Sprite* s, f32 x, f32 y) {
    if (!s) return;
    const f32 pos[4] = {x, y, 0.0f, 0.0f};
    sprSetPos(s, pos);
}

Sprite* PauseSpriteNew(SpriteList* list, const f32* rect, u32 textureId) {
    // A null list or rectangle is caught before sprListAdd, so no half-set sprite is left in the
    // list.
    Sprite* s = list && rect ? sprListAdd(list) : nullptr;
    if (!s) return nullptr;
    PauseTexSprite(s, rect, textureId);
    sprSetVisible(s, 1);
    return s;
}

SpriteList* PauseListNew(u32 kind, f32 depth) {
    SpriteList* l = sprListNew();
    if (!l) return nullptr;
    sprListSetKind(l, kind);
    sprListSetDepth(l, depth);
    sprListSetLayer(l, kPauseLayer);
    return l;
}

f32 PauseBarThumb(f32 length, f32 fraction) {
    if (fraction >= 1.0f) return 0.0f;
    if (fraction < 0.0f) fraction = 0.0f;
    // The thumb's range is 8 short of the bar: length 108 at fraction 0.5 gives 50. A negative
    // fraction counts as 0. PauseBarValue hides the bar before it would reach the zero returned
    // for 1 and above.
    return fraction * (length - 8.0f);
}
