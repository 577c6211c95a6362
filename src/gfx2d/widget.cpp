/*
 * Runs a tree of 2D widgets in two passes. wgtRootUpdate, called through the root's frame node,
 * walks down the tree, handing each child an origin and the parent's dirty bits. The leaf updates
 * push position, style and depth into the wrapped text, sprite, state or layout object and return
 * a size, which groups add up before queueing themselves. Drawing comes later through the queue
 * entry of a group directly under the root, which draws its children in list order. Setters mostly
 * store a value and mark a dirty bit, so a change shows after the next update. Nodes own their
 * wrapped object and must be freed children first.
 */
#include "gfx2d/widget.h"

#include "gfx2d/font.h"
#include "gfx2d/gs_state.h"
#include "gfx2d/image_set.h"
#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

// Text, sprite list and layout objects are rebuilt on frames with this flag; on other frames their
// last built geometry is drawn again.
bool geometryFrame() { return (rqGetFrameFlags() & RQ_FRAME_GEOMETRY) != 0; }

// Updates every child from `origin`, passing the parent's dirty bits down.
u32 updateChildren(Widget* w, const f32* origin) {
    u32 size = 0;
    for (Widget* c = w->first; c; c = c->next) {
        // The bits are ORed in so a child keeps its own pending changes. A moved parent thus makes
        // the whole subtree recompute its absolute positions.
        c->dirty |= w->dirty;
        if (c->update) size += c->update(c, origin);
    }
    return size;
}

// ---- group

u32 groupUpdate(Widget* w, const f32* origin) {
    auto* g = static_cast<WgtGroup*>(w);
    // Returning before dirty is cleared keeps the pending bits, so a group moved while hidden
    // places itself correctly once shown.
    if (!w->visible) return 0;
    // The origin is stored in the group because it is recomputed only after a move; the other
    // updates pass the stored one on.
    if (geometryFrame() && (w->dirty & WGT_MOVED)) {
        g->origin[0] = origin[0] + w->rect[0];
        g->origin[1] = origin[1] + w->rect[1];
        // Children take their depth from this group's z, not from the origin handed in, so a
        // nested group sets its own depth.
        g->origin[2] = w->z;
    }
    // The group's own share is a fixed 16 and baseSize plays no part. Two children returning 100
    // and 50 give 166.
    w->totalSize = 16 + updateChildren(w, g->origin);
    w->dirty = 0;
    // Queued after the children are updated because totalSize is passed along with the entry.
    wgtEnqueue(w);
    return w->totalSize;
}

void groupDraw(void* node) {
    auto* w = static_cast<Widget*>(node);
    // wgtDrawChildren does not test visibility, so the draw callbacks test it themselves. Here it
    // hides the whole subtree.
    if (w->visible) wgtDrawChildren(w);
}

void destroyNode(Widget* w) {
    // Children go first: wgtFreeNode does not touch them, and they would be left pointing at a
    // freed parent.
    wgtFreeChildren(w);
    wgtFreeNode(w);
}

// ---- text

u32 textUpdate(Widget* w, const f32* origin) {
    auto* t = static_cast<WgtText*>(w);
    if (geometryFrame()) {
        txtSetVisible(t->text, w->visible);
        if (w->dirty & WGT_MOVED) {
            txtSetPos(t->text, origin[0] + w->rect[0], origin[1] + w->rect[1]);
            txtSetBox(t->text, w->rect[2], w->rect[3]);
        }
        if (w->dirty & WGT_RESTYLED) {
            // hAlign packs two things: the low two bits are the alignment and bit 4 is shrink. A
            // value of 18 gives alignment 2 with shrink on.
            txtSetHAlign(t->text, u8(t->hAlign & 3));
            if (t->hAlign & 16) txtSetShrink(t->text);
            else txtClearShrink(t->text);
            txtSetVAlign(t->text, u8(t->vAlign));
        }
        // Colour and depth are pushed on each geometry frame without a dirty test, which is why
        // the colour and alpha setters mark nothing. The depth is the parent's, not this widget's
        // z.
        txtSetColor(t->text, t->colour);
        txtSetDepth(t->text, origin[2]);
        txtUpdate(t->text);
    }
    w->dirty = 0;
    // The size is reported on other frames too, since the parent adds it up every time it updates.
    return t->text ? u32(t->text->sizeValue) : 0;
}

void textDraw(void* node) {
    auto* t = static_cast<WgtText*>(node);
    if (t->visible) txtDraw(t->text);
}

void textDestroy(Widget* w) {
    // A node of another type is refused before the cast. wgtFreeChildren notices that the node is
    // still linked and frees it plainly.
    if (w->type != WGT_TEXT) return;
    txtFree(static_cast<WgtText*>(w)->text);
    destroyNode(w);
}

// ---- sprite list

u32 spritesUpdate(Widget* w, const f32* origin) {
    auto* s = static_cast<WgtSprites*>(w);
    if (geometryFrame()) {
        sprListSetVisible(s->list, w->visible);
        // Kind is pushed on each geometry frame, so wgtSpritesSetKind needs no dirty bit.
        sprListSetKind(s->list, s->kind);
        sprListSetDepth(s->list, origin[2]);
        if (w->dirty & WGT_MOVED) {
            const f32 o[4] = {origin[0] + w->rect[0], origin[1] + w->rect[1], origin[2], 0};
            sprListSetOrigin(s->list, o);
        }
        sprListUpdate(s->list);
    }
    w->dirty = 0;
    return s->list ? s->list->size : 0;
}

void spritesDraw(void* node) {
    auto* s = static_cast<WgtSprites*>(node);
    if (s->visible) sprListDraw(s->list);
}

void spritesDestroy(Widget* w) {
    if (w->type != WGT_SPRITES) return;
    sprListFree(static_cast<WgtSprites*>(w)->list);
    destroyNode(w);
}

// ---- render state

u32 stateUpdate(Widget* w, const f32* origin) {
    auto* s = static_cast<WgtState*>(w);
    // Unlike the other leaves, this one does not wait for a geometry frame. The scissor is left
    // alone until bit 0 says a clip is in use.
    if ((s->bits & 1) && (w->dirty & WGT_MOVED)) {
        if (s->fullScreen) {
            gsnResetScissor(s->node);
        } else {
            // The clip is relative to the parent's origin, and this widget's own rect is not
            // added. The origin loses its fraction first: origin (10.75, 20) with clip {0, 0, 100,
            // 50} gives {10, 20, 110, 70}.
            const s16 ox = s16(origin[0]), oy = s16(origin[1]);
            const s16 c[4] = {s16(s->clip[0] + ox), s16(s->clip[1] + oy), s16(s->clip[2] + ox), s16(s->clip[3] + oy)};
            gsnSetScissorI(s->node, c);
        }
    }
    w->dirty = 0;
    wgtSetDepth(w, origin[2]);
    gsnRefresh(s->node);
    return s->node && s->node->entry ? s->node->entry->size : 0;
}

void stateDraw(void* node) {
    auto* s = static_cast<WgtState*>(node);
    // Runs at this node's place in child order, after the earlier siblings have drawn and before
    // the later ones, so a state node's position in the list matters.
    if (s->visible) gsnApply(s->node);
}

void stateDestroy(Widget* w) {
    if (w->type != WGT_STATE) return;
    gsnFree(static_cast<WgtState*>(w)->node);
    destroyNode(w);
}

// ---- layout

u32 layoutUpdate(Widget* w, const f32* origin) {
    auto* l = static_cast<WgtLayout*>(w);
    u32 size = 0;
    if (geometryFrame()) {
        lytSetVisible(l->inst, w->visible);
        // Visibility is passed on first so the instance learns it was hidden. Returning here
        // leaves dirty set, and the pending move is applied when it is shown again.
        if (!w->visible) return 0;
        lytSetDepth(l->inst, origin[2]);
        if (w->dirty & WGT_MOVED) {
            const f32 p[4] = {origin[0] + w->rect[0], origin[1] + w->rect[1], origin[2], 0};
            lytSetPos(l->inst, p);
        }
        lytUpdate(l->inst);
        size = l->inst ? l->inst->drawSize : 0;
    }
    w->dirty = 0;
    return size;
}

void layoutDraw(void* node) {
    auto* l = static_cast<WgtLayout*>(node);
    if (l->visible) lytDraw(l->inst);
}

void layoutDestroy(Widget* w) {
    if (w->type != WGT_LAYOUT) return;
    lytFreeInst(static_cast<WgtLayout*>(w)->inst);
    destroyNode(w);
}

void groupDestroy(Widget* w) {
    if (w->type == WGT_GROUP) destroyNode(w);
}

Widget* newText(Widget* parent, int font, const f32* margins, const char* string, int edgeMode, const u8* edge) {
    if (!parent || !fontIsLoaded(font)) return nullptr;
    const f32 pos[3] = {0, 0, 0};
    // The text object is made before the widget, so a failure here leaves no half-built node in
    // the tree. If the widget then fails, the object is freed.
    TextObj* obj = txtNewEdged(font, pos, string, edgeMode, edge);
    if (!obj) return nullptr;
    auto* t = static_cast<WgtText*>(wgtAlloc(parent, WGT_TEXT, sizeof(WgtText)));
    if (!t) {
        txtFree(obj);
        return nullptr;
    }
    t->text = obj;
    const f32 mx = margins ? margins[0] : 0, my = margins ? margins[1] : 0;
    // The box is the parent's size less the margin on both sides: a 200 by 40 parent with margins
    // {5, 3} gives {5, 3, 190, 34}. It is worked out once, so a later resize of the parent does
    // not change it.
    const f32 r[4] = {mx, my, parent->rect[2] - 2 * mx, parent->rect[3] - 2 * my};
    wgtSetRect(t, r, nullptr);
    memset(t->colour, 255, 4);
    t->update = textUpdate;
    t->destroy = textDestroy;
    wgtSetDrawFn(t, textDraw);
    return t;
}

// Type filter for the text setters and getters: null or another kind of widget gives null, and the
// call does nothing.
WgtText* asText(Widget* w) { return w && w->type == WGT_TEXT ? static_cast<WgtText*>(w) : nullptr; }

}  // namespace

// ---- tree

Widget* wgtAllocRoot(u8 type, u32 size) {
    // Size must be that of the derived struct, since callers downcast the result. Links, rect and
    // visible are not set below and rely on zeroed memory, so a new widget starts hidden.
    auto* w = static_cast<Widget*>(memCallocAny(1, size));
    if (!w) return nullptr;
    w->type = type;
    w->layer = u8(rqDefaultLayer());
    // All bits set, so the first update pushes position and style even if no setter was called.
    w->dirty = 0xff;
    w->entry = rqEntryNew();
    return w;
}

Widget* wgtAlloc(Widget* parent, u8 type, u32 size) {
    if (!parent) return nullptr;
    Widget* w = wgtAllocRoot(type, size);
    if (!w) return nullptr;
    wgtLink(parent, w);
    // Settled here and not in wgtLink: a child of the root goes into the render queue itself,
    // while a deeper node is drawn by its parent. Relinking a node elsewhere keeps the old value.
    w->byParent = parent->type != WGT_ROOT;
    return w;
}

void wgtFreeNode(Widget* w) {
    if (!w) return;
    if (w->entry) rqEntryFree(w->entry);
    // Must come before the memory is released, or the siblings and parent would keep pointers to
    // it.
    if (w->parent) wgtUnlink(w);
    memFree(w);
}

void wgtLink(Widget* parent, Widget* node) {
    // The node must not be linked already, since its old neighbours are not updated here; call
    // wgtUnlink first. A root can't become a child.
    if (!parent || !node || parent == node || node->type == WGT_ROOT) return;
    node->prev = parent->last;
    node->next = nullptr;
    if (parent->last) parent->last->next = node;
    else parent->first = node;
    parent->last = node;
    node->parent = parent;
    // Set for this node alone; the levels of a subtree below it are left as they were.
    node->level = u8(parent->level + 1);
}

void wgtUnlink(Widget* node) {
    if (!node || !node->parent) return;
    Widget* p = node->parent;
    if (node->prev) node->prev->next = node->next;
    else p->first = node->next;
    if (node->next) node->next->prev = node->prev;
    else p->last = node->prev;
    node->prev = node->next = nullptr;
    node->parent = nullptr;
}

void wgtFreeChildren(Widget* w) {
    if (!w) return;
    // Reads first afresh each time because destroying a child unlinks it. After a successful
    // destroy c is compared only as a pointer, never read.
    while (Widget* c = w->first) {
        if (c->destroy) c->destroy(c);
        if (w->first == c) wgtFreeNode(c);   // a destroy that refused its node
    }
}

Widget* wgtNewRoot() {
    auto* r = static_cast<WgtRoot*>(wgtAllocRoot(WGT_ROOT, sizeof(WgtRoot)));
    if (!r) return nullptr;
    // The frame node is what drives the tree. The root still starts hidden, and wgtRootUpdate does
    // nothing until it is made visible.
    r->node = rqAddFrameNode(r, wgtRootUpdate);
    r->destroy = [](Widget* w) { wgtFreeRoot(w); };
    return r;
}

void wgtFreeRoot(Widget* root) {
    if (!root || root->type != WGT_ROOT) return;
    // The frame node goes first so that its callback no longer refers to the tree being taken
    // apart.
    rqFreeFrameNode(static_cast<WgtRoot*>(root)->node);
    wgtFreeChildren(root);
    wgtFreeNode(root);
}

void wgtRootUpdate(void* object) {
    auto* root = static_cast<Widget*>(object);
    // A hidden root skips the whole walk, so its groups and frames are not queued, and its dirty
    // bits wait.
    if (!root || !root->visible) return;
    const f32 origin[3] = {root->rect[0], root->rect[1], 0};
    updateChildren(root, origin);
    root->dirty = 0;
}

// Id 0 means no frame texture: frames and scroll bars then draw only their children.
void wgtSysInit() { wgtSetFrameTexture(0); }

// ---- common

int wgtSetRect(Widget* w, const f32* rect, const f32* minimum) {
    if (!w || !rect) return 0;
    f32 r[4] = {rect[0], rect[1], rect[2], rect[3]};
    // Without a minimum the size is still kept from going below zero. With minimum {20, 20}, a 10
    // by 30 request is stored as 20 by 30.
    const f32 mw = minimum ? minimum[0] : 0, mh = minimum ? minimum[1] : 0;
    if (r[2] < mw) r[2] = mw;
    if (r[3] < mh) r[3] = mh;
    // Returns 0 and marks nothing when the clamped rect equals the stored one, so setting the same
    // rect every frame causes no rebuild.
    if (memcmp(r, w->rect, sizeof r) == 0) return 0;
    memcpy(w->rect, r, sizeof r);
    w->dirty |= WGT_MOVED;
    return 1;
}

f32* wgtGetRect(const Widget* w, f32* out) {
    if (!w || !out) return nullptr;
    memcpy(out, w->rect, sizeof w->rect);
    return out;
}

void wgtSetSize(Widget* w, f32 width, f32 height) {
    if (!w) return;
    const f32 r[4] = {w->rect[0], w->rect[1], width, height};
    wgtSetRect(w, r, nullptr);
    // Marked even when the size is unchanged, so this call forces a rebuild where wgtSetRect would
    // not.
    w->dirty |= WGT_MOVED;
}

void wgtSetDepth(Widget* w, f32 z) {
    if (!w) return;
    w->z = z;
    // The moved bit is needed because a group copies z into its stored origin only when it is set.
    w->dirty |= WGT_MOVED;
}

f32 wgtGetDepth(const Widget* w) { return w ? w->z : 0.0f; }

int wgtSetVisible(Widget* w, int on) {
    if (!w) return 0;
    // No dirty bit is needed: the update and draw callbacks read visible directly.
    w->visible = u8(on);
    return 1;
}

int wgtIsVisible(const Widget* w) { return w ? w->visible : 0; }
void wgtSetLayer(Widget* w, int layer) {
    if (w) w->layer = u8(layer);
}
void wgtSetSizeValue(Widget* w, u32 value) {
    // Frames and scroll bars add their children's sizes to this value; groups do not read it.
    if (w) w->baseSize = value;
}

void wgtSetDrawFn(Widget* w, WgtDrawFn draw) {
    if (!w) return;
    // The callback is stored twice: the parent's walk uses draw and the queue uses the entry, so
    // change it only here. Callbacks cast the pointer straight to the derived struct, which relies
    // on Widget being its first base.
    w->draw = draw;
    rqEntrySet(w->entry, w, draw);
}

void wgtEnqueue(Widget* w) {
    if (w && !w->byParent) rqEnqueue(w->entry, w->layer, w->totalSize, w->z);
}

void wgtDrawChildren(Widget* w) {
    for (Widget* c = w ? w->first : nullptr; c; c = c->next)
        if (c->draw) c->draw(c);
}

void wgtSetAlphaTree(Widget* w, u8 alpha) {
    if (!w) return;
    // Reaches direct children only. Nested groups and frames fall to the default case and keep
    // their alpha.
    for (Widget* c = w->first; c; c = c->next) {
        switch (c->type) {
        case WGT_TEXT: wgtTextSetAlpha(c, alpha); break;
        case WGT_SPRITES: sprListSetAlpha(static_cast<WgtSprites*>(c)->list, alpha); break;
        case WGT_IMAGE_GROUP:
            // An image group keeps its ImageSpriteGroup pointer in the field that WgtSprites calls
            // list, hence the cast.
            imsGroupSetAlpha(reinterpret_cast<ImageSpriteGroup*>(static_cast<WgtSprites*>(c)->list), alpha);
            break;
        case WGT_SCROLL_BAR: wgtScrollBarSetAlpha(c, alpha); break;
        default: break;
        }
    }
}

// ---- groups and leaves

Widget* wgtNewGroup(Widget* parent) {
    Widget* w = wgtAlloc(parent, WGT_GROUP, sizeof(WgtGroup));
    if (!w) return nullptr;
    w->update = groupUpdate;
    w->destroy = groupDestroy;
    wgtSetDrawFn(w, groupDraw);
    return w;
}

Widget* wgtNewText(Widget* parent, int font, const f32* margins, const char* string) {
    return newText(parent, font, margins, string, 0, nullptr);
}

Widget* wgtNewTextEdged(Widget* parent, int font, const f32* margins, const char* string, int edgeMode,
                        const u8* edgeColours) {
    return newText(parent, font, margins, string, edgeMode, edgeColours);
}

void wgtTextSetString(Widget* w, const char* string) {
    if (WgtText* t = asText(w)) {
        txtSetString(t->text, string);
        // A new string sets every bit, so box, alignment and shrink are applied again before the
        // text is next built.
        t->dirty = 0xff;
    }
}

void wgtTextSetHAlign(Widget* w, u32 value) {
    WgtText* t = asText(w);
    // The whole field is compared and replaced, shrink bit included: setting 2 over 18 also turns
    // shrink off.
    if (!t || t->hAlign == value) return;
    t->hAlign = value;
    t->dirty |= WGT_RESTYLED;
}

void wgtTextSetVAlign(Widget* w, u32 value) {
    WgtText* t = asText(w);
    if (!t || t->vAlign == value) return;
    t->vAlign = value;
    t->dirty |= WGT_RESTYLED;
}

void wgtTextSetShrink(Widget* w) {
    WgtText* t = asText(w);
    // Already shrinking means nothing to do, which avoids a needless restyle.
    if (!t || (t->hAlign & 16)) return;
    t->hAlign |= 16;
    t->dirty |= WGT_RESTYLED;
}

void wgtTextClearShrink(Widget* w) {
    WgtText* t = asText(w);
    if (!t || !(t->hAlign & 16)) return;
    t->hAlign &= ~16u;
    t->dirty |= WGT_RESTYLED;
}

void wgtTextSetColor(Widget* w, const u8* rgba) {
    if (WgtText* t = asText(w); t && rgba) memcpy(t->colour, rgba, 4);
}

void wgtTextSetAlpha(Widget* w, u8 alpha) {
    if (WgtText* t = asText(w)) t->colour[3] = alpha;
}

const char* wgtTextGetString(Widget* w) {
    WgtText* t = asText(w);
    return t ? txtGetString(t->text) : nullptr;
}

f32 wgtTextGetWidth(Widget* w) {
    WgtText* t = asText(w);
    return t ? txtGetWidth(t->text) : 0.0f;
}

void wgtTextSetEdge(Widget* w, int mode, const u8* colours) {
    WgtText* t = asText(w);
    if (t && txtSetEdge(t->text, mode, colours)) t->dirty = 0xff;
}

void wgtTextSetSpacing(Widget* w, const f32* spacing) {
    WgtText* t = asText(w);
    if (!t || !spacing) return;
    f32 now[2];
    txtGetSpacing(t->text, now);
    // The widget keeps no copy of the spacing, so the current pair is read back from the text
    // object to detect a change.
    if (now[0] == spacing[0] && now[1] == spacing[1]) return;
    txtSetSpacing(t->text, spacing);
    t->dirty |= WGT_RESTYLED;
}

Widget* wgtNewSprites(Widget* parent) {
    auto* s = static_cast<WgtSprites*>(wgtAlloc(parent, WGT_SPRITES, sizeof(WgtSprites)));
    if (!s) return nullptr;
    // The list is updated and drawn by this widget's callbacks and freed by spritesDestroy.
    s->list = sprListNewManual();
    s->update = spritesUpdate;
    s->destroy = spritesDestroy;
    wgtSetDrawFn(s, spritesDraw);
    return s;
}

void wgtSpritesSetKind(Widget* w, u32 kind) {
    if (w && w->type == WGT_SPRITES) static_cast<WgtSprites*>(w)->kind = kind;
}

Sprite* wgtSpritesAdd(Widget* w) {
    return w && w->type == WGT_SPRITES ? sprListAdd(static_cast<WgtSprites*>(w)->list) : nullptr;
}

void wgtSpritesRemove(Widget* w, Sprite* sprite) {
    if (w && w->type == WGT_SPRITES) sprListRemove(static_cast<WgtSprites*>(w)->list, sprite);
}

Widget* wgtNewState(Widget* parent) {
    auto* s = static_cast<WgtState*>(wgtAlloc(parent, WGT_STATE, sizeof(WgtState)));
    if (!s) return nullptr;
    s->node = gsnNew();
    s->update = stateUpdate;
    s->destroy = stateDestroy;
    wgtSetDrawFn(s, stateDraw);
    return s;
}

void wgtStateSetTest(Widget* w, u64 value) {
    if (!w || w->type != WGT_STATE) return;
    auto* s = static_cast<WgtState*>(w);
    gsnSetTest(s->node, value);
    s->bits |= 2;
}

void wgtStateResetTest(Widget* w) {
    if (!w || w->type != WGT_STATE) return;
    auto* s = static_cast<WgtState*>(w);
    gsnResetTest(s->node);
    s->bits |= 2;
}

Widget* wgtNewLayout(Widget* parent, LayoutRes* layout) {
    auto* l = static_cast<WgtLayout*>(wgtAlloc(parent, WGT_LAYOUT, sizeof(WgtLayout)));
    if (!l) return nullptr;
    // The instance belongs to the widget and is freed with it; the layout resource passed in is
    // not freed here.
    l->inst = lytNewInstManual(layout);
    l->update = layoutUpdate;
    l->destroy = layoutDestroy;
    wgtSetDrawFn(l, layoutDraw);
    return l;
}
