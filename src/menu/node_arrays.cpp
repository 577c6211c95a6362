/*
 * Attaches texts, sprite lists and child layouts to a layout instance and keeps the resulting
 * nodes in slot arrays. A node set joins one instance with three such arrays: 0 for sprites, 1 for
 * texts, 2 for children. mnNodeSetCreate makes the instance, mnNodeSetBuild fills the arrays from
 * a description and leaves the set hidden, the setters then show or fade it, and mnNodeSetFree
 * takes everything down. The remaining routines place sprites, text textures and numbers by the
 * layout's anchors.
 */
#include "menu/node_arrays.h"

#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "menu/mode_support.h"
#include "menu/sprite_info.h"
#include "menu/sprite_tools.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

constexpr int kAlignH[3] = {3, 5, 4};
constexpr int kDigitLists[2] = {0, 1};
constexpr int kLayer = 3;

// Gives null for an empty slot or a node of another kind; the bulk text setters pass that null
// straight on to the text calls.
TextObj* textOf(const MnNode* n) { return n && n->kind == LYT_ATTACH_TEXT ? static_cast<TextObj*>(n->object) : nullptr; }

void destroyNode(MnNode* n) {
    if (!n) return;
    switch (n->kind) {
    case LYT_ATTACH_CHILD: lytDetachChild(n); break;
    case LYT_ATTACH_SPRITES: lytDetachSprites(n); break;
    default: lytDetachText(n); break;
    }
}

// The character spacing is set before the width is fitted. It also puts the text back on layer 3
// and makes it visible, so each caller undoes an earlier layer change or hiding.
void fitText(const LayoutInst* inst, u32 box, TextObj* t) {
    mnTextMinCharSpacing(t);
    mnTextFitWidth(t, lytGetTextAlign(inst, box));
    txtSetLayer(t, kLayer);
    txtSetVisible(t, 1);
}

// A box whose message is not loaded gets an empty text, so that its node exists for later refreshes.
const char* entryText(const LayoutInst* inst, const MnNodeTextEntry& e) {
    const char* msg = msgGetText(u32(lytGetTextMsgId(inst, e.box)));
    if (!msg) msg = "";
    // A filter may replace the message; when it returns null the message itself is kept.
    if (!e.filter) return msg;
    const char* f = e.filter(msg);
    return f ? f : msg;
}

// The requested sprites are added hidden, so nothing is drawn until a callback or the caller shows
// them.
MnNode* spriteNode(LayoutInst* inst, u32 anchor, int count) {
    MnNode* n = lytAttachSprites(inst, anchor);
    if (!n) return nullptr;
    lytAttachSetFlags(n, 1);   // the sprites keep their own size
    auto* list = static_cast<SpriteList*>(n->object);
    sprListSetKind(list, SPR_TEXTURED);
    sprListSetLayer(list, kLayer);
    for (int i = 0; i < count; ++i)
        if (Sprite* s = lytAttachSpritesAdd(n)) sprSetVisible(s, 0);
    return n;
}

// Anchor a relative to anchor b.
bool relRect(f32* out, const LayoutInst* inst, u32 a, u32 b) {
    f32 ra[4], rb[4];
    if (!lytGetAnchorRect(inst, ra, a)) return false;
    if (!lytGetAnchorRect(inst, rb, b)) rb[0] = rb[1] = 0;
    out[0] = ra[0] - rb[0], out[1] = ra[1] - rb[1], out[2] = ra[2], out[3] = ra[3];
    return true;
}

}  // namespace

// A count of 0 or less still gives a valid array, one without slots. The slots have to start null,
// as mnNodeArraySet searches for null to find a free one.
MnNodeArray* mnNodeArrayCreate(int n) {
    auto* a = static_cast<MnNodeArray*>(memCallocAny(1, sizeof(MnNodeArray)));
    if (!a) return nullptr;
    if (n > 0) {
        a->slots = static_cast<MnNode**>(memCallocAny(u32(n), sizeof(MnNode*)));
        if (!a->slots) {
            memFree(a);
            return nullptr;
        }
        a->count = n;
    }
    return a;
}

// Frees just the table. The nodes stay attached to their instance unless mnNodeArrayDestroy has
// been called for them first.
void mnNodeArrayFree(MnNodeArray* a) {
    if (!a) return;
    if (a->slots) memFree(a->slots);
    memFree(a);
}

int mnNodeArrayCount(const MnNodeArray* a) { return a ? a->count : 0; }
MnNode* mnNodeArrayGet(const MnNodeArray* a, int slot) { return a && slot >= 0 && slot < a->count ? a->slots[slot] : nullptr; }

// Slot -1 asks for the first free slot, or slot 0 when the array is full. A node already in the
// slot is overwritten without being detached, so destroy it beforehand if it is no longer wanted.
// A slot out of range stores nothing but is still returned, so the return value does not prove
// that the node was stored.
int mnNodeArraySet(MnNodeArray* a, int slot, MnNode* node) {
    if (!a) return -1;
    if (slot == -1) {
        slot = 0;
        for (int i = 0; i < a->count; ++i)
            if (!a->slots[i]) {
                slot = i;
                break;
            }
    }
    if (slot >= 0 && slot < a->count) a->slots[slot] = node;
    return slot;
}

void mnNodeArrayDestroy(MnNodeArray* a, int slot) {
    MnNode* n = mnNodeArrayGet(a, slot);
    if (!n) return;
    destroyNode(n);
    // Emptying the slot keeps a second call from detaching the same node again and makes the slot
    // free for reuse.
    a->slots[slot] = nullptr;
}

void mnNodeArraySetTextDepth(MnNodeArray* a, f32 depth) {
    for (int i = 0; a && i < a->count; ++i) txtSetDepth(textOf(a->slots[i]), depth);
}
void mnNodeArraySetTextVisible(MnNodeArray* a, int on) {
    for (int i = 0; a && i < a->count; ++i) txtSetVisible(textOf(a->slots[i]), u8(on));
}
void mnNodeArraySetTextAlpha(MnNodeArray* a, u8 alpha) {
    for (int i = 0; a && i < a->count; ++i) txtSetAlpha(textOf(a->slots[i]), alpha);
}
void mnNodeArraySetColors(MnNodeArray* a, const MnNodeColourEntry* e, int count) {
    for (int i = 0; e && i < count; ++i) txtSetColor(textOf(mnNodeArrayGet(a, e[i].slot)), e[i].rgba);
}

void mnNodeArrayAddTexts(MnNodeArray* a, LayoutInst* inst, const MnNodeTextEntry* e, int count) {
    for (int i = 0; e && i < count; ++i) {
        MnNode* n = lytAttachText(inst, e[i].box, entryText(inst, e[i]));
        if (n) fitText(inst, e[i].box, textOf(n));
        // A failed attachment stores null, so the slot reads as empty and later passes skip it.
        mnNodeArraySet(a, e[i].slot, n);
    }
}

// Looks texts up by their slot number, so an entry added with slot -1 finds no node and is
// skipped. A new string may have another width, hence the second fitting, which also makes a
// hidden text visible.
void mnNodeArrayRefreshTexts(MnNodeArray* a, LayoutInst* inst, const MnNodeTextEntry* e, int count) {
    for (int i = 0; e && i < count; ++i) {
        TextObj* t = textOf(mnNodeArrayGet(a, e[i].slot));
        if (!t) continue;
        if (const char* s = entryText(inst, e[i])) txtSetString(t, s);
        fitText(inst, e[i].box, t);
    }
}

// A null text means the message that the layout names for this box. The node is put in no array,
// so the caller has to keep the pointer.
MnNode* mnNodeAttachText(LayoutInst* inst, u32 box, const char* text) {
    MnNode* n = lytAttachText(inst, box, text ? text : msgGetText(u32(lytGetTextMsgId(inst, box))));
    if (n) fitText(inst, box, textOf(n));
    return n;
}

void mnNodeArrayAddChildren(MnNodeArray* a, LayoutInst* inst, const MnNodeChildEntry* e, int count, u32 layoutId) {
    LayoutRes* layout = lytFind(layoutId);
    for (int i = 0; e && i < count; ++i) {
        MnNode* n = layout ? lytAttachChild(inst, layout, e[i].anchor) : nullptr;
        if (!n) return;   // nothing after the first that fails
        auto* child = static_cast<LayoutInst*>(n->object);
        lytSetAnim(child, e[i].anim);
        lytSetPlayState(child, 2);
        lytSetVisible(child, 1);
        lytSetLayer(child, kLayer);
        mnNodeArraySet(a, e[i].slot, n);
        // The callback comes last, so it can override the play state, visibility and animation set
        // above. A layer it sets does not survive mnNodeSetBuild, which puts the whole set on
        // layer 3 at its end.
        if (e[i].callback) e[i].callback(child);
    }
}

// Differs from mnLayoutSpriteNodeKind1 in the list's kind alone, which is changed after the
// sprites have been added.
MnNode* mnLayoutSpriteNode(LayoutInst* inst, u32 anchor, int count) {
    MnNode* n = spriteNode(inst, anchor, count);
    if (n) sprListSetKind(static_cast<SpriteList*>(n->object), SPR_TEXTURED_GOURAUD);
    return n;
}
MnNode* mnLayoutSpriteNodeKind1(LayoutInst* inst, u32 anchor, int count) { return spriteNode(inst, anchor, count); }

// Each callback also receives the first entry's value, which lets it compare its own value with a
// common reference.
void mnSpriteListApply(const MnNodeSpriteEntry* e, int count, SpriteList* list) {
    for (int i = 0; e && list && i < count; ++i)
        if (e[i].callback) e[i].callback(static_cast<Sprite*>(sprListGetAt(list, e[i].index)), e[i].index, e[i].value, e[0].value);
}

// The first matching key wins. A result of 0 can mean either a missing key or a stored 0.
s32 mnTableLookup(const MnKeyedValue* t, int count, s32 key) {
    for (int i = 0; t && i < count; ++i)
        if (t[i].key == key) return t[i].value;
    return 0;
}

LayoutInst* mnLayoutInstNew(u32 layoutId, int anim) {
    LayoutRes* l = lytFind(layoutId);
    LayoutInst* inst = l ? lytNewInst(l) : nullptr;
    if (!inst) return nullptr;
    lytSetAnim(inst, anim);
    lytSetFrame(inst, 0);
    lytSetVisible(inst, 0);
    lytSetPlayState(inst, 1);
    return inst;
}

// The set is returned even when its layout cannot be instanced; mnNodeSetInst then gives null,
// which the caller can test before building.
MnNodeSet* mnNodeSetCreate(u32 layoutId, int anim) {
    auto* s = static_cast<MnNodeSet*>(memCallocAny(1, sizeof(MnNodeSet)));
    if (s) s->inst = mnLayoutInstNew(layoutId, anim);
    return s;
}

// Meant to run once per set, since it stores new arrays over the old pointers without freeing
// them. A group with a count of 0 gets no array, so mnNodeSetArray returns null for it.
void mnNodeSetBuild(MnNodeSet* set, const MnNodeSetDesc* d, u32 childLayoutId) {
    if (!set || !d) return;
    if (d->spriteCount > 0) {
        set->arrays[0] = mnNodeArrayCreate(1);
        // The number of sprites created is hiddenSprites, while spriteCount is the number of
        // entries applied to them; the entries' indices refer to the created sprites.
        MnNode* n = mnLayoutSpriteNodeKind1(set->inst, d->spriteAnchor, int(d->hiddenSprites));
        mnNodeArraySet(set->arrays[0], 0, n);
        if (n) mnSpriteListApply(d->sprites, d->spriteCount, static_cast<SpriteList*>(n->object));
    }
    if (d->textCount > 0) {
        set->arrays[1] = mnNodeArrayCreate(d->textCount);
        mnNodeArrayAddTexts(set->arrays[1], set->inst, d->texts, d->textCount);
        // Colour entries address the text array by slot, so they can be applied just after the
        // texts exist.
        if (d->colourCount > 0) mnNodeArraySetColors(set->arrays[1], d->colours, d->colourCount);
    }
    if (d->childCount > 0) {
        set->arrays[2] = mnNodeArrayCreate(d->childCount);
        mnNodeArrayAddChildren(set->arrays[2], set->inst, d->children, d->childCount, childLayoutId);
    }
    // Leaves the set both hidden and fully transparent, so showing it takes mnNodeSetSetVisible as
    // well as a new alpha.
    lytSetVisible(set->inst, 0);
    lytSetAlpha(set->inst, 0);
    mnNodeSetSetLayer(set, kLayer);
}

// The layer is set on the instance and then on each stored node by its kind, so nodes attached
// without being put in an array are not reached.
void mnNodeSetSetLayer(MnNodeSet* set, int layer) {
    if (!set) return;
    lytSetLayer(set->inst, layer);
    for (int k = 0; k < 3; ++k) {
        MnNodeArray* a = set->arrays[k];
        for (int i = 0; a && i < a->count; ++i) {
            MnNode* n = a->slots[i];
            if (!n) continue;
            if (n->kind == LYT_ATTACH_SPRITES) sprListSetLayer(static_cast<SpriteList*>(n->object), layer);
            else if (n->kind == LYT_ATTACH_CHILD) lytSetLayer(static_cast<LayoutInst*>(n->object), layer);
            else txtSetLayer(textOf(n), u8(layer));
        }
    }
}

void mnNodeSetSetVisible(MnNodeSet* set, int on) {
    if (set) lytSetVisible(set->inst, on);
}
void mnNodeSetSetAlpha(MnNodeSet* set, u8 alpha) {
    if (set) lytSetAlpha(set->inst, alpha);
}
void mnNodeSetSetOpacity(MnNodeSet* set, int value) {
    if (set) lytSetOpacity(set->inst, value);
}

// The nodes are detached while the instance they hang on still exists, then the tables are freed,
// and the instance goes last.
void mnNodeSetFree(MnNodeSet* set) {
    if (!set) return;
    for (MnNodeArray*& a : set->arrays) {
        for (int i = 0; a && i < a->count; ++i) mnNodeArrayDestroy(a, i);
        mnNodeArrayFree(a);
        a = nullptr;
    }
    lytFreeInst(set->inst);
    memFree(set);
}

MnNodeArray* mnNodeSetArray(const MnNodeSet* set, int index) { return set && index >= 0 && index < 3 ? set->arrays[index] : nullptr; }
// The set takes over the array: mnNodeSetFree will destroy its nodes and free it. The array held
// before is not freed here.
void mnNodeSetPutArray(MnNodeSet* set, MnNodeArray* a, int index) {
    if (set && index >= 0 && index < 3) set->arrays[index] = a;
}
LayoutInst* mnNodeSetInst(const MnNodeSet* set) { return set ? set->inst : nullptr; }

f32* mnAnchorPos(f32* out, const LayoutInst* inst, u32 anchor) {
    f32 r[4];
    if (!out || !lytGetAnchorRect(inst, r, anchor)) return nullptr;
    out[0] = r[0], out[1] = r[1];
    return out;
}

// The out buffer needs room for four values, as the anchor's rectangle is read straight into it.
// An anchor at (120, 80) with origin (100, 50) gives (20, 30); a given size replaces the anchor's.
f32* mnAnchorRectRel(f32* out, const LayoutInst* inst, u32 anchor, const f32* origin, const f32* size) {
    if (!out || !lytGetAnchorRect(inst, out, anchor)) return nullptr;
    if (origin) out[0] -= origin[0], out[1] -= origin[1];
    if (size) out[2] = size[0], out[3] = size[1];
    return out;
}

void mnSpriteSetAnchorRect(Sprite* s, const LayoutInst* inst, u32 a, u32 b, const f32* size) {
    f32 r[4];
    if (!s || !relRect(r, inst, a, b)) return;
    if (size) r[2] = size[0], r[3] = size[1];
    sprSetRect(s, r);
}

// A null texel keeps the sprite's present texture area, and a missing anchor keeps its rectangle;
// the sprite is shown in both cases.
void mnSpriteSetTexAnchor(Sprite* s, TexHandle* tex, const s16* texel, const f32* size, const LayoutInst* inst, u32 a, u32 b) {
    if (!s) return;
    sprSetTexture(s, tex);
    if (texel) sprSetUvRect(s, texel);
    mnSpriteSetAnchorRect(s, inst, a, b, size);
    sprSetVisible(s, 1);
}

void mnSpriteSetImagePos(Sprite* s, int side, int large, const LayoutInst* inst, u32 a, u32 b) {
    if (!s) return;
    const MnSpriteInfo* info = nullptr;
    // Without a slot texture the sprite keeps the one it has, and it is still shown and placed.
    if (TexHandle* tex = mnMatchSlotTex(side, large, &info, nullptr)) {
        sprSetTexture(s, tex);
        if (info) sprSetUvNorm(s, info->corner);
    }
    sprSetVisible(s, 1);
    if (inst) mnSpriteSetAnchorRect(s, inst, a, b, nullptr);
}

void mnNodeFitTextTexture(Sprite* s, const TextTexture* t, const LayoutInst* inst, u32 a, u32 b, int align, const f32* size) {
    f32 r[4];
    if (!relRect(r, inst, a, b)) return;
    if (size) r[2] = size[0], r[3] = size[1];
    // An alignment outside 0..2 falls back to entry 0: align 1 passes 5, align 7 passes 3.
    mnSpriteFitTextTexture(s, r, t, kAlignH[align >= 0 && align < 3 ? align : 0], 5);
}

int mnNodeShowNumber(Sprite** sprites, s32 value, int count, int listIndex, const LayoutInst* inst, u32 a, u32 b) {
    f32 r[4];
    if (!relRect(r, inst, a, b)) return 0;
    // The x passed is the right edge of the rectangle: a left of 20 and a width of 60 give 80.
    // Only the n sprites reported as used are made visible here.
    const int n = ntxShowNumber(sprites, count, value, kDigitLists[listIndex == 1 ? 1 : 0], r[0] + r[2], r[1], 0);
    for (int i = 0; sprites && i < n; ++i) sprSetVisible(sprites[i], 1);
    return n;
}
