/*
 * Draws 2D quads and line strips, held in lists, through the GU. Most setters just store a value
 * and raise a dirty bit; sprListTransform later turns pixel geometry into screen vertices for the
 * elements marked. A self-updating list owns a frame node that runs sprListUpdateDraw, which
 * transforms the list and queues its render entry; the layer pass then calls back sprListDraw,
 * which copies the screen vertices into display-list memory. A manual list has the entry but no
 * node, so its owner must call the update and the drawing. A list holds either sprites or strips,
 * never both, and its strips field decides how the untyped first and last pointers are cast.
 */
#include "gfx2d/sprite.h"

#include "console/gu.h"
#include "gfx2d/texture_handle.h"
#include "console/log.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

// Stands in for Sprite with a plain pointer as the texture field. Only the two sizes are compared,
// so a new byte that fits the tail padding would pass the assertion unnoticed.
struct BareSprite {
    void* links[3];
    f32 geometry[4 + 16];
    ScreenVertex screen[4];
    u8 colours[16];
    SprPs2Colour ps2[4];
    void* texture;
    u64 uv[4];
    f32 pivotScaleRotation[1 + 4 + 3];
    u8 flags[5];
};
// Sprites live on the console heap: a reference takes no more room than a pointer.
static_assert(sizeof(Sprite) == sizeof(BareSprite));

// On an element these bits mark its own data. On a list the geometry bit forces every element to
// be transformed again. New lists and elements start at 0xff, so the first pass computes
// everything.
constexpr u8 kDirtyGeometry = 1, kDirtyColour = 2;
// Shares the sprite's state byte with bit 0, which asks for the back-face test, and bit 1, which
// marks the quad as facing away.
constexpr u8 kStateLostLogged = 4;
// GU_TRANSFORM_2D bypasses the matrices: positions are taken as screen pixels and 16-bit texture
// coordinates as whole texels.
constexpr u32 kVert2d = GU_VERTEX_32BITF | GU_TRANSFORM_2D;

// The GU reads each vertex as texture coordinates, then colour, then position, so the field order
// of these structs must match the flags given to sceGuDrawArray.
struct VFlat { f32 x, y, z; };
struct VTex { u16 u, v; f32 x, y, z; };
struct VCol { u32 c; f32 x, y, z; };
struct VTexCol { u16 u, v; u32 c; f32 x, y, z; };
static_assert(sizeof(VTex) == 16 && sizeof(VTexCol) == 20);

// A NaN never equals itself, so a vector that holds one counts as changed on each call.
bool same4(const f32* a, const f32* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]; }

// Puts u in bits 4 to 13 and v in bits 20 to 29, with the four bits below each left zero. For u 64
// and v 32 the word is 0x2000400. Values wrap modulo 1024, so -1 is stored as 1023.
u64 packUv(s32 u, s32 v) { return u64((u32(u) & 0x3ff) << 4 | (u32(v) & 0x3ff) << 20); }
u16 uvU(u64 w) { return u16((w >> 4) & 0x3ff); }
u16 uvV(u64 w) { return u16((w >> 20) & 0x3ff); }

// A strip list draws only once its kind is SPR_STRIP, and sprListAddStrip does not set that. The
// check also keeps SPR_STRIP from being used as an index into kHandlers.
bool kindMatches(const SpriteList* l) { return (l->kind == SPR_STRIP) == (l->strips != 0); }

// Only alpha goes through sprHalve; the three colour channels are kept at full range, as for an
// untextured sprite.
void convertStripColour(SpriteStrip* s, int i) {
    const u8* c = s->colours[i];
    s->ps2[i] = {{c[0], c[1], c[2], sprHalve(c[3])}, 1.0f};
}

// ---- the five draw handlers

void drawFlat(Sprite* s) {
    // The vertices are carved out of the open display list, so they last as long as the list does
    // and are not freed here. A list must be open before any handler runs.
    auto* v = static_cast<VFlat*>(sceGuGetMemory(4 * sizeof(VFlat)));
    if (!v) return;
    for (int i = 0; i < 4; ++i) v[i] = {rqGuX(s->screen[i]), rqGuY(s->screen[i]), rqGuZ(s->screen[i])};
    // Corner 0 gives the colour of the whole quad in the two flat-shaded handlers.
    sceGuColor(sprPackRgba(s->colours[0]));
    // Texturing is switched back on after the draw because the textured handlers rely on it being
    // enabled and never enable it themselves.
    sceGuDisable(GU_TEXTURE_2D);
    sceGuShadeModel(0);
    sceGuDrawArray(GU_TRIANGLE_STRIP, kVert2d, 4, nullptr, v);
    sceGuEnable(GU_TEXTURE_2D);
}

// The texture stays out of reach once freed elsewhere: such a sprite draws nothing.
bool bind(Sprite* s) {
    if (!s->texture.serial) return false;
    // The reference is resolved again at every draw, since the texture may have been freed since
    // the last one.
    TexHandle* h = txhDeref(s->texture);
    if (!h) {
        // One message per loss: the bit stays set until a texture is set or cleared. The logged
        // position is list origin plus sprite position plus corner 0, so 100 + 10 - 4 gives 106.
        if (!(s->state & kStateLostLogged)) {
            const f32 x = (s->list ? s->list->origin[0] : 0) + s->pos[0] + s->corners[0][0];
            const f32 y = (s->list ? s->list->origin[1] : 0) + s->pos[1] + s->corners[0][1];
            logf("gfx2d: sprite at (%g, %g): its texture was freed, not drawn", f64(x), f64(y));
            s->state |= kStateLostLogged;
        }
        return false;
    }
    return gfxBindTextureAlias(txhGetId(h));
}

// Binding comes first, so a sprite without a usable texture takes no display-list memory.
void drawTextured(Sprite* s) {
    if (!bind(s)) return;
    auto* v = static_cast<VTex*>(sceGuGetMemory(4 * sizeof(VTex)));
    if (!v) return;
    for (int i = 0; i < 4; ++i)
        v[i] = {uvU(s->uv[i]), uvV(s->uv[i]), rqGuX(s->screen[i]), rqGuY(s->screen[i]), rqGuZ(s->screen[i])};
    sceGuColor(sprPackRgba(s->colours[0]));
    sceGuShadeModel(0);
    sceGuDrawArray(GU_TRIANGLE_STRIP, GU_TEXTURE_16BIT | kVert2d, 4, nullptr, v);
}

// Each corner carries its own colour and smooth shading blends between them.
void drawGouraud(Sprite* s) {
    auto* v = static_cast<VCol*>(sceGuGetMemory(4 * sizeof(VCol)));
    if (!v) return;
    for (int i = 0; i < 4; ++i)
        v[i] = {sprPackRgba(s->colours[i]), rqGuX(s->screen[i]), rqGuY(s->screen[i]), rqGuZ(s->screen[i])};
    sceGuDisable(GU_TEXTURE_2D);
    sceGuShadeModel(1);
    sceGuDrawArray(GU_TRIANGLE_STRIP, GU_COLOR_8888 | kVert2d, 4, nullptr, v);
    sceGuEnable(GU_TEXTURE_2D);
}

void drawTexturedGouraud(Sprite* s) {
    if (!bind(s)) return;
    auto* v = static_cast<VTexCol*>(sceGuGetMemory(4 * sizeof(VTexCol)));
    if (!v) return;
    for (int i = 0; i < 4; ++i)
        v[i] = {uvU(s->uv[i]), uvV(s->uv[i]), sprPackRgba(s->colours[i]), rqGuX(s->screen[i]), rqGuY(s->screen[i]),
                rqGuZ(s->screen[i])};
    sceGuShadeModel(1);
    sceGuDrawArray(GU_TRIANGLE_STRIP, GU_TEXTURE_16BIT | GU_COLOR_8888 | kVert2d, 4, nullptr, v);
}

// Draws connected lines, one fewer than the vertices: a strip of 5 takes 80 bytes of vertices and
// shows 4 lines.
void drawStrip(SpriteStrip* s) {
    auto* v = static_cast<VCol*>(sceGuGetMemory(int(u32(s->count) * sizeof(VCol))));
    if (!v) return;
    for (int i = 0; i < s->count; ++i)
        v[i] = {sprPackRgba(s->colours[i]), rqGuX(s->screen[i]), rqGuY(s->screen[i]), rqGuZ(s->screen[i])};
    sceGuDisable(GU_TEXTURE_2D);
    sceGuShadeModel(1);
    sceGuDrawArray(GU_LINE_STRIP, GU_COLOR_8888 | kVert2d, s->count, nullptr, v);
    sceGuEnable(GU_TEXTURE_2D);
}

using SpriteHandler = void (*)(Sprite*);
// Indexed by the list's kind, so the order must follow the values of the non-strip kinds.
constexpr SpriteHandler kHandlers[4] = {drawFlat, drawTextured, drawGouraud, drawTexturedGouraud};

// Fields not set here are counted on to be zero from the allocation: no elements, origin at zero,
// no node. The entry carries the list pointer and sprListDraw, which is how a layer pass gets back
// to the list.
SpriteList* newList(bool self) {
    auto* l = static_cast<SpriteList*>(memCallocAny(1, sizeof(SpriteList)));
    if (!l) return nullptr;
    l->kind = SPR_FLAT;
    l->visible = 1;
    l->layer = u8(rqDefaultLayer());
    l->dirty = 0xff;
    l->entry = rqEntryNew();
    rqEntrySet(l->entry, l, sprListDraw);
    if (self) l->node = rqAddFrameNode(l, sprListUpdateDraw);
    return l;
}

// Works for both element types by taking the addresses of the new element's link fields. The old
// tail is cast by l->strips, so that field must be right before the call.
void append(SpriteList* l, void* element, void** prevField, void** nextField) {
    *prevField = l->last;
    *nextField = nullptr;
    if (l->last) {
        if (l->strips) static_cast<SpriteStrip*>(l->last)->next = static_cast<SpriteStrip*>(element);
        else static_cast<Sprite*>(l->last)->next = static_cast<Sprite*>(element);
    } else {
        l->first = element;
    }
    l->last = element;
    ++l->count;
    l->dirty |= kDirtyColour;
}

}  // namespace

// ---- lists

SpriteList* sprListNew() { return newList(true); }
// Without a frame node nothing transforms or queues the list by itself; call sprListUpdate and
// then sprListDraw, or sprListUpdateDraw to go through the queue.
SpriteList* sprListNewManual() { return newList(false); }

// Frees the elements too, so pointers handed out by the add functions die with the list. Each next
// pointer is read before its element is freed.
void sprListFree(SpriteList* l) {
    if (!l) return;
    if (l->strips) {
        for (auto* s = static_cast<SpriteStrip*>(l->first); s;) {
            SpriteStrip* n = s->next;
            sprStripFree(s);
            s = n;
        }
    } else {
        for (auto* s = static_cast<Sprite*>(l->first); s;) {
            Sprite* n = s->next;
            sprFree(s);
            s = n;
        }
    }
    // The node and the entry both hold the list pointer, so they are released before the list's
    // memory.
    rqFreeFrameNode(l->node);
    rqEntryFree(l->entry);
    memFree(l);
}

// The list owns the new sprite. Returns null for a strip list, for an empty list already set to
// SPR_STRIP, and when memory runs out.
Sprite* sprListAdd(SpriteList* l) {
    if (!l || l->strips || l->kind == SPR_STRIP) return nullptr;
    Sprite* s = sprAlloc();
    if (!s) return nullptr;
    s->list = l;
    append(l, s, reinterpret_cast<void**>(&s->prev), reinterpret_cast<void**>(&s->next));
    return s;
}

// The first strip turns an empty list into a strip list for good, as strips cannot be removed
// singly. A list that holds sprites refuses.
SpriteStrip* sprListAddStrip(SpriteList* l, int n) {
    if (!l || (l->count && !l->strips)) return nullptr;
    SpriteStrip* s = sprStripNew(n);
    if (!s) return nullptr;
    l->strips = 1;
    append(l, s, reinterpret_cast<void**>(&s->prev), reinterpret_cast<void**>(&s->next));
    l->vertexTotal = s16(l->vertexTotal + n);
    return s;
}

// Unlinks and frees the sprite, then returns the one after it so a loop can remove while walking.
// Null means either that the last sprite went or that the call was refused; the owner check keeps
// a sprite of another list from corrupting both.
Sprite* sprListRemove(SpriteList* l, Sprite* s) {
    if (!l || !s || l->strips || s->list != l) return nullptr;
    Sprite* next = s->next;
    if (s->prev) s->prev->next = s->next;
    else l->first = s->next;
    if (s->next) s->next->prev = s->prev;
    else l->last = s->prev;
    --l->count;
    sprFree(s);
    l->dirty |= kDirtyColour;
    return next;
}

// Walks from the head, so the cost grows with the index. The caller must cast the result to the
// element type the list holds.
void* sprListGetAt(SpriteList* l, int index) {
    if (!l || index < 0 || index >= l->count) return nullptr;
    if (l->strips) {
        auto* s = static_cast<SpriteStrip*>(l->first);
        while (index-- > 0 && s) s = s->next;
        return s;
    }
    auto* s = static_cast<Sprite*>(l->first);
    while (index-- > 0 && s) s = s->next;
    return s;
}

int sprListGetCount(const SpriteList* l) { return l ? l->count : 0; }

void sprListSetKind(SpriteList* l, u32 kind) {
    // The kind decides how the elements are read: it must fit what the list holds.
    if (!l || kind >= kSprKindCount) return;
    if (l->count && (kind == SPR_STRIP) != (l->strips != 0)) return;
    l->kind = kind;
}

void sprListSetLayer(SpriteList* l, int layer) {
    if (l) l->layer = u8(layer);
}
void sprListSetVisible(SpriteList* l, int on) {
    if (l) l->visible = u8(on);
}
// Null gives 5, a number outside the layers 0 to 4.
int sprListGetLayer(const SpriteList* l) { return l ? l->layer : 5; }
int sprListIsVisible(const SpriteList* l) { return l ? l->visible : 0; }

void sprListSetOrigin(SpriteList* l, const f32* o) {
    if (!l || !o || same4(l->origin, o)) return;
    std::memcpy(l->origin, o, sizeof l->origin);
    l->dirty |= kDirtyGeometry;
}

void sprListGetOrigin(const SpriteList* l, f32* out) {
    if (l && out) std::memcpy(out, l->origin, sizeof l->origin);
}

// Returns the previous depth. The same value is also the depth under which sprListUpdateDraw
// queues the whole list, so it moves the list within its layer as well.
f32 sprListSetDepth(SpriteList* l, f32 z) {
    if (!l) return 0.0f;
    const f32 old = l->origin[2];
    if (old != z) {
        l->origin[2] = z;
        l->dirty |= kDirtyGeometry;
    }
    return old;
}

f32 sprListGetDepth(const SpriteList* l) { return l ? l->origin[2] : 0.0f; }

void sprListSetSize(SpriteList* l, u32 size) {
    if (l) l->size = size;
}

void sprListSetAlpha(SpriteList* l, u8 alpha) {
    if (!l) return;
    if (l->strips)
        for (auto* s = static_cast<SpriteStrip*>(l->first); s; s = s->next) sprStripSetAlpha(s, alpha);
    else
        for (auto* s = static_cast<Sprite*>(l->first); s; s = s->next) sprSetAlpha(s, alpha);
}

void sprListSetColor(SpriteList* l, const u8* rgba) {
    if (!l || !rgba) return;
    if (l->strips)
        for (auto* s = static_cast<SpriteStrip*>(l->first); s; s = s->next) sprStripSetColor(s, rgba);
    else
        for (auto* s = static_cast<Sprite*>(l->first); s; s = s->next) sprSetColor(s, rgba);
}

// When the frame's geometry flag is clear, nothing is touched and the dirty bits stay, so the
// change is picked up on a later frame.
void sprListTransform(SpriteList* l) {
    if (!l || !(rqGetFrameFlags() & RQ_FRAME_GEOMETRY)) return;
    if (l->strips) {
        for (auto* s = static_cast<SpriteStrip*>(l->first); s; s = s->next) {
            if ((s->dirty & kDirtyGeometry) || (l->dirty & kDirtyGeometry)) {
                // Strips are only moved, never scaled or rotated: with the list at 100 and the
                // strip at 20, a vertex at 5 lands at 125.
                const f32 o[4] = {l->origin[0] + s->pos[0], l->origin[1] + s->pos[1], l->origin[2] + s->pos[2], 1.0f};
                rqTranslateVerts(s->screen, s->verts, o, s->count);
            }
            // No colour step is needed here, because the strip colour setters convert at once.
            s->dirty = 0;
        }
    } else {
        for (auto* s = static_cast<Sprite*>(l->first); s; s = s->next) {
            if ((s->dirty & kDirtyGeometry) || (l->dirty & kDirtyGeometry)) sprTransform(l, s);
            if (s->dirty & kDirtyColour) sprConvertColors(s);
            s->dirty = 0;
        }
    }
    // Cleared only after the loop, since every element tests the list's geometry bit.
    l->dirty = 0;
}

void sprListUpdate(SpriteList* l) {
    if (l && l->visible && l->count) sprListTransform(l);
}

// The frame-node callback. The list is queued even when its transform was skipped, and then draws
// with the screen vertices it already has. A hidden or empty list is not queued and keeps its
// dirty bits.
void sprListUpdateDraw(void* p) {
    auto* l = static_cast<SpriteList*>(p);
    if (!l || !l->visible || !l->count) return;
    sprListTransform(l);
    rqEnqueue(l->entry, l->layer, l->size, l->origin[2]);
}

// A sprite that faces away counts as invisible, while strips have no such test.
int sprListAnyVisible(const SpriteList* l) {
    if (!l) return 0;
    if (l->strips) {
        int n = 0;
        for (auto* s = static_cast<const SpriteStrip*>(l->first); s; s = s->next)
            if (s->visible) n += s->count;
        return n > 0;
    }
    for (auto* s = static_cast<const Sprite*>(l->first); s; s = s->next)
        if (s->visible && !(s->state & 2)) return 1;
    return 0;
}

void sprListDrawAll(SpriteList* l) {
    if (!l || !kindMatches(l)) return;
    if (l->strips) {
        for (auto* s = static_cast<SpriteStrip*>(l->first); s; s = s->next)
            if (s->visible) drawStrip(s);
        return;
    }
    const SpriteHandler h = kHandlers[l->kind];
    for (auto* s = static_cast<Sprite*>(l->first); s; s = s->next)
        if (s->visible && !(s->state & 2)) h(s);
    for (auto* s = static_cast<Sprite*>(l->first); s; s = s->next) s->state &= u8(~2u);
}

// The render-entry callback. It does not look at the list's own visible flag, so a list hidden
// after being queued is still drawn that time.
void sprListDraw(void* p) {
    auto* l = static_cast<SpriteList*>(p);
    if (l && l->count && sprListAnyVisible(l)) sprListDrawAll(l);
}

// ---- sprites

Sprite* sprAlloc() {
    // A new sprite is opaque white, unscaled and visible, with all corners at zero, so it covers
    // nothing until corners or a rectangle are set.
    auto* s = static_cast<Sprite*>(memCallocAny(1, sizeof(Sprite)));
    if (!s) return nullptr;
    std::memset(s->colours, 255, sizeof s->colours);
    s->scale[0] = s->scale[1] = s->scale[2] = 1.0f;
    s->visible = 1;
    s->dirty = 0xff;
    return s;
}

// Does not unlink: a sprite that belongs to a list must go through sprListRemove, or its
// neighbours keep pointing at freed memory.
void sprFree(Sprite* s) { memFree(s); }

void sprSetPos(Sprite* s, const f32* p) {
    if (!s || !p || same4(s->pos, p)) return;
    std::memcpy(s->pos, p, sizeof s->pos);
    s->dirty |= kDirtyGeometry;
}

void sprSetCorner(Sprite* s, int i, const f32* c) {
    if (!s || !c || i < 0 || i > 3 || same4(s->corners[i], c)) return;
    std::memcpy(s->corners[i], c, sizeof s->corners[i]);
    s->dirty |= kDirtyGeometry;
}

void sprSetCorners(Sprite* s, const f32 (*c)[4]) {
    if (!s || !c || std::memcmp(s->corners, c, sizeof s->corners) == 0) return;
    std::memcpy(s->corners, c, sizeof s->corners);
    s->dirty |= kDirtyGeometry;
}

// Takes {x, y, width, height} and fills the corners in triangle-strip order: top left, top right,
// bottom left, bottom right. {10, 20, 30, 40} gives (10, 20), (40, 20), (10, 60), (40, 60).
void sprSetRect(Sprite* s, const f32* r) {
    if (!s || !r) return;
    const f32 c[4][4] = {{r[0], r[1], 0, 0}, {r[0] + r[2], r[1], 0, 0}, {r[0], r[1] + r[3], 0, 0},
                         {r[0] + r[2], r[1] + r[3], 0, 0}};
    sprSetCorners(s, c);
}

// Only x and y decide whether anything changed and whether scaling is on; a call that alters just
// the other components is dropped.
void sprSetScale(Sprite* s, const f32* sc) {
    if (!s || !sc || (s->scale[0] == sc[0] && s->scale[1] == sc[1])) return;
    std::memcpy(s->scale, sc, sizeof s->scale);
    s->scaled = (sc[0] != 1.0f || sc[1] != 1.0f);
    s->dirty |= kDirtyGeometry;
}

void sprSetRotation(Sprite* s, const f32* r) {
    if (!s || !r || (s->rotation[0] == r[0] && s->rotation[1] == r[1] && s->rotation[2] == r[2])) return;
    std::memcpy(s->rotation, r, sizeof s->rotation);
    // Lets sprTransform pass null instead of a rotation when all three angles are zero.
    s->rotated = (r[0] != 0.0f || r[1] != 0.0f || r[2] != 0.0f);
    s->dirty |= kDirtyGeometry;
}

void sprSetPivot(Sprite* s, u32 mode) {
    if (s) s->pivot = mode;
}
void sprSetVisible(Sprite* s, int on) {
    if (s) s->visible = u8(on);
}
void sprSetBackfaceTest(Sprite* s, int on) {
    // Touches bit 0 alone, so the other state bits survive.
    if (s) s->state = u8(on ? (s->state | 1) : (s->state & ~1u));
}

void sprSetColor(Sprite* s, const u8* c) {
    if (!s || !c || std::memcmp(s->colours[0], c, 4) == 0) return;
    for (auto& k : s->colours) std::memcpy(k, c, 4);
    s->dirty |= kDirtyColour;
}

void sprSetCornerColors(Sprite* s, const u8 (*c)[4]) {
    if (!s || !c || std::memcmp(s->colours, c, sizeof s->colours) == 0) return;
    std::memcpy(s->colours, c, sizeof s->colours);
    s->dirty |= kDirtyColour;
}

void sprSetCornerColor(Sprite* s, int i, const u8* c) {
    if (!s || !c || i < 0 || i > 3 || std::memcmp(s->colours[i], c, 4) == 0) return;
    std::memcpy(s->colours[i], c, 4);
    s->dirty |= kDirtyColour;
}

void sprSetAlpha(Sprite* s, u8 a) {
    if (!s || s->colours[0][3] == a) return;
    for (auto& k : s->colours) k[3] = a;
    s->dirty |= kDirtyColour;
}

void sprSetCornerAlpha(Sprite* s, int i, u8 a) {
    if (!s || i < 0 || i > 3 || s->colours[i][3] == a) return;
    s->colours[i][3] = a;
    s->dirty |= kDirtyColour;
}

void sprSetCornerAlphas(Sprite* s, const u8* a) {
    if (!s || !a) return;
    bool changed = false;
    for (int i = 0; i < 4; ++i)
        if (s->colours[i][3] != a[i]) {
            s->colours[i][3] = a[i];
            changed = true;
        }
    if (changed) s->dirty |= kDirtyColour;
}

// Null leaves the sprite as it is, while a handle whose texture is gone clears the texture. On
// success the coordinates are reset to the whole texture, so any custom ones must be set after
// this call.
void sprSetTexture(Sprite* s, TexHandle* h) {
    if (!s || !h) return;
    const TexRef ref = txhRef(h);
    if (!ref.serial) {
        // A handle kept elsewhere after its texture went: its fields are not read.
        logf("gfx2d: a freed texture handle given to a sprite: no texture");
        sprClearTexture(s);
        return;
    }
    s->texture = ref;
    // A new texture may be lost in its turn, and that loss should be logged again.
    s->state &= u8(~kStateLostLogged);
    const s32 w = txhGetWidth(h), t = txhGetHeight(h);
    s->uv[0] = packUv(0, 0);
    s->uv[1] = packUv(w, 0);
    s->uv[2] = packUv(0, t);
    s->uv[3] = packUv(w, t);
}

void sprClearTexture(Sprite* s) {
    if (!s) return;
    s->texture = {};
    s->state &= u8(~kStateLostLogged);
}

TexHandle* sprGetTexture(const Sprite* s) { return s ? txhDeref(s->texture) : nullptr; }

// Takes {u, v, width, height} in texels. A negative width mirrors the image: {64, 0, -64, 32} runs
// u from 64 on the left to 0 on the right.
void sprSetUvRect(Sprite* s, const s16* r) {
    if (!s || !r) return;
    s->uv[0] = packUv(r[0], r[1]);
    s->uv[1] = packUv(r[0] + r[2], r[1]);
    s->uv[2] = packUv(r[0], r[1] + r[3]);
    s->uv[3] = packUv(r[0] + r[2], r[1] + r[3]);
}

void sprSetUvCorners(Sprite* s, const s16 (*uv)[2]) {
    if (!s || !uv) return;
    for (int i = 0; i < 4; ++i) s->uv[i] = packUv(uv[i][0], uv[i][1]);
}

// Needs a live texture, as its size turns the fractions into texels, rounded towards zero: 0.99 of
// 64 becomes 63. The third component is ignored. A null sprite is caught by the null texture.
void sprSetUvNorm(Sprite* s, const f32 (*uv)[3]) {
    const TexHandle* t = sprGetTexture(s);
    if (!uv || !t) return;
    const f32 w = f32(txhGetWidth(t)), h = f32(txhGetHeight(t));
    for (int i = 0; i < 4; ++i) s->uv[i] = packUv(s32(uv[i][0] * w), s32(uv[i][1] * h));
}

void sprGetPos(const Sprite* s, f32* out) {
    if (s && out) std::memcpy(out, s->pos, sizeof s->pos);
}
void sprGetCorners(const Sprite* s, f32* out) {
    if (s && out) std::memcpy(out, s->corners, sizeof s->corners);
}
void sprGetScale(const Sprite* s, f32* out) {
    if (s && out) std::memcpy(out, s->scale, sizeof s->scale);
}
void sprGetRotation(const Sprite* s, f32* out) {
    if (s && out) std::memcpy(out, s->rotation, sizeof s->rotation);
}
void sprGetAlpha(const Sprite* s, u8* out) {
    if (s && out) *out = s->colours[0][3];
}
int sprIsVisible(const Sprite* s) { return s ? s->visible : 0; }

// Without a live texture of non-zero size the output is left untouched.
void sprGetUvNorm(const Sprite* s, f32 (*out)[3]) {
    const TexHandle* t = sprGetTexture(s);
    if (!out || !t) return;
    const s64 w = txhGetWidth(t), h = txhGetHeight(t);
    if (!w || !h) return;
    for (int i = 0; i < 4; ++i) {
        // Integer division rounded to five decimals: texel 21 of 64 gives (2100000 + 32) / 64 =
        // 32813, hence 0.32813.
        const s64 qu = (s64(uvU(s->uv[i])) * 100000 + w / 2) / w, qv = (s64(uvV(s->uv[i])) * 100000 + h / 2) / h;
        out[i][0] = f32(qu) / 100000.0f;
        out[i][1] = f32(qv) / 100000.0f;
        out[i][2] = 1.0f;
    }
}

void sprTransform(SpriteList* l, Sprite* s) {
    if (!l || !s) return;
    f32 px = 0.0f, py = 0.0f;
    // Mode 1 shifts the origin by half the span from corner 0 to corner 3 and shifts the corners
    // back by the same amount. With corners from 0 to 32 at position 100, the origin becomes 116
    // and the corners -16 to 16: unscaled the quad still covers 100 to 132, at scale 2 it covers
    // 84 to 148. That point is the middle only when corner 0 is at zero.
    if (s->pivot == 1) {
        px = (s->corners[3][0] - s->corners[0][0]) / 2.0f;
        py = (s->corners[3][1] - s->corners[0][1]) / 2.0f;
    }
    const f32 o[4] = {l->origin[0] + s->pos[0] + px, l->origin[1] + s->pos[1] + py, l->origin[2] + s->pos[2], 1.0f};
    f32 moved[4][4];
    for (int i = 0; i < 4; ++i) {
        moved[i][0] = s->corners[i][0] - px;
        moved[i][1] = s->corners[i][1] - py;
        moved[i][2] = s->corners[i][2];
        moved[i][3] = s->corners[i][3];
    }
    rqTransformVerts(s->screen, moved, o, s->scaled ? s->scale : nullptr, s->rotated ? s->rotation : nullptr, 4);
    // The winding is read from the screen vertices, so the test has to follow the transform, which
    // may have flipped the quad.
    if ((s->state & 1) && txhWindingTest(s->screen, 0)) s->state |= 2;
}

// On the GS 128 stands for 1.0 in alpha and when a colour multiplies a texture, so a textured
// sprite halves all four channels and an untextured one only alpha. The stored serial decides,
// even if that texture has since been freed.
void sprConvertColors(Sprite* s) {
    if (!s) return;
    for (int i = 0; i < 4; ++i) {
        const u8* c = s->colours[i];
        if (s->texture.serial) s->ps2[i] = {{sprHalve(c[0]), sprHalve(c[1]), sprHalve(c[2]), sprHalve(c[3])}, 1.0f};
        else s->ps2[i] = {{c[0], c[1], c[2], sprHalve(c[3])}, 1.0f};
    }
}

// ---- strips

SpriteStrip* sprStripNew(int n) {
    // A line needs two points.
    if (n < 2) n = 2;
    auto* s = static_cast<SpriteStrip*>(memCallocAny(1, sizeof(SpriteStrip)));
    if (!s) return nullptr;
    // One block holds four arrays in a row: vertices, screen vertices, converted colours, byte
    // colours. For 3 vertices they start at 0, 48, 96 and 3 * (per - 4). The bytes come last, so
    // the wider types stay aligned.
    const u32 per = sizeof(f32[4]) + sizeof(ScreenVertex) + sizeof(SprPs2Colour) + 4;
    auto* block = static_cast<u8*>(memCallocAny(u32(n), per));
    if (!block) {
        memFree(s);
        return nullptr;
    }
    s->count = n;
    s->verts = reinterpret_cast<f32(*)[4]>(block);
    s->screen = reinterpret_cast<ScreenVertex*>(block + u32(n) * sizeof(f32[4]));
    s->ps2 = reinterpret_cast<SprPs2Colour*>(block + u32(n) * (sizeof(f32[4]) + sizeof(ScreenVertex)));
    s->colours = reinterpret_cast<u8(*)[4]>(block + u32(n) * (per - 4));
    for (int i = 0; i < n; ++i) {
        std::memset(s->colours[i], 255, 4);
        convertStripColour(s, i);
    }
    s->dirty = 0xff;
    return s;
}

void sprStripFree(SpriteStrip* s) {
    if (!s) return;
    // The vertex pointer is the start of the shared block, so this one call frees all four arrays;
    // it must never be pointed elsewhere.
    memFree(s->verts);
    memFree(s);
}

void sprStripSetVertex(SpriteStrip* s, int i, const f32* v) {
    if (!s || !v || i < 0 || i >= s->count) return;
    std::memcpy(s->verts[i], v, sizeof s->verts[i]);
    s->dirty |= kDirtyGeometry;
}

void sprStripSetVertices(SpriteStrip* s, int n, const f32 (*v)[4]) {
    if (!s || !v || n < 0) return;
    // The count is cut to the strip's size: 10 vertices given to a strip of 4 copy 4, while fewer
    // leave the rest unchanged.
    std::memcpy(s->verts, v, sizeof(f32[4]) * u32(n < s->count ? n : s->count));
    s->dirty |= kDirtyGeometry;
}

void sprStripSetPos(SpriteStrip* s, const f32* p) {
    if (!s || !p) return;
    std::memcpy(s->pos, p, sizeof s->pos);
    s->dirty |= kDirtyGeometry;
}

// Converts on the spot rather than raising the colour bit, because sprListTransform clears a
// strip's dirty byte without converting.
void sprStripSetColor(SpriteStrip* s, const u8* c) {
    if (!s || !c) return;
    for (int i = 0; i < s->count; ++i) {
        std::memcpy(s->colours[i], c, 4);
        convertStripColour(s, i);
    }
}

void sprStripSetAlpha(SpriteStrip* s, u8 a) {
    if (!s) return;
    for (int i = 0; i < s->count; ++i) {
        s->colours[i][3] = a;
        convertStripColour(s, i);
    }
}

void sprStripSetVisible(SpriteStrip* s, int on) {
    if (s) s->visible = u8(on);
}
