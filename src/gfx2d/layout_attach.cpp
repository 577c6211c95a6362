/*
 * Hangs text, sprite lists and child instances on the text boxes and anchors of an instance's
 * current scene, and looks those rectangles up for callers. An attachment is a heap record on its
 * owner's list with an update and a destroy callback. The owner's refresh calls the update, which
 * passes the rectangle's position to the object and has it drawn. The rectangle pointer leads into
 * the scene's own data, so lytRebindAttachments finds it again by id when lytSetFrame changes the
 * frame. Destroying frees the object first and the record last.
 */
#include "gfx2d/layout.h"

#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "runtime/heap.h"

#include <cstdint>
#include <cstring>

namespace {

// The entries are borrowed, so the caller's table must stay alive while it is set here.
struct Palette {
    int count = 0;
    const u8 (*entries)[4] = nullptr;
};
Palette gPalette;

constexpr u8 kWhite[4] = {255, 255, 255, 255};
constexpr u8 kBlack[4] = {0, 0, 0, 255};

template <class T> T* at(u32 address) { return reinterpret_cast<T*>(uintptr_t(address)); }

// Ids are 16 bits wide in the file, so a wider one is refused instead of cut down: 0x10005 does
// not match box 5. With duplicate ids the first box wins.
const LayoutTextBox* findBox(const LayoutScene* s, u32 id) {
    if (!s || id > 0xffff) return nullptr;
    const auto* b = at<const LayoutTextBox>(s->texts);
    for (u32 i = 0; i < s->textCount; ++i)
        if (b[i].id == id) return &b[i];
    return nullptr;
}

const LayoutAnchor* findAnchor(const LayoutScene* s, u32 id) {
    if (!s || id > 0xffff) return nullptr;
    const auto* a = at<const LayoutAnchor>(s->anchors);
    for (u32 i = 0; i < s->anchorCount; ++i)
        if (a[i].id == id) return &a[i];
    return nullptr;
}

const u8* paletteEntry(u8 index) {
    return gPalette.entries && index < gPalette.count ? gPalette.entries[index] : nullptr;
}

// Screen position and depth of a rectangle of the current scene.
template <class R> void screenOf(const LayoutInst* inst, const R* r, f32* out) {
    // x and y are in sixteenths, z in whole units. With the instance at x 10, the scene at 160 and
    // the rectangle at 32, the result is 10 + 192 / 16 = 22. The scene must not be null.
    const LayoutScene* s = inst->scene;
    out[0] = inst->pos[0] + f32(s->x + r->x) / 16.0f;
    out[1] = inst->pos[1] + f32(s->y + r->y) / 16.0f;
    out[2] = inst->pos[2] + f32(s->z) + f32(r->z);
}

// The position is set on each geometry pass whatever a->dirty says, so a rebound rectangle moves
// the text at once. Box size, alignment and font are set when the text is made and are not touched
// here.
void textUpdate(LayoutAttach* a, LayoutInst* inst, LayoutTable*, LayoutScene*) {
    auto* t = static_cast<TextObj*>(a->object);
    if (rqGetFrameFlags() & RQ_FRAME_GEOMETRY) {
        f32 p[3];
        screenOf(inst, static_cast<const LayoutTextBox*>(a->rect), p);
        txtSetPos(t, p[0], p[1]);
        txtSetDepth(t, p[2]);
    }
    txtUpdateDraw(t);
}

void fitSprites(LayoutAttach* a, LayoutInst* inst) {
    auto* list = static_cast<SpriteList*>(a->object);
    const auto* anchor = static_cast<const LayoutAnchor*>(a->rect);
    f32 p[3];
    screenOf(inst, anchor, p);
    // The list carries the depth and each sprite its x and y, which is why the sprites get z 0.
    // The fourth component is the sprite's own and is kept.
    const f32 origin[4] = {0, 0, p[2], 0};
    sprListSetOrigin(list, origin);
    for (auto* s = static_cast<Sprite*>(list->first); s; s = s->next) {
        const f32 pos[4] = {p[0], p[1], 0, s->pos[3]};
        sprSetPos(s, pos);
        if (!(a->flags & 1) && anchor->w + anchor->h != 0) {
            const f32 rect[4] = {0, 0, f32(anchor->w) / 16.0f, f32(anchor->h) / 16.0f};
            sprSetRect(s, rect);
        }
    }
}

void spritesUpdate(LayoutAttach* a, LayoutInst* inst, LayoutTable*, LayoutScene*) {
    auto* list = static_cast<SpriteList*>(a->object);
    if (!list || !list->first) return;
    // refresh copies the owner's dirty bits here before the call; bit 0 means the sprites must be
    // placed again.
    if ((rqGetFrameFlags() & RQ_FRAME_GEOMETRY) && (a->dirty & 1)) {
        fitSprites(a, inst);
        a->dirty &= u8(~1);
    }
    sprListUpdateDraw(list);
    a->dirty = 0;
}

// The child has no frame node of its own, so this call is what steps its animation and queues it.
// The child's own attachments follow in the same pass.
void childUpdate(LayoutAttach* a, LayoutInst* inst, LayoutTable*, LayoutScene*) {
    auto* child = static_cast<LayoutInst*>(a->object);
    if ((rqGetFrameFlags() & RQ_FRAME_GEOMETRY) && (a->dirty & 1)) {
        f32 p[3];
        screenOf(inst, static_cast<const LayoutAnchor*>(a->rect), p);
        const f32 pos[4] = {p[0], p[1], p[2], 0};
        lytSetPos(child, pos);
        a->dirty &= u8(~1);
    }
    lytUpdateDraw(child);
    a->dirty = 0;
}

TextObj* makeText(LayoutInst* inst, const LayoutTextBox* box, const char* string) {
    const f32 pos[3] = {f32(box->x) / 16.0f, f32(box->y) / 16.0f, 0};
    const LayoutRes* l = inst->layout;
    const int font = l->fontIds && box->fontSlot < lytGetFontCount(l) ? l->fontIds[box->fontSlot] : 0;
    const u8* entry = paletteEntry(box->colourIndex);
    if (box->edgeMode) {
        u8 colours[8];
        memcpy(colours, entry ? entry : kWhite, 4);
        // The second colour contrasts with the first: black gets white, anything else gets black.
        // The comparison takes in the fourth byte, so 0, 0, 0, 128 does not count as black.
        memcpy(colours + 4, memcmp(colours, kBlack, 4) == 0 ? kWhite : kBlack, 4);
        return txtNewEdged(font, pos, string, box->edgeMode, colours);
    }
    TextObj* t = txtNew(font, pos, string);
    if (t && entry) txtSetColor(t, entry);
    return t;
}

void styleText(TextObj* t, const LayoutTextBox* box) {
    txtSetBox(t, f32(box->w) / 16.0f, f32(box->h) / 16.0f);
    // Flags 0x1c, for example, give horizontal alignment 4, shrink on and vertical alignment 1.
    txtSetHAlign(t, box->flags & 7);
    txtSetVAlign(t, (box->flags >> 4) & 3);
    if (box->flags & 8) txtSetShrink(t);
}

// Takes over t: if no record can be allocated the text is freed here, so the caller has nothing to
// release.
LayoutAttach* newTextAttach(LayoutInst* inst, const LayoutTextBox* box, u32 boxId, TextObj* t) {
    if (!t) return nullptr;
    LayoutAttach* a = lytAttachNew(inst);
    if (!a) {
        txtFree(t);
        return nullptr;
    }
    a->kind = LYT_ATTACH_TEXT;
    a->rectId = boxId;
    a->rect = box;
    a->object = t;
    a->update = textUpdate;
    a->destroy = lytDetachText;
    return a;
}

}  // namespace

// For kind 0 the id is an index into the part array, while for boxes and anchors it is searched
// for. The result points into the layout's data and describes the current scene only.
const void* lytFindPart(const LayoutInst* inst, int kind, s32 id) {
    if (!inst || !inst->scene) return nullptr;
    const LayoutScene* s = inst->scene;
    switch (kind) {
    case 0:
        return id >= 0 && id < s->partCount ? at<const void>(at<u32>(s->parts)[id]) : nullptr;
    case 1: return findBox(s, u32(id));
    case 2: return findAnchor(s, u32(id));
    default: return nullptr;
    }
}

int lytGetTextAlign(const LayoutInst* inst, u32 boxId) {
    const auto* b = static_cast<const LayoutTextBox*>(lytFindPart(inst, 1, s32(boxId)));
    return b ? b->flags & 7 : 4;
}

int lytGetTextFont(const LayoutInst* inst, u32 boxId) {
    const auto* b = static_cast<const LayoutTextBox*>(lytFindPart(inst, 1, s32(boxId)));
    if (!b || !inst->layout->fontIds || b->fontSlot >= lytGetFontCount(inst->layout)) return 0;
    return inst->layout->fontIds[b->fontSlot];
}

s32 lytGetTextMsgId(const LayoutInst* inst, u32 boxId) {
    const auto* b = static_cast<const LayoutTextBox*>(lytFindPart(inst, 1, s32(boxId)));
    return b ? s32(b->msgId) : -1;
}

// Gives the box in scene coordinates: neither the scene origin nor the instance position is added,
// unlike in lytGetAnchorRect.
f32* lytGetTextRect(const LayoutInst* inst, u32 boxId, f32* out) {
    const auto* b = static_cast<const LayoutTextBox*>(lytFindPart(inst, 1, s32(boxId)));
    if (!b || !out) return nullptr;
    out[0] = f32(b->x) / 16.0f;
    out[1] = f32(b->y) / 16.0f;
    out[2] = f32(b->w) / 16.0f;
    out[3] = f32(b->h) / 16.0f;
    return out;
}

f32* lytGetAnchorRect(const LayoutInst* inst, f32* out, u32 anchorId) {
    if (!inst || !out) return nullptr;
    const LayoutAnchor* a = findAnchor(inst->scene, anchorId & 0xffff);
    if (!a) return nullptr;
    f32 p[3];
    screenOf(inst, a, p);
    out[0] = p[0];
    out[1] = p[1];
    out[2] = f32(a->w) / 16.0f;
    out[3] = f32(a->h) / 16.0f;
    return out;
}

f32 lytGetAnchorDepth(const LayoutInst* inst, u32 anchorId) {
    if (!inst) return 0;
    const LayoutAnchor* a = findAnchor(inst->scene, anchorId & 0xffff);
    if (!a) return 0;
    f32 p[3];
    screenOf(inst, a, p);
    return p[2];
}

LayoutAttach* lytAttachText(LayoutInst* inst, u32 boxId, const char* string) {
    const auto* b = static_cast<const LayoutTextBox*>(lytFindPart(inst, 1, s32(boxId)));
    return b ? lytAttachTextAt(inst, b, boxId, string) : nullptr;
}

LayoutAttach* lytAttachTextAt(LayoutInst* inst, const LayoutTextBox* box, u32 boxId, const char* string) {
    if (!inst || !box) return nullptr;
    TextObj* t = makeText(inst, box, string);
    if (!t) return nullptr;
    styleText(t, box);
    return newTextAttach(inst, box, boxId, t);
}

LayoutAttach* lytAttachMsgText(LayoutInst* inst, const MsgTable* table, u32 boxId) {
    if (!inst || !table) return nullptr;
    const auto* box = static_cast<const LayoutTextBox*>(lytFindPart(inst, 1, s32(boxId)));
    if (!box) return nullptr;
    const MsgEntry* e = msgFindEntry(table, box->msgId);
    if (!e) return nullptr;
    TextObj* t = makeText(inst, box, at<const char>(e->text));
    if (!t) return nullptr;
    // The full text is measured before styleText applies the box and shrinking. If it is too wide,
    // the short form's id replaces the low 16 bits: message 0x00030012 with shortId 0x45 becomes
    // 0x00030045. A shortId of 0 means there is none, and a failed lookup keeps the full text.
    if (e->shortId && txtGetWidth(t) > f32(box->w) / 16.0f) {
        const MsgId shortId = (box->msgId & 0xffff0000u) | e->shortId;
        if (const MsgEntry* s = msgFindEntry(table, shortId)) txtSetString(t, at<const char>(s->text));
    }
    styleText(t, box);
    return newTextAttach(inst, box, boxId, t);
}

void lytDetachText(LayoutAttach* a) {
    if (!a) return;
    txtFree(static_cast<TextObj*>(a->object));
    lytAttachUnlink(a);
}

void lytSetTextPalette(int count, const u8 (*entries)[4]) {
    if (count <= 0 || !entries) gPalette = {};
    else gPalette = {count, entries};
}

LayoutAttach* lytAttachSprites(LayoutInst* inst, u32 anchorId) {
    const auto* anchor = static_cast<const LayoutAnchor*>(lytFindPart(inst, 2, s32(anchorId)));
    if (!anchor) return nullptr;
    LayoutAttach* a = lytAttachNew(inst);
    if (!a) return nullptr;
    a->kind = LYT_ATTACH_SPRITES;
    a->rectId = anchorId;
    a->rect = anchor;
    a->object = sprListNewManual();
    a->update = spritesUpdate;
    a->destroy = lytDetachSprites;
    return a;
}

Sprite* lytAttachSpritesAdd(LayoutAttach* a) {
    return a && a->object ? sprListAdd(static_cast<SpriteList*>(a->object)) : nullptr;
}

Sprite* lytAttachSpritesRemove(LayoutAttach* a, Sprite* sprite) {
    return a ? sprListRemove(static_cast<SpriteList*>(a->object), sprite) : nullptr;
}

void lytAttachSetFlags(LayoutAttach* a, u8 bits) {
    if (a) a->flags |= bits;
}

void lytDetachSprites(LayoutAttach* a) {
    if (!a) return;
    sprListFree(static_cast<SpriteList*>(a->object));
    lytAttachUnlink(a);
}

LayoutAttach* lytAttachChild(LayoutInst* inst, LayoutRes* layout, u32 anchorId) {
    if (!layout) return nullptr;
    const auto* anchor = static_cast<const LayoutAnchor*>(lytFindPart(inst, 2, s32(anchorId)));
    if (!anchor) return nullptr;
    LayoutAttach* a = lytAttachNew(inst);
    if (!a) return nullptr;
    a->kind = LYT_ATTACH_CHILD;
    a->rectId = anchorId;
    a->rect = anchor;
    auto* child = lytNewInstManual(layout);
    // The back link lets lytFreeInst remove this attachment when the child is freed first, for
    // example with its own layout.
    if (child) child->heldBy = a;
    a->object = child;
    a->update = childUpdate;
    a->destroy = [](LayoutAttach* x) { lytDetachChild(x); };
    return a;
}

int lytDetachChild(LayoutAttach* a) {
    if (!a) return 0;
    if (auto* child = static_cast<LayoutInst*>(a->object)) {
        // Without this, lytFreeInst would unlink and free the attachment, and the unlink below
        // would then use freed memory.
        child->heldBy = nullptr;
        lytFreeInst(child);
    }
    return lytAttachUnlink(a);
}

// Appends at the tail, so attachments update in the order they were made. The callbacks are still
// null on return and the caller fills them in.
LayoutAttach* lytAttachNew(LayoutInst* inst) {
    if (!inst) return nullptr;
    auto* a = static_cast<LayoutAttach*>(memCallocAny(1, sizeof(LayoutAttach)));
    if (!a) return nullptr;
    a->owner = inst;
    a->prev = inst->lastAttach;
    if (inst->lastAttach) inst->lastAttach->next = a;
    else inst->firstAttach = a;
    inst->lastAttach = a;
    ++inst->attachCount;
    return a;
}

int lytAttachUnlink(LayoutAttach* a) {
    if (!a) return 0;
    LayoutInst* o = a->owner;
    if (o) {
        if (a->prev) a->prev->next = a->next;
        else o->firstAttach = a->next;
        if (a->next) a->next->prev = a->prev;
        else o->lastAttach = a->prev;
        --o->attachCount;
    }
    memFree(a);
    return 1;
}

u32 lytAttachGetKind(const LayoutAttach* a) { return a ? a->kind : 3; }

void lytFreeAttachments(LayoutInst* inst) {
    if (!inst) return;
    for (LayoutAttach* a = inst->firstAttach; a;) {
        // The destroy callback frees the record, so the next pointer has to be read first.
        LayoutAttach* n = a->next;
        if (a->destroy) a->destroy(a);
        else lytAttachUnlink(a);
        a = n;
    }
    inst->attachCount = 0;
    inst->firstAttach = inst->lastAttach = nullptr;
}

void lytRebindAttachments(LayoutInst* inst) {
    if (!inst) return;
    for (LayoutAttach* a = inst->firstAttach; a;) {
        LayoutAttach* n = a->next;
        // An attachment whose id is missing from the new scene is destroyed, object included, and
        // going back to the earlier scene does not bring it back. Pointers that callers keep to it
        // are then dead.
        const void* r = a->kind == LYT_ATTACH_TEXT ? static_cast<const void*>(findBox(inst->scene, a->rectId))
                                                   : static_cast<const void*>(findAnchor(inst->scene, a->rectId));
        if (r) a->rect = r;
        else if (a->destroy) a->destroy(a);
        a = n;
    }
}
