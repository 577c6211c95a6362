/*
 * Hands out layout instances as objects from a fixed pool of 32, which the set-up screens place,
 * show and read. A screen opens a layout, creates a part or adopts an instance, then asks the
 * object for its text boxes as nodes and colours or fills them through these. Calls on an object
 * or node first check that its pool slot is in use, and otherwise do nothing or answer 0 or null.
 * Releasing an object frees its instance and empties the slot for the next one.
 */
#include "overlays/select1/scene_toolkit.h"

#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_object.h"

#include <cstring>

namespace {

// The toolkit's objects live in one pool; a screen uses a dozen at most.
constexpr int kPool = 32;
S1oObj gPool[kPool];
u8 gUsed[kPool];

S1oObj* take() {
    for (int i = 0; i < kPool; ++i)
        if (!gUsed[i]) {
            gUsed[i] = 1;
            // Clearing the slot resets the node owners, without which s1oNodeChild would hand out
            // the text boxes of the slot's last object.
            gPool[i] = S1oObj{};
            return &gPool[i];
        }
    return nullptr;
}

// An old pointer passes again once its slot has been given to a new object, which is why
// s1oObjRelease answers null to store over it.
bool held(const S1oObj* obj) {
    if (!obj || obj < gPool || obj >= gPool + kPool) return false;
    return gUsed[obj - gPool] != 0;
}

}  // namespace

LayoutRes* s1oLayoutOpen(u32 key) { return lytFind(key); }

S1oObj* s1oPartCreate(LayoutRes* layout, int part, s32 x, s32 y, s32 layer, int shown) {
    if (!layout || part < 0 || part >= lytGetAnimCount(layout)) return nullptr;
    LayoutInst* inst = lytNewInst(layout);
    if (!inst) return nullptr;
    lytSetAnim(inst, part);
    lytSetFrame(inst, 0);
    lytSetPlayState(inst, 2);
    if (layer > 0) lytSetLayer(inst, layer);
    // lytSetPos takes four values; the last two are read back so that the move leaves them as they
    // are.
    const f32 pos[4] = {f32(x), f32(y), inst->pos[2], inst->pos[3]};
    lytSetPos(inst, pos);
    lytSetVisible(inst, shown ? 1 : 0);
    return s1oObjAdopt(inst);
}

S1oObj* s1oObjAdopt(LayoutInst* inst) {
    if (!inst) return nullptr;
    S1oObj* obj = take();
    if (!obj) {
        // The instance belongs to the toolkit from the call on, even when the pool is full, so the
        // caller must not free it after a null answer.
        lytFreeInst(inst);
        return nullptr;
    }
    obj->inst = inst;
    obj->owned = 1;
    return obj;
}

S1oNode* s1oNodeChild(S1oObj* obj, int index) {
    if (!held(obj) || index < 0 || index >= kS1oNodes) return nullptr;
    if (!lytFindPart(obj->inst, 1, index)) return nullptr;
    S1oNode& n = obj->nodes[index];
    // The owner marks a node as made: later calls return the same node and do not attach a second
    // text to the box.
    if (!n.owner) {
        n.owner = obj;
        n.box = u32(index);
        const s32 id = lytGetTextMsgId(obj->inst, u32(index));
        const char* s = id ? msgGetText(MsgId(id)) : nullptr;
        n.text = lytAttachText(obj->inst, u32(index), s ? s : "");   // null without the box's font
    }
    return &n;
}

void s1oObjShow(S1oObj* obj, int on) {
    if (held(obj)) lytSetVisible(obj->inst, on ? 1 : 0);
}

int s1oObjIsShown(const S1oObj* obj) { return held(obj) ? lytIsVisible(obj->inst) : 0; }

void s1oObjSetPos(S1oObj* obj, f32 x, f32 y) {
    if (!held(obj)) return;
    const f32 pos[4] = {x, y, obj->inst->pos[2], obj->inst->pos[3]};
    lytSetPos(obj->inst, pos);
}

int s1oObjGetPlace(const S1oObj* obj, S1oPlace* out, int place) {
    if (!out) return 0;
    *out = S1oPlace{};
    // The place was zeroed first, so after a 0 answer the caller reads zeros and not old numbers.
    f32 r[4];
    if (!held(obj) || !lytGetAnchorRect(obj->inst, r, u32(place))) return 0;
    *out = S1oPlace{r[0], r[1], r[2], r[3], r[3]};
    return 1;
}

int s1oObjGetFrame(const S1oObj* obj) { return held(obj) ? lytGetFrameIndex(obj->inst) : 0; }

void s1oObjSetFrame(S1oObj* obj, int frame) {
    if (held(obj)) lytSetFrame(obj->inst, s16(frame));
}

void s1oColourPreset(u8* out, int preset) {
    if (!out) return;
    static constexpr u8 kNormal[4] = {200, 200, 200, 255}, kHighlight[4] = {255, 220, 60, 255};
    // Any preset other than 3 gives the normal colour.
    std::memcpy(out, preset == 3 ? kHighlight : kNormal, 4);
}

void s1oNodeSetColour(S1oNode* node, const u8* colour) {
    if (node && node->text && colour && held(node->owner))
        txtSetColor(static_cast<TextObj*>(node->text->object), colour);
}

void s1oNodeSetMessage(S1oNode* node, u32 msgId) {
    if (!node || !node->text || !held(node->owner)) return;
    // Message 0, or an id without text, empties the box.
    const char* s = msgId ? msgGetText(MsgId(msgId)) : nullptr;
    txtSetString(static_cast<TextObj*>(node->text->object), s ? s : "");
}

const char* s1oNodeText(const S1oNode* node) {
    if (!node || !node->text || !held(node->owner)) return nullptr;
    return txtGetString(static_cast<const TextObj*>(node->text->object));
}

f32 s1oNodeGetMetric(const S1oObj* obj, int what) {
    if (!held(obj) || what != 1) return 0;
    return lytGetDepth(obj->inst);
}

S1oObj* s1oObjRelease(S1oObj* obj) {
    if (!held(obj)) return nullptr;
    if (obj->owned && obj->inst) lytFreeInst(obj->inst);   // its text attachments go with it
    gUsed[obj - gPool] = 0;
    gPool[obj - gPool] = S1oObj{};
    return nullptr;
}

void s1oSceneClear() {
    // Free slots can be passed too, as the release ignores them.
    for (S1oObj& o : gPool) s1oObjRelease(&o);
}

int s1oObjCount() {
    int n = 0;
    // The flags are 0 or 1, so their sum is the number of objects in use.
    for (u8 u : gUsed) n += u;
    return n;
}
