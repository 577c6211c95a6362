/*
 * Runs pop-up menus, each a task with its own widget tree, linked to a parent and at most one
 * child. mnSubMenuSetWork makes an empty menu in state 0; fill then builds the rows once and
 * starts the fade-in. From there subMain steps the state: 1 opening, 2 open, 3 fading behind a
 * child, 4 hidden, 5 waiting to return, 6 returning, 7 closing. Filling a titled child sends its
 * parent to 3 or 4, and closing the child sends it to 5. gCurrent is the menu that several calls
 * use when given null.
 */
#include "menu/sub_menu.h"

#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_layout.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/widget.h"
#include "menu/common_cursor.h"
#include "menu/menu_task.h"
#include "menu/ui_colour.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// buildRow both measures and creates texts in this font; the two must agree or the row widths come
// out wrong.
constexpr int kFont = 38;
constexpr f32 kRowH = 21, kRowStep = 22;
constexpr u8 kTitleSolid[4] = {50, 60, 70, 255};
constexpr u8 kTitleShade[4] = {70, 80, 90, 127};
constexpr u8 kItemLeft[4] = {215, 220, 210, 255};
constexpr u8 kItemRight[4] = {150, 170, 170, 204};
constexpr u8 kItemShade[4] = {120, 120, 120, 127};
constexpr u8 kDisabled[4] = {90, 95, 100, 255};
constexpr u8 kClear[4] = {0, 0, 0, 0};

MnSubMenuWork* gCurrent = nullptr;

MnSubMenuWork* orCurrent(MnSubMenuWork* m) { return m ? m : gCurrent; }

// Columns 0-1 and 2-3 of the 4 x 4 vertex grid.
void grid(u8 (*out)[4], const u8* left, const u8* right) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) std::memcpy(out[r * 4 + c], c < 2 ? left : right, 4);
}

// A shown box keeps its alphas only up to d x floor(a / e).
void scaleAlphas(u8 (*g)[4], int d, int e) {
    for (int i = 0; i < 16; ++i) {
        const int a = g[i][3];
        if (a == 0 || e <= 0) continue;
        // The integer division loses a little even at full strength: 127 at 10 of 10 becomes 10 x
        // 12 = 120. An alpha already below the result is kept.
        const int s = d * (a / e);
        if (s < a) g[i][3] = u8(std::max(s, 0));
    }
}

// Colours a row at step d of e in a fade. Text and icon alpha is 255 x d / e, so 5 of 10 gives
// 127, while the boxes go through the coarser scaleAlphas. An e of 0 or less means no fade.
void colourRow(MnSubMenuWork* m, int i, int d, int e) {
    MnSubMenuItem& r = m->rows[i];
    const int alpha = e > 0 ? std::min(255 * d / e, 255) : 255;
    u8 g[16][4];
    if (r.kind == 0) grid(g, kTitleShade, kClear);
    else grid(g, kItemShade, kClear);
    scaleAlphas(g, d, e);
    mnBoxSetColors(&r.second, g);
    if (r.kind == 0) grid(g, kTitleSolid, kTitleSolid);
    else if (r.disabled) grid(g, kDisabled, kDisabled);
    else grid(g, kItemLeft, kItemRight);
    scaleAlphas(g, d, e);
    mnBoxSetColors(&r.first, g);
    // Disabled wins over the cursor, so a disabled row does not take the cursor colour.
    const int ui = r.kind == 0 ? 0 : r.disabled ? 4 : i == m->cursor ? 3 : 2;
    u8 c[4];
    mnUiColorGet(ui, c);
    c[3] = u8(alpha);
    if (r.text) {
        wgtTextSetColor(r.text, c);
        wgtTextSetAlpha(r.text, u8(alpha));
    }
    if (r.icon) sprSetAlpha(r.icon, u8(alpha));
    std::memcpy(r.colour, c, 4);
}

// The title is stored after the items, at index count, so that item indexes and the cursor match
// the caller's numbering.
int rowTotal(const MnSubMenuWork* m) { return m->count + ((m->flags & 1) ? 1 : 0); }

void colourAll(MnSubMenuWork* m, int d, int e) {
    for (int i = 0; i < rowTotal(m); ++i) colourRow(m, i, d, e);
}

f32 baseX(const MnSubMenuItem& r) { return r.kind == 2 ? 10.0f : 0.0f; }

// Moves a row's parts together. The text inset of 20, or 44 with an icon, matches what buildRow
// adds to the measured width. Text is shrunk because the menu's final width may be smaller than
// that.
void placeRow(MnSubMenuItem& r, f32 x, f32 y, f32 w, f32 h) {
    const bool icon = r.icon != nullptr;
    const f32 a[4] = {icon ? x + 22 : x + 1, y - 2, icon ? w - 22 : w - 1, 21};
    const f32 b[4] = {x, y, w, 22};
    mnBoxSetRect(&r.first, a);
    mnBoxSetRect(&r.second, b);
    if (r.icon) {
        const f32 pos[4] = {x + 4, y - 1, 0, 0};
        sprSetPos(r.icon, pos);
    }
    if (r.text) {
        const f32 t[4] = {icon ? x + 30 : x + 10, y - 2, icon ? w - 44 : w - 20, h};
        wgtSetRect(r.text, t, nullptr);
        wgtTextSetShrink(r.text);
    }
    // The rectangle is kept so that later calls can move or widen the row by changing one value.
    r.rect[0] = x;
    r.rect[1] = y;
    r.rect[2] = w;
    r.rect[3] = h;
}

// Returns the row's width, 0 for no row.
f32 buildRow(MnSubMenuWork* m, int i, u8 kind, const char* text, s32 icon) {
    MnSubMenuItem& r = m->rows[i];
    r = MnSubMenuItem{};
    r.kind = kind;
    // A null text leaves a cleared row without boxes or text. It still counts as a row, and the
    // cursor can stand on it.
    if (!text) return 0;
    const bool title = kind == 0;
    mnBoxCreateOnNode(&r.first, SPR_TEXTURED_GOURAUD, title ? 21 : 19, m->boxGroup);
    mnBoxCreateOnNode(&r.second, SPR_TEXTURED_GOURAUD, title ? 22 : 20, m->boxGroup);
    TexHandle* tex = icon != -1 ? txhFind(u32(icon)) : nullptr;
    // Rows of a titled menu get no icon. If no sprite can be added, icon stays null and the row is
    // laid out as one without an icon.
    if (kind != 2 && tex && m->icons && (r.icon = wgtSpritesAdd(m->icons))) {
        const s16 uv[4] = {0, 0, 32, 32};
        const f32 rect[4] = {0, 0, 20, 20};
        sprSetTexture(r.icon, tex);
        sprSetUvRect(r.icon, uv);
        sprSetRect(r.icon, rect);
        sprSetVisible(r.icon, 1);
    }
    const f32 margins[2] = {0, 0};
    r.text = wgtNewText(m->textGroup, kFont, margins, text);
    if (r.text) {
        wgtSetVisible(r.text, 1);
        wgtTextSetVAlign(r.text, 1);
    }
    return fontMeasureWidth(text, kFont) + (r.icon ? 44.0f : 20.0f);
}

// Puts rows straight at the end of their highlight movement, the current one 5 to the left. It
// serves the opening state, where highlightStep does not run.
void placeHighlights(MnSubMenuWork* m) {
    for (int i = 0; i < m->count; ++i) {
        MnSubMenuItem& r = m->rows[i];
        const f32 x = baseX(r) - (i == m->cursor ? 5.0f : 0.0f);
        r.highlight = i == m->cursor ? 2 : 0;
        r.counter = 0;
        placeRow(r, x, r.rect[1], r.rect[2], r.rect[3]);
    }
}

// Boxes and texts hang from separate groups, so both must get the same x to slide as one.
void setGroupsX(MnSubMenuWork* m, f32 x) {
    for (Widget* g : {m->boxGroup, m->textGroup}) {
        if (!g) continue;
        const f32 r[4] = {x, g->rect[1], g->rect[2], g->rect[3]};
        wgtSetRect(g, r, nullptr);
    }
}

void showGroups(MnSubMenuWork* m, int on) {
    wgtSetVisible(m->boxGroup, on);
    wgtSetVisible(m->textGroup, on);
}

void destroy(MnSubMenuWork* m);

// The link is cut before the child is destroyed, so the parent never points at a menu being torn
// down.
void destroyChain(MnSubMenuWork* m) {
    MnSubMenuWork* c = m->child;
    m->child = nullptr;
    if (c) destroy(c);
}

// Descendants go first, then the links, the widgets and last the task that owns this memory. The
// pointers are cleared because subEnd handles the same ones.
void destroy(MnSubMenuWork* m) {
    if (!m) return;
    destroyChain(m);
    if (m->parent && m->parent->child == m) m->parent->child = nullptr;
    m->parent = nullptr;
    mnCmncsrDelete(m->cursorPart);
    m->cursorPart = nullptr;
    wgtFreeRoot(m->root);
    m->root = nullptr;
    if (gCurrent == m) gCurrent = nullptr;
    // Killed from its own frame the task is freed once its callback is back.
    mnTaskKill(m->task);
}

void fill(MnSubMenuWork* m, const char* title, s32 titleIcon, const char* const* texts, const s32* icons, int count,
          bool titled) {
    if (m->state != 0) return;   // filled once
    // A title takes one of the 11 places, which leaves at most 10 items under it.
    count = std::clamp(count, 0, titled ? kMnSubMenuRows - 1 : kMnSubMenuRows);
    m->count = s8(count);
    f32 width = 0;
    for (int i = 0; i < count; ++i) {
        // Kept even where no icon is drawn, because a child opened from this row takes the id for
        // its title.
        m->iconIds[i] = icons ? icons[i] : -1;
        width = std::max(width, buildRow(m, i, titled ? 2 : 1, texts ? texts[i] : nullptr, m->iconIds[i]));
    }
    if (titled) {
        m->iconIds[count] = titleIcon;
        width = std::max(width, buildRow(m, count, 0, title, titleIcon));
        m->flags |= 1;
        width = std::max(width, 125.0f);
    } else {
        // Only a plain menu has an upper limit. A widest text of 60 needs 80 and gets 125; one of
        // 230 needs 250 and gets 210, so its text shrinks.
        width = std::clamp(width, 125.0f, 210.0f);
    }
    m->width = width;
    for (int i = 0; i < count; ++i)
        placeRow(m->rows[i], baseX(m->rows[i]), titled ? kRowStep * f32(i + 1) : kRowStep * f32(i), width, kRowH);
    // The title takes the top line; the first item under it is at y 22, not 0.
    if (titled) placeRow(m->rows[count], 0, 0, width, kRowH);
    // The menu starts fully transparent, the point from which state 1 fades it in.
    colourAll(m, 0, 10);
    m->cursorPart = mnCmncsrSetSubOnNode(3, m->boxGroup);
    mnCmncsrSetAlpha(m->cursorPart, 0);
    m->cursor = 0;
    m->state = 1;
    m->counter = 0;
    showGroups(m, 1);
    placeHighlights(m);
    if (titled && m->parent) {
        MnSubMenuWork* p = m->parent;
        // An open parent fades out over four steps. One in another state is made transparent and
        // hidden at once.
        if (p->state == 2) {
            p->state = 3;
            p->counter = 0;
        } else {
            colourAll(p, 0, 4);
            showGroups(p, 0);
            p->state = 4;
        }
    }
}

// Moves the highlight of each item: 0 at rest, 1 moving out, 2 out, 3 moving back. Four steps of
// 1.25 make the shift of 5, so an indented row goes from x 10 to 5. A row the cursor leaves while
// in 1 finishes moving out before it turns back.
void highlightStep(MnSubMenuWork* m) {
    for (int i = 0; i < m->count; ++i) {
        MnSubMenuItem& r = m->rows[i];
        const bool cur = i == m->cursor;
        f32 x = r.rect[0];
        switch (r.highlight) {
        case 0:
            if (cur) {
                r.highlight = 1;
                r.counter = 0;
            }
            break;
        case 1:
            ++r.counter;
            x = baseX(r) - 1.25f * f32(r.counter);
            if (r.counter >= 4) r.highlight = 2;
            break;
        case 2:
            if (!cur) {
                r.highlight = 3;
                r.counter = 0;
            }
            break;
        case 3:
            ++r.counter;
            x = baseX(r) - 5.0f + 1.25f * f32(r.counter);
            if (r.counter >= 4) r.highlight = 0;
            break;
        }
        if (x != r.rect[0]) placeRow(r, x, r.rect[1], r.rect[2], r.rect[3]);
        // Repainted on each step at full strength, so changes of cursor or disabled state show
        // without a separate call.
        colourRow(m, i, 10, 10);
    }
}

// Reads the box as it now lies, so the cursor follows a row that is still sliding. It must
// therefore run after the rows have moved.
void placeCursor(MnSubMenuWork* m) {
    if (!m->cursorPart || m->cursor < 0 || m->cursor >= m->count) return;
    f32 r[4];
    mnBoxGetRect(&m->rows[m->cursor].second, r);
    const f32 c[4] = {r[0] + 2, r[1] - 2, r[2] - 2, r[3] - 3};
    mnCmncsrSetRect(m->cursorPart, c);
}

int subMain(void* work) {
    auto* m = static_cast<MnSubMenuWork*>(work);
    switch (m->state) {
    case 1:
        ++m->counter;
        // Slides from 10 to 0 over ten steps while fading in. State 7 runs the same movement
        // backwards.
        setGroupsX(m, 10.0f - f32(m->counter));
        colourAll(m, m->counter, 10);
        mnCmncsrSetAlpha(m->cursorPart, std::min(int(25.5f * f32(m->counter)), 255));
        if (m->counter >= 10) {
            m->counter = 0;
            m->state = 2;
        }
        break;
    case 2:
        highlightStep(m);
        // The moved mark lasts only until the next open step.
        m->flags &= u8(~2u);
        break;
    case 3:
        ++m->counter;
        colourAll(m, 4 - m->counter, 4);
        mnCmncsrSetAlpha(m->cursorPart, int(63.75f * f32(4 - m->counter)));
        if (m->counter >= 4) {
            m->counter = 0;
            showGroups(m, 0);
            m->state = 4;
        }
        break;
    case 5:
        // The wait gives a closing child a head start before the parent fades back in.
        if (++m->counter >= 6) {
            m->counter = 0;
            showGroups(m, 1);
            m->state = 6;
        }
        break;
    case 6:
        ++m->counter;
        colourAll(m, m->counter, 4);
        mnCmncsrSetAlpha(m->cursorPart, int(63.75f * f32(m->counter)));
        if (m->counter >= 4) {
            m->counter = 0;
            m->state = 2;
        }
        break;
    case 7:
        ++m->counter;
        setGroupsX(m, f32(m->counter));
        colourAll(m, 10 - m->counter, 10);
        mnCmncsrSetAlpha(m->cursorPart, int(25.5f * f32(10 - m->counter)));
        // Leaves before placeCursor and the hook, so the hook is not called on the last closing
        // step.
        if (m->counter >= 10) return 1;
        break;
    default: break;
    }
    placeCursor(m);
    if (m->hook) m->hook(m, m->hookParam);   // may close this menu: nothing of it is touched after
    return 0;
}

int subInit(void* work, u32, MnTask*) {
    subMain(work);
    return 1;
}

// Unlinks both neighbours so that neither keeps a pointer to this menu. Unlike destroy, it leaves
// a child alive and merely without a parent.
int subEnd(void* work) {
    auto* m = static_cast<MnSubMenuWork*>(work);
    if (m->parent && m->parent->child == m) m->parent->child = nullptr;
    if (m->child) m->child->parent = nullptr;
    mnCmncsrDelete(m->cursorPart);
    m->cursorPart = nullptr;
    wgtFreeRoot(m->root);
    m->root = nullptr;
    if (gCurrent == m) gCurrent = nullptr;
    return 1;
}

// The array has a fixed 11 places, so callers must also cut the count they pass on. Places past
// count stay null.
std::array<const char*, kMnSubMenuRows> msgTexts(const u32* msgs, int count) {
    std::array<const char*, kMnSubMenuRows> t{};
    for (int i = 0; i < std::min(count, kMnSubMenuRows); ++i) t[size_t(i)] = msgs ? msgGetText(msgs[i]) : nullptr;
    return t;
}

}  // namespace

// Any child the parent already has is destroyed first, even one still fading out, which keeps the
// chain to one child per menu. The new menu stays hidden until it is filled.
MnSubMenuWork* mnSubMenuSetWork(MnSubMenuWork* parent) {
    if (parent) destroyChain(parent);
    MnTask* t = mnTaskCreate(subInit, subMain, subEnd, sizeof(MnSubMenuWork), 0, "mnSubMenuSetWork");
    if (!t) return nullptr;
    auto* m = static_cast<MnSubMenuWork*>(mnTaskGetWork(t));
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    m->task = t;
    mnTaskAddHook(t);
    if (parent) {
        m->parent = parent;
        parent->child = m;
    }
    m->root = wgtNewRoot();
    const f32 rr[4] = {-226, -107, 0, 0};
    wgtSetRect(m->root, rr, nullptr);
    wgtSetVisible(m->root, 1);
    m->boxGroup = wgtNewGroup(m->root);
    m->textGroup = wgtNewGroup(m->root);
    const f32 gr[4] = {10, 0, 0, 0};
    for (Widget* g : {m->boxGroup, m->textGroup}) {
        wgtSetRect(g, gr, nullptr);
        wgtSetVisible(g, 0);
    }
    wgtSetDepth(m->boxGroup, 2500);
    wgtSetDepth(m->textGroup, 2498);
    m->icons = wgtNewSprites(m->textGroup);
    wgtSpritesSetKind(m->icons, SPR_TEXTURED);
    wgtSetVisible(m->icons, 1);
    // Zeroed memory would read as texture id 0, so -1 is set to mean no icon.
    for (s32& id : m->iconIds) id = -1;
    return m;
}

// Makes a child of the given menu, or else of the current one. Only when neither exists does the
// new menu become the current one.
MnSubMenuWork* mnSubMenuCreate(MnSubMenuWork* menu) {
    if (menu) return mnSubMenuSetWork(menu);
    if (gCurrent) return mnSubMenuSetWork(gCurrent);
    return gCurrent = mnSubMenuSetWork(nullptr);
}

// Fills the given menu itself and does not open a child. A menu that was filled before keeps its
// rows.
MnSubMenuWork* mnSubMenuOpenTexts(MnSubMenuWork* menu, const char* const* texts, const s32* icons, int count) {
    if (!menu && !gCurrent) gCurrent = mnSubMenuSetWork(nullptr);
    MnSubMenuWork* m = orCurrent(menu);
    mnSubMenuSetItemTexts(m, texts, icons, count);
    return m;
}

MnSubMenuWork* mnSubMenuOpenMsgs(MnSubMenuWork* menu, const u32* msgs, const s32* icons, int count) {
    const auto t = msgTexts(msgs, count);
    return mnSubMenuOpenTexts(menu, t.data(), icons, std::min(count, kMnSubMenuRows));
}

// Closing the current menu, also by passing null, removes its whole chain at once without a fade.
// Closing a child brings back its parent; the child fades only if it was fully open, and is
// otherwise destroyed right away.
MnSubMenuWork* mnSubMenuClose(MnSubMenuWork* menu) {
    if (!menu || menu == gCurrent) {
        destroy(gCurrent);
        gCurrent = nullptr;
        return nullptr;
    }
    destroyChain(menu);
    MnSubMenuWork* p = menu->parent;
    if (!p) {
        destroy(menu);
        return nullptr;
    }
    showGroups(p, 1);
    if (p->state != 0) {
        p->cursor = s8(std::clamp(int(p->cursor), 0, std::max(p->count - 1, 0)));
        p->flags |= 2;
        if (p->state == 1) placeHighlights(p);
    }
    p->state = 5;
    p->counter = 0;
    if (menu->state == 2) {
        menu->state = 7;
        menu->counter = 0;
    } else {
        destroy(menu);
    }
    // Null here stands for the current menu, which calls such as mnSubMenuSetCursor accept. It
    // does not mean that no menu is left.
    return p == gCurrent ? nullptr : p;
}

MnSubMenuWork* mnSubMenuCloseOne(MnSubMenuWork* menu) { return mnSubMenuClose(menu); }

void mnSubMenuSetItemTexts(MnSubMenuWork* m, const char* const* texts, const s32* icons, int count) {
    if (!m) return;
    // A child takes its title and icon from the row the parent's cursor is on, so that cursor must
    // be set before the child is filled.
    if (m->parent) {
        const MnSubMenuWork* p = m->parent;
        const MnSubMenuItem* r = p->cursor >= 0 && p->cursor < p->count ? &p->rows[p->cursor] : nullptr;
        const char* title = r && r->text ? wgtTextGetString(r->text) : nullptr;
        fill(m, title, r ? p->iconIds[p->cursor] : -1, texts, icons, count, true);
    } else {
        fill(m, nullptr, -1, texts, icons, count, false);
    }
}

void mnSubMenuSetItemMsgIds(MnSubMenuWork* m, const u32* msgs, const s32* icons, int count) {
    const auto t = msgTexts(msgs, count);
    mnSubMenuSetItemTexts(m, t.data(), icons, std::min(count, kMnSubMenuRows));
}

void mnSubMenuSetItems(MnSubMenuWork* m, const char* title, s32 titleIcon, const char* const* texts, int count) {
    if (m) fill(m, title, titleIcon, texts, nullptr, count, true);
}

void mnSubMenuSetItemMsgs(MnSubMenuWork* m, u32 titleMsg, s32 titleIcon, const u32* msgs, int count) {
    const auto t = msgTexts(msgs, count);
    mnSubMenuSetItems(m, msgGetText(titleMsg), titleIcon, t.data(), std::min(count, kMnSubMenuRows));
}

// Clamps n to the items: 7 in a menu of five becomes 4, and an empty menu gives 0. The cursor may
// land on a disabled row; the result is that row's disabled flag, for the caller to act on.
int mnSubMenuSetCursor(MnSubMenuWork* menu, int n) {
    MnSubMenuWork* m = orCurrent(menu);
    if (!m) return 0;
    m->cursor = s8(std::clamp(n, 0, std::max(m->count - 1, 0)));
    m->flags |= 2;
    // While opening, the rows snap into place; once open, highlightStep animates the change.
    if (m->state == 1) placeHighlights(m);
    return m->rows[m->cursor].disabled;
}
// Ignores null, where mnSubMenuSetCursor would fall back on the current menu.
void mnSubMenuSetCursorOf(MnSubMenuWork* m, int n) {
    if (m) mnSubMenuSetCursor(m, n);
}

// Needs one flag per item. Only the value 1 has an effect, so this cannot enable a row again;
// mnSubMenuSetItemDisabled with 0 can.
void mnSubMenuSetDisabled(MnSubMenuWork* menu, const s32* flags) {
    MnSubMenuWork* m = orCurrent(menu);
    if (!m || !flags) return;
    for (int i = 0; i < m->count; ++i)
        if (flags[i] == 1) {
            m->rows[i].disabled = 1;
            colourRow(m, i, 10, 10);
        }
}

void mnSubMenuSetItemDisabled(MnSubMenuWork* m, int row, int on) {
    if (!m || m->count <= 0) return;
    // A row out of range is moved to the nearest item, not ignored.
    row = std::clamp(row, 0, m->count - 1);
    m->rows[row].disabled = u8(std::clamp(on, 0, 1));
    colourRow(m, row, 10, 10);
}

void mnSubMenuSetDecided(MnSubMenuWork* m, int value) {
    if (!m) return;
    m->decided = u8(std::clamp(value, 0, 1));
    mnCmncsrSetState(m->cursorPart, m->decided ? 2 : 0);
}

void mnSubMenuSetVisible(MnSubMenuWork* menu, int on) {
    // Acts on the root, while the states show and hide the groups below it, so neither setting
    // overwrites the other.
    if (MnSubMenuWork* m = orCurrent(menu)) wgtSetVisible(m->root, on);
}
void mnSubMenuSetVisibleOf(MnSubMenuWork* m, int on) {
    if (m) wgtSetVisible(m->root, on);
}
void mnSubMenuSetLayer(MnSubMenuWork* m, int layer) {
    if (!m) return;
    wgtSetLayer(m->boxGroup, layer);
    wgtSetLayer(m->textGroup, layer);
}

// Needs a filled menu, and does not apply the 125 and 210 limits used by fill. Rows keep their x,
// so a highlighted one stays shifted.
void mnSubMenuSetWidth(MnSubMenuWork* menu, f32 width) {
    MnSubMenuWork* m = orCurrent(menu);
    if (!m || m->state == 0) return;
    width = std::clamp(width, 0.0f, FLT_MAX);
    m->width = width;
    for (int i = 0; i < rowTotal(m); ++i) {
        MnSubMenuItem& r = m->rows[i];
        placeRow(r, r.rect[0], r.rect[1], width, r.rect[3]);
    }
}
void mnSubMenuSetWidthOf(MnSubMenuWork* m, f32 width) {
    if (m) mnSubMenuSetWidth(m, width);
}

// The hook runs at the end of each step, also while the menu is hidden; null turns it off.
void mnSubMenuSetHook(MnSubMenuWork* m, MnSubMenuHook hook, void* param) {
    if (!m) return;
    m->hook = hook;
    m->hookParam = param;
}

MnSubMenuWork* mnSubMenuCurrent() { return gCurrent; }
// Drops the pointer without freeing the menu or its task.
void mnSubMenuForget() { gCurrent = nullptr; }
