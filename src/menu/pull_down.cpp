/*
 * Builds and runs two pad-driven widgets from shared parts: a list that drops over its closed box,
 * and a box whose value changes in place. Open only moves the state from 0 to 1; the owner then
 * calls Step until it returns 1. Pad handlers do no more than write a code into the widget, and
 * Step takes the code, clears it and acts on it. State 3 lasts one Step, which drops the handlers
 * and the pad lock. The cursor stands outside the widget tree, so it is placed, hidden and deleted
 * apart from the root.
 */
#include "menu/pull_down.h"

#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/widget.h"
#include "menu/common_cursor.h"
#include "menu/pad_events.h"
#include "runtime/heap.h"
#include "sound/sound_front.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFont = 38;
constexpr u8 kWhite[4] = {255, 255, 255, 255};
constexpr u8 kGrey[4] = {128, 128, 128, 255};
// Row counts and indices are kept in s8, whose largest value is 127. The same limit sizes the dis
// arrays that the Step functions fill on the stack, so a larger value needs both changed.
constexpr int kMaxRows = 127;

// A kind other than 1 goes through the message lookup. A null result from either branch makes the
// create functions leave the row out.
const char* itemText(const MnListItemDesc& d) { return d.kind == 1 ? d.text : msgGetText(MsgId(d.msgId)); }

Widget* newText(Widget* parent, const char* s) {
    const f32 margins[2] = {0, 0};
    Widget* t = wgtNewText(parent, kFont, margins, s);
    wgtTextSetVAlign(t, 1);
    wgtTextSetColor(t, kWhite);
    return t;
}

// Gives null for a null sprite list or when no sprite could be added, so callers test the result
// before using it. A null uv leaves the sprite's texture rectangle unset. The sprite comes back
// visible, and callers that want it hidden must hide it themselves.
Sprite* newSprite(Widget* sprites, u32 tex, const s16* uv, const f32* rect) {
    Sprite* s = sprites ? wgtSpritesAdd(sprites) : nullptr;
    if (!s) return nullptr;
    sprSetTexture(s, txhFind(tex));
    if (uv) sprSetUvRect(s, uv);
    sprSetRect(s, rect);
    sprSetVisible(s, 1);
    return s;
}

// A row without an icon, or whose icon texture is missing, shows none: not the last row's.
void showIcon(Sprite* icon, s32 iconId) {
    TexHandle* h = iconId != -1 ? txhFind(u32(iconId)) : nullptr;
    if (h) sprSetTexture(icon, h);
    else sprClearTexture(icon);
}

// The closed look of both widgets: boxes, text after an optional icon, arrow.
void closedLook(MnBoxPart* back, MnBoxPart* front, Widget* g0, Widget* g1, Widget* sprites, Widget* text,
                Sprite** icon, s32 iconId, Sprite** arrow, const s16* arrowUv, f32 w, f32 h, bool arrowShown) {
    mnBoxCreateOnNode(back, SPR_TEXTURED, 29, g0);
    mnBoxCreateOnNode(front, SPR_TEXTURED, 30, g1);
    const f32 box[4] = {0, 0, w, h};
    mnBoxSetRect(back, box);
    mnBoxSetRect(front, box);
    // Without the arrow both boxes are hidden too, leaving the bare text and icon.
    mnBoxSetVisible(back, arrowShown);
    mnBoxSetVisible(front, arrowShown);
    // 26 is the 16 wide icon with 5 on either side; without an icon the text starts at 5. With a
    // width of 120, an icon and the arrow, the text gets 120 - 26 - 16 = 78.
    const f32 d = iconId != -1 ? 26.0f : 5.0f;
    const f32 tr[4] = {d, 0, w - d - (arrowShown ? 16.0f : 0.0f), h};
    wgtSetRect(text, tr, nullptr);
    wgtTextSetShrink(text);
    // The icon sprite is made only when the starting row has an icon. Otherwise *icon keeps the
    // null it had, which is why later updates test it.
    if (iconId != -1) {
        const f32 ir[4] = {5, (h - 16) / 2, 16, 16};
        *icon = newSprite(sprites, u32(iconId), nullptr, ir);
    }
    const f32 ar[4] = {w - 16, 0, 16, h};
    *arrow = newSprite(sprites, kMnBoxTexture, arrowUv, ar);
    if (*arrow) sprSetVisible(*arrow, arrowShown);
}

// Records the key for the next Step. An event index is bit + 24 * kind + 96 * pad, so the
// remainder by 24 is the bit: DOWN repeating on pad 1 is 1 + 24 + 96 = 121, and 121 % 24 = 1. A
// second key before that Step overwrites the first. Returning 0 passes the event on to the next
// handler.
int pullHandler(int index, void* user, int) {
    auto* w = static_cast<MnPullDown*>(user);
    const int bit = index % 24;
    w->code = bit == MN_EV_UP ? 1 : bit == MN_EV_DOWN ? 2 : bit == MN_EV_CROSS ? 3 : 4;
    return 0;
}

// Works as pullHandler does, with LEFT and RIGHT as the two directions. TRIANGLE is the one
// remaining registered bit, so it falls through to 4.
int selHandler(int index, void* user, int) {
    auto* w = static_cast<MnSelector*>(user);
    const int bit = index % 24;
    w->code = bit == MN_EV_LEFT ? 1 : bit == MN_EV_RIGHT ? 2 : bit == MN_EV_CROSS ? 3 : 4;
    return 0;
}

// Takes the lock before registering, while these four slots do not exist yet. The two directions
// use the repeat kind so that holding one keeps stepping, while CROSS and TRIANGLE answer to the
// press alone.
void registerHandlers(s32* slots, int pad, int lock, MnPadEvHandler h, void* user, int a, int b) {
    if (lock) mnPadEvLockAll();
    slots[0] = mnPadEvSet(pad, a, MN_PADEV_REPEAT, h, user);
    slots[1] = mnPadEvSet(pad, b, MN_PADEV_REPEAT, h, user);
    slots[2] = mnPadEvSet(pad, MN_EV_CROSS, MN_PADEV_PRESSED, h, user);
    slots[3] = mnPadEvSet(pad, MN_EV_TRIANGLE, MN_PADEV_PRESSED, h, user);
}

// Undoes registerHandlers. The fifth slot is not filled there and still holds the -1 from
// creation, so it is skipped. Writing -1 after each delete keeps a slot id from being deleted
// twice. The unlock has to pair with the lock taken at opening.
void dropHandlers(s32* slots, int lock) {
    for (int i = 0; i < 5; ++i) {
        if (slots[i] != -1) mnPadEvDelete(slots[i]);
        slots[i] = -1;
    }
    if (lock) mnPadEvUnlockAll();
}

// Places the list so that the highlighted row lies over the closed box, then shifts it to stay
// within the vertical limits. Widget positions are relative to the root, while the row rectangles
// stored for the cursor are in screen coordinates.
void listLayout(MnPullDown* w) {
    // Rows are 22 apart with 6 to spare: 5 rows give 116. The upper limit takes effect from 18
    // rows, where 402 becomes 400.
    const f32 d = std::clamp(22.0f * f32(w->count) + 6.0f, 20.0f, 400.0f);
    w->listHeight = d;
    // Row j sits at top + 6 + 22 * j, so this puts the highlighted row 2 below the top of the
    // closed box. For 5 rows, row 0 highlighted, a box y of 50 and a box height of 20, top starts
    // at -4, passes the upper limit of -165, and the lower limit 98 - 116 - 50 - 20 moves it to
    // -88.
    f32 top = -(4.0f + 22.0f * f32(w->highlighted));
    top = std::max(top, -115.0f - w->rect[1]);
    top = std::min(top, 98.0f - d - w->rect[1] - w->rect[3]);   // the bottom limit wins
    const f32 lb[4] = {0, top, w->rect[2], d};
    mnBoxSetRect(&w->listBox, lb);
    for (int j = 0; j < w->count; ++j) {
        MnPullDownItem& r = w->rows[j];
        const f32 y = top + 6.0f + 22.0f * f32(j);
        const bool icon = r.icon != nullptr;
        const f32 tr[4] = {icon ? 26.0f : 5.0f, y, icon ? w->rect[2] - 26 : w->rect[2] - 10, 16};
        wgtSetRect(r.text, tr, nullptr);
        wgtSetVisible(r.text, 1);
        if (r.icon) {
            const f32 pos[4] = {5, y, 0, 0};
            sprSetPos(r.icon, pos);
            sprSetVisible(r.icon, 1);
        }
        // The root's position is added because the cursor is not a child of the root.
        r.rect[0] = w->rect[0] + 5;
        r.rect[1] = w->rect[1] + y;
        r.rect[2] = w->rect[2] - 10;
        r.rect[3] = 16;
    }
    if (w->highlighted >= 0 && w->highlighted < w->count) mnCmncsrSetRect(w->cursor, w->rows[w->highlighted].rect);
    mnCmncsrSetVisible(w->cursor, 1);
}

// Copies the string out of the row's own text widget, so the rows need no separate copy of their
// text. The closed icon may be null.
void setClosedText(MnPullDown* w, int row) {
    wgtTextSetString(w->closedText, wgtTextGetString(w->rows[row].text));
    if (w->closedIcon) showIcon(w->closedIcon, w->rows[row].iconId);
}

// Shows an item and makes it the current one. The early return applies just to a closed selector
// asked for the item it already shows, with no refresh pending; force gets past it when the item's
// content may have changed.
void showSelValue(MnSelector* w, int index, bool force) {
    if (w->state != 1 && w->state != 2 && index == w->current && !w->refresh && w->state != 3 && !force) return;
    w->refresh = 0;
    w->current = s8(index);
    const MnSelectorItem& it = w->items[index];
    wgtTextSetString(w->text, it.text);
    wgtTextSetColor(w->text, it.disabled || w->disabled ? kGrey : kWhite);
    const f32 bw = w->base[2];
    const bool open = w->state == 1 || w->state == 2;
    // The width is measured after the new string is set, so these steps must stay in this order.
    // With a base width of 100 the limit is 1.5 * 84 = 126; a wider text doubles the box to 200
    // and moves it 100 to the left. The right edge stays where it was, so the arrow need not move.
    if (open && wgtTextGetWidth(w->text) > 1.5f * (bw - 16)) {
        w->rect[0] = w->base[0] - bw;
        w->rect[2] = 2 * bw;
        wgtTextSetHAlign(w->text, 1);
    } else {
        std::memcpy(w->rect, w->base, sizeof w->rect);
        wgtTextSetHAlign(w->text, 0);
    }
    const f32 d = it.iconId != -1 ? 26.0f : 5.0f;
    // The root stays at the base position, so a widened box and its text are shifted by this
    // offset: -100 in the example above, 0 at normal size.
    const f32 off = w->rect[0] - w->base[0];
    const f32 tr[4] = {d + off, 0, w->rect[2] - d - 16, w->rect[3]};
    wgtSetRect(w->text, tr, nullptr);
    const f32 box[4] = {off, 0, w->rect[2], w->rect[3]};
    mnBoxSetRect(&w->back, box);
    mnBoxSetRect(&w->front, box);
    if (w->icon) showIcon(w->icon, it.iconId);
}

// Both widgets: deleting while open closes first; opening is refused while
// disabled or already open.
template <class W> void deleteWidget(W* w, void* rows) {
    // The handlers carry w as their user data, so they must be gone before w is freed.
    if (w->state != 0) dropHandlers(w->slots, w->lockOthers);
    // Freeing the root does not reach the cursor, which is not part of its tree.
    mnCmncsrDelete(w->cursor);
    wgtFreeRoot(w->root);
    memFree(rows);
    memFree(w);
}

// Returns -1 for null, 0 when refused and 1 when opening starts. The showing and the handler
// registration are left to Step.
template <class W> int openWidget(W* w) {
    if (!w) return -1;
    if (w->disabled || w->state != 0) return 0;
    w->state = 1;
    return 1;
}

}  // namespace

// Adding count before the remainder handles both ends: with 3 rows, going up from 0 gives -1, then
// (-1 + 3) % 3 = 2. If row 2 is disabled the search goes on to 1, and coming back to the start
// gives -1.
int mnListStepOver(const u8* disabled, int count, int from, int dir, bool wrap) {
    int at = from;
    for (int n = 0; n < count; ++n) {   // one pass at most
        at += dir;
        if (at < 0 || at >= count) {
            if (!wrap) return -1;
            at = (at + count) % count;
        }
        if (at == from) return -1;
        if (!disabled[at]) return at;
    }
    return -1;
}

// ---- pull-down list

MnPullDown* mnPullDownCreate(const MnListItemDesc* items, const f32* rect, int count, int initial) {
    if (!items || !rect || count <= 0) return nullptr;
    count = std::min(count, kMaxRows);
    auto* w = static_cast<MnPullDown*>(memCallocAny(1, sizeof(MnPullDown)));
    if (!w) return nullptr;
    w->rows = static_cast<MnPullDownItem*>(memCallocAny(u32(count), sizeof(MnPullDownItem)));
    if (!w->rows) {
        memFree(w);
        return nullptr;
    }
    w->openMode = 1;
    w->font = kFont;
    w->lockOthers = 1;
    for (s32& s : w->slots) s = -1;
    std::memcpy(w->rect, rect, sizeof w->rect);
    w->root = wgtNewRoot();
    const f32 rr[4] = {rect[0], rect[1], rect[2], rect[3]};
    wgtSetRect(w->root, rr, nullptr);
    wgtSetVisible(w->root, 1);
    const f32 depths[4] = {4975, 4970, 4965, 4960};
    // The two closed groups start visible; the list box and its rows stay hidden until opening.
    for (int i = 0; i < 4; ++i) {
        w->groups[i] = wgtNewGroup(w->root);
        wgtSetDepth(w->groups[i], depths[i]);
        wgtSetVisible(w->groups[i], i < 2);
    }
    for (int i = 0; i < 2; ++i) {
        // The first sprite list serves the closed icon and arrow, the second the icons of the
        // rows.
        w->sprites[i] = wgtNewSprites(w->groups[i == 0 ? 1 : 3]);
        wgtSpritesSetKind(w->sprites[i], SPR_TEXTURED);
        wgtSetVisible(w->sprites[i], 1);
    }
    mnBoxCreateOnNode(&w->listBox, SPR_TEXTURED, 31, w->groups[2]);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const char* t = itemText(items[i]);
        if (!t) continue;   // a row without text is not added
        // Rows are packed, so row numbers can differ from item numbers: if item 1 of three has no
        // text, item 2 becomes row 1. The initial row and the index functions all count in packed
        // rows.
        MnPullDownItem& r = w->rows[n++];
        r.iconId = items[i].iconId;
        std::memcpy(r.colour, kWhite, 4);
        r.text = newText(w->groups[3], t);
        wgtSetVisible(r.text, 0);
        if (r.iconId != -1) {
            const f32 ir[4] = {0, 0, 16, 16};
            r.icon = newSprite(w->sprites[1], u32(r.iconId), nullptr, ir);
            if (r.icon) sprSetVisible(r.icon, 0);
        }
    }
    w->count = s8(n);
    // The cursor takes the rows' screen rectangles: it stands free of the widget tree.
    w->cursor = mnCmncsrSetSub(3);
    // Lies between the list box at 4965 and the rows at 4960.
    mnCmncsrSetZ(w->cursor, 4962);
    mnCmncsrSetVisible(w->cursor, 0);
    const int row = n > 0 ? std::clamp(initial, 0, n - 1) : 0;
    w->highlighted = w->chosen = s8(row);
    w->closedText = newText(w->groups[1], n > 0 ? wgtTextGetString(w->rows[row].text) : "");
    wgtSetVisible(w->closedText, 1);
    static constexpr s16 kArrowUv[4] = {64, 37, 16, 17};
    closedLook(&w->back, &w->front, w->groups[0], w->groups[0], w->sprites[0], w->closedText, &w->closedIcon,
               n > 0 ? w->rows[row].iconId : -1, &w->arrow, kArrowUv, rect[2], rect[3], true);
    return w;
}

void mnPullDownDelete(MnPullDown* w) {
    if (w) deleteWidget(w, w->rows);
}

int mnPullDownOpen(MnPullDown* w) { return openWidget(w); }

// Returns -1 for null, 1 when idle or just closed, and 0 while the list is in use.
int mnPullDownStep(MnPullDown* w) {
    if (!w) return -1;
    switch (w->state) {
    case 0: return 1;
    case 1:
        // A fade of 0 marks the first opening step, so the layout is done once per opening, from
        // the row highlighted at that time.
        if (w->fade == 0) {
            listLayout(w);
            wgtSetVisible(w->groups[2], 1);
            wgtSetVisible(w->groups[3], 1);
        }
        if (w->openMode == 1) {
            // Reaches 255 on the 11th step: ten steps make 250 and the next is capped. The
            // handlers are registered after that, so no key is taken during the fade.
            w->fade = std::min(w->fade + 25, 255);
            wgtSetAlphaTree(w->groups[2], u8(w->fade));
            wgtSetAlphaTree(w->groups[3], u8(w->fade));
            mnCmncsrSetAlpha(w->cursor, w->fade);
            if (w->fade < 255) return 0;
        }
        // Must go back to 0, or the next opening would skip the layout and never show the list.
        w->fade = 0;
        registerHandlers(w->slots, w->pad, w->lockOthers, pullHandler, w, MN_EV_UP, MN_EV_DOWN);
        w->state = 2;
        return 0;
    case 2: {
        const int code = w->code;
        // Cleared at once so that one key event acts once.
        w->code = 0;
        if (code == 1 || code == 2) {
            u8 dis[kMaxRows];
            for (int i = 0; i < w->count; ++i) dis[i] = w->rows[i].disabled ? 1 : 0;
            // Two rows stop at the ends; longer lists wrap.
            const int to = mnListStepOver(dis, w->count, w->highlighted, code == 1 ? -1 : 1, w->count != 2);
            if (to >= 0) {
                w->highlighted = s8(to);
                SD_call(kSoundMenuCursor);
                mnCmncsrSetRect(w->cursor, w->rows[to].rect);
            }
        } else if (code == 3) {
            // The choice changes here and not while moving, so mnPullDownGetIndex keeps giving the
            // old row until CROSS.
            w->chosen = w->highlighted;
            setClosedText(w, w->chosen);
            SD_call(kSoundMenuDecide);
            w->state = 3;
        } else if (code == 4) {
            // Puts the highlight back, so the next opening starts from the row still chosen.
            w->highlighted = w->chosen;
            SD_call(kSoundMenuCancel);
            w->state = 3;
        }
        return 0;
    }
    default:
        wgtSetVisible(w->groups[2], 0);
        wgtSetVisible(w->groups[3], 0);
        mnCmncsrSetVisible(w->cursor, 0);
        dropHandlers(w->slots, w->lockOthers);
        w->state = 0;
        return 1;
    }
}

int mnPullDownGetState(const MnPullDown* w) { return w ? w->state : -1; }
int mnPullDownGetIndex(const MnPullDown* w) { return w ? w->chosen : -1; }

// Clamps the row into the list, so a negative row becomes 0 and one past the end becomes the last.
// An empty list or an unchanged row does nothing and still returns 0.
int mnPullDownSetIndex(MnPullDown* w, int row) {
    if (!w) return -1;
    row = w->count < 1 ? 0 : std::min(row, w->count - 1);
    row = std::max(row, 0);
    if (row == w->chosen || w->count < 1) return 0;
    w->highlighted = w->chosen = s8(row);
    setClosedText(w, row);
    return 0;
}

// Greys the closed text and refuses later openings; a list already open carries on.
int mnPullDownSetDisabled(MnPullDown* w, int on) {
    if (!w) return -1;
    w->disabled = on ? 1 : 0;
    wgtTextSetColor(w->closedText, on ? kGrey : kWhite);
    return 0;
}

// A disabled row stays visible in grey, and the up and down steps pass over it.
int mnPullDownSetItemDisabled(MnPullDown* w, int row, int on) {
    if (!w || row < 0 || row >= w->count) return -1;
    w->rows[row].disabled = on ? 1 : 0;
    wgtTextSetColor(w->rows[row].text, on ? kGrey : kWhite);
    return 0;
}

int mnPullDownSetVisible(MnPullDown* w, int on) { return w ? wgtSetVisible(w->root, on), 0 : -1; }

// Keeps the spacing used at creation: 4975 gives groups at 4975, 4970, 4965 and 4960, with the
// cursor at 4962.
int mnPullDownSetZ(MnPullDown* w, f32 z) {
    if (!w) return -1;
    for (int i = 0; i < 4; ++i) wgtSetDepth(w->groups[i], z - 5.0f * f32(i));
    mnCmncsrSetZ(w->cursor, z - 13);
    return 0;
}

// The pad is read when the handlers are registered, so a change while open waits for the next
// opening.
int mnPullDownSetPad(MnPullDown* w, int pad) { return w ? (w->pad = pad, 0) : -1; }
// Change this only while closed: it is read once to lock and again to unlock, and the two must
// agree.
int mnPullDownSetLockOthers(MnPullDown* w, int on) { return w ? (w->lockOthers = on, 0) : -1; }

// ---- value selector

MnSelector* mnSelectorCreate(const MnListItemDesc* items, const f32* rect, int count, int initial, int arrowShown) {
    if (!items || !rect || count <= 0) return nullptr;
    count = std::min(count, kMaxRows);
    auto* w = static_cast<MnSelector*>(memCallocAny(1, sizeof(MnSelector)));
    if (!w) return nullptr;
    w->items = static_cast<MnSelectorItem*>(memCallocAny(u32(count), sizeof(MnSelectorItem)));
    if (!w->items) {
        memFree(w);
        return nullptr;
    }
    w->openMode = 1;
    w->font = kFont;
    w->refresh = 1;
    w->lockOthers = 1;
    w->arrowShown = arrowShown;
    for (s32& s : w->slots) s = -1;
    std::memcpy(w->rect, rect, sizeof w->rect);
    // The base keeps the normal rectangle, because rect can widen while the selector is open.
    std::memcpy(w->base, rect, sizeof w->base);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const char* t = itemText(items[i]);
        if (!t) continue;
        MnSelectorItem& it = w->items[n++];
        it.iconId = items[i].iconId;
        // The text is copied into the item and cut to 255 characters, so the caller's string is
        // not needed afterwards.
        std::snprintf(it.text, sizeof it.text, "%s", t);
        std::memcpy(it.colour, kWhite, 4);
    }
    w->count = s8(n);
    w->root = wgtNewRoot();
    wgtSetRect(w->root, rect, nullptr);
    wgtSetVisible(w->root, 1);
    w->groups[0] = wgtNewGroup(w->root);
    w->groups[1] = wgtNewGroup(w->root);
    wgtSetDepth(w->groups[0], 4975);
    wgtSetDepth(w->groups[1], 4970);
    for (Widget* g : w->groups) wgtSetVisible(g, 1);
    w->sprites = wgtNewSprites(w->groups[1]);
    wgtSpritesSetKind(w->sprites, SPR_TEXTURED);
    wgtSetVisible(w->sprites, 1);
    const int cur = n > 0 ? std::clamp(initial, 0, n - 1) : 0;
    w->current = w->pending = s8(cur);
    w->text = newText(w->groups[1], n > 0 ? w->items[cur].text : "");
    wgtSetVisible(w->text, 1);
    static constexpr s16 kArrowUv[4] = {88, 37, 17, 18};
    closedLook(&w->back, &w->front, w->groups[0], w->groups[0], w->sprites, w->text, &w->icon,
               n > 0 ? w->items[cur].iconId : -1, &w->arrow, kArrowUv, rect[2], rect[3], arrowShown != 0);
    w->cursor = mnCmncsrSetSub(3);
    mnCmncsrSetZ(w->cursor, 4972);
    mnCmncsrSetVisible(w->cursor, 0);
    // Forced, so the first value goes through the same layout as later ones.
    if (n > 0) showSelValue(w, cur, true);
    return w;
}

void mnSelectorDelete(MnSelector* w) {
    if (w) deleteWidget(w, w->items);
}

int mnSelectorOpen(MnSelector* w) { return openWidget(w); }

// Opens in a single step without a fade. Returns follow mnPullDownStep.
int mnSelectorStep(MnSelector* w) {
    if (!w) return -1;
    switch (w->state) {
    case 0: return 1;
    case 1:
        if (w->openMode == 0) {
            mnCmncsrSetRect(w->cursor, w->rect);
            mnCmncsrSetVisible(w->cursor, 1);
        }
        registerHandlers(w->slots, w->pad, w->lockOthers, selHandler, w, MN_EV_LEFT, MN_EV_RIGHT);
        w->state = 2;
        return 0;
    case 2: {
        const int code = w->code;
        w->code = 0;
        if (code == 1 || code == 2) {
            u8 dis[kMaxRows];
            for (int i = 0; i < w->count; ++i) dis[i] = w->items[i].disabled ? 1 : 0;
            const int to = mnListStepOver(dis, w->count, w->current, code == 1 ? -1 : 1, true);
            if (to >= 0) {
                // The new value is current at once, so mnSelectorGetIndex follows each step even
                // before CROSS.
                showSelValue(w, to, true);
                SD_call(kSoundMenuChange);
            }
        } else if (code == 3 || code == 4) {
            SD_call(code == 3 ? kSoundMenuDecide : kSoundMenuCancel);   // either way the value stays
            w->state = 3;
        }
        return 0;
    }
    default:
        mnCmncsrSetVisible(w->cursor, 0);
        dropHandlers(w->slots, w->lockOthers);
        // Must run before the state returns to 0. In state 3 it gets past the early return and
        // brings a widened box back to its base size; in state 0 it would return without doing so.
        showSelValue(w, w->current, false);
        w->state = 0;
        return 1;
    }
}

int mnSelectorGetIndex(const MnSelector* w) { return w ? w->current : -1; }

// Gives the rectangle as now shown, which may be the widened one while open.
int mnSelectorGetRect(const MnSelector* w, f32* out) {
    if (!w || !out) return -1;
    std::memcpy(out, w->rect, sizeof w->rect);
    return 0;
}

// A text of 256 characters or more is refused, not cut as at creation. A change to the current
// item is shown at once, since its width may alter the box.
int mnSelectorSetItemText(MnSelector* w, int index, const char* text) {
    if (!w || !text || std::strlen(text) >= 256 || index < 0 || index >= w->count) return -1;
    std::snprintf(w->items[index].text, sizeof w->items[index].text, "%s", text);
    if (index == w->current) showSelValue(w, index, true);
    return 0;
}

// Does not redraw: the grey of a current item appears the next time its value is shown.
int mnSelectorSetItemDisabled(MnSelector* w, int index, int on) {
    if (!w || index < 0 || index >= w->count) return -1;
    w->items[index].disabled = on ? 1 : 0;
    return 0;
}

int mnSelectorSetDisabled(MnSelector* w, int on) {
    if (!w) return -1;
    w->disabled = on ? 1 : 0;
    wgtTextSetColor(w->text, on ? kGrey : kWhite);
    return 0;
}

int mnSelectorSetVisible(MnSelector* w, int on) { return w ? wgtSetVisible(w->root, on), 0 : -1; }

int mnSelectorSetZ(MnSelector* w, f32 z) {
    if (!w) return -1;
    wgtSetDepth(w->groups[0], z);
    wgtSetDepth(w->groups[1], z - 5);
    return 0;
}

int mnSelectorSetPad(MnSelector* w, int pad) { return w ? (w->pad = pad, 0) : -1; }
int mnSelectorSetLockOthers(MnSelector* w, int on) { return w ? (w->lockOthers = on, 0) : -1; }
