/*
 * Keeps the editor's one shared state, gCore, and the core the tools work through: opening and
 * closing, command slots, texture layers, coordinates, cursor and colours. emdReset comes first,
 * then the image size and view rects, which it clears; emdOpen needs both, and emdStart lets
 * emdFrame run the slots. Edits go to a layer's pixels and palette in memory; emdLayerMarkDirty
 * flags the layer and raises the upload slot, whose handler emdTexUpload copies them to the
 * texture. emdClose wipes the slots, the texture ids and the view, so another emdOpen needs
 * emdReset and the settings again.
 */
#include "screens/misc/emblem_editor.h"

#include "console/log.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "screens/misc/emblem_editor_state.h"

#include <cmath>
#include <cstring>

namespace {

EmdCore gCore{};
constexpr u32 kDefaultIds[kEmdLayers] = {28992, 28993, 28994, 28995, 28996};
// 256 entries of 4 bytes, one for each value an 8-bit pixel can hold.
constexpr u32 kPaletteBytes = 1024;

EmdCmdSlot* slotAt(int n) { return n >= 0 && n < kEmdSlots ? &gCore.slots[n] : nullptr; }
EmdLayer* layerAt(int n) { return n >= 0 && n < kEmdLayers ? &gCore.layers[n] : nullptr; }

// Halves away from zero.
s32 roundAway(f32 v) { return s32(v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f)); }

// An external layer's texture belongs to someone else, so only the pointer is dropped. Clearing
// the pointers lets a second call find nothing to release.
void releaseHandles() {
    for (EmdLayer& l : gCore.layers) {
        if (l.handle && !l.external) txhRelease(l.handle);
        l.handle = nullptr;
    }
}

// A texture the editor makes: 8-bit indexed at the image size, registered under the id.
TexHandle* makeTexture(u32 id, const u8* pixels, const u8* palette) {
    txhReleaseById(id);   // an earlier editor's texture of the same id
    TexImage* tex = txmCreate(nullptr, id, kTexKindT8, emdImageW(), emdImageH());
    if (!tex) {
        logf("emblem editor: no memory for texture %u", id);
        return nullptr;
    }
    if (pixels) txmSetPixels(tex, pixels);
    if (palette) txmWriteClut(tex, palette);
    TexHandle* h = txhAcquire(tex);
    if (!h) {
        // Without a handle nothing else refers to the texture, so it is freed here.
        memFree(tex);
        logf("emblem editor: texture %u could not be registered", id);
    }
    return h;
}

// The source and swatch textures: found by id, 8-bit indexed; the source at least the image's size.
TexHandle* findIndexed(int layer, bool imageSized) {
    TexHandle* h = txhFind(gCore.layers[layer].texId);
    if (!h) {
        logf("emblem editor: texture %u of layer %d not found", gCore.layers[layer].texId, layer);
        return nullptr;
    }
    if (txhGetPixelKind(h) != 2 || txhGetPaletteKind(h) != 2) {
        logf("emblem editor: texture %u of layer %d is not 8-bit indexed", gCore.layers[layer].texId, layer);
        return nullptr;
    }
    // canvasFromSource reads a full image-sized rect from the source's top-left corner, so a
    // smaller source would be read past its edge. The swatch gives only its palette and skips this
    // test.
    if (imageSized && (txhGetWidth(h) < emdImageW() || txhGetHeight(h) < emdImageH())) {
        logf("emblem editor: texture %u (%d x %d) is smaller than the image (%d x %d)", gCore.layers[layer].texId,
             txhGetWidth(h), txhGetHeight(h), emdImageW(), emdImageH());
        return nullptr;
    }
    return h;
}

void setSize(EmdLayer& l, const TexHandle* h) {
    l.width = u16(txhGetWidth(h));
    l.height = u16(txhGetHeight(h));
}

// Entries low..high of the swatch's palette from a source palette.
void swatchFrom(const u8* source) {
    EmdLayer& s = gCore.layers[2];
    if (!s.palette || !source || !gCore.view.palCount) return;
    const u32 lo = gCore.view.palLow, n = gCore.view.palCount;
    std::memcpy(s.palette + 4 * lo, source + 4 * lo, 4 * n);
}

// Reads the source's picture and palette into the canvas.
void canvasFromSource(TexHandle* src) {
    EmdLayer& c = gCore.layers[1];
    const TexRect r{0, 0, s16(emdImageW()), s16(emdImageH())};
    txmReadPixels(src->texture, c.pixels, &r);
    txmReadClut(src->texture, c.palette);
    if (c.handle) {
        txmSetPixels(c.handle->texture, c.pixels);
        txmWriteClut(c.handle->texture, c.palette);
    }
}

// Undoes an open that stopped at any step, since emdLayersClose accepts layers that are only
// partly filled. The texture ids go too, so a retry needs emdLayersReset first.
void failOpen() {
    emdLayersClose();
    gCore.open = 0;
}

}  // namespace

EmdCore& emdCore() { return gCore; }

// A request for 0 bytes becomes 1, so null means failure only. The memory isn't cleared; emdCalloc
// is for that.
void* emdAlloc(u32 bytes, const char* what) {
    void* p = memAllocAny(bytes ? bytes : 1);
    if (!p) logf("emblem editor: no memory for %s (%u bytes)", what, bytes);
    return p;
}
void* emdCalloc(u32 bytes, const char* what) {
    void* p = memCallocAny(1, bytes ? bytes : 1);
    if (!p) logf("emblem editor: no memory for %s (%u bytes)", what, bytes);
    return p;
}
void emdFree(void*& p) {
    if (p) memFree(p);
    p = nullptr;
}

// ---- lifecycle

void emdReset() {
    gCore.running = 0;
    emdCmdTableClear();
    emdLayersReset();
    emdViewReset();
    emdClearReset();
    emdPalReset();
    emdCopyReset();
    emdCursorReset();
    emdShapeReset();
    emdShiftReset();
    emdPenReset();
    emdViewResetLook();
    emdRotReset();
    emdFillReset();
    emdUndoReset();
}

// The layers come first, as the display takes their handles. The remaining steps run even if the
// layers fail, so the caller must check the result. The view rects must already be set, since
// emdViewInit takes the centre from rect 0.
int emdOpen() {
    emdLayersOpen();
    emdViewInit();
    emdClearInit();
    emdPalInit();
    emdCopyInit();
    emdShapeInit();
    emdShiftInit();
    emdPenInit();
    emdViewBuildIfOpen();
    emdRotInit();
    emdFillInit();
    emdUndoOpen();
    return gCore.open;
}

void emdStart() {
    emdViewShow();
    gCore.running = 1;
    emdCmdSetMode(EMD_SLOT_UPLOAD, 1);
}

void emdFrame() {
    if (gCore.running) emdCmdRunAll();
}

// Clearing running first stops emdFrame from running slots. The display goes before the layers
// whose handles its sprites use, and the slot table goes last, after emdCursorTerm has written to
// it.
void emdClose() {
    gCore.running = 0;
    emdUndoClose();
    emdFillTerm();
    emdPenTerm();
    emdShiftTerm();
    emdShapeTerm();
    emdCursorTerm();
    emdCopyTerm();
    emdPalTerm();
    emdClearTerm();
    emdViewFree();
    emdRotTerm();
    emdViewClear();
    emdLayersClose();
    emdCmdTableClear();
}

int emdIsOpen() { return gCore.open; }
int emdIsRunning() { return gCore.running; }

// ---- command slots

s32 emdCmdGet(int n) { return slotAt(n) ? slotAt(n)->state : 0; }
// Returns 1 even for a slot out of range, so the result doesn't tell whether anything was stored.
int emdCmdSet(int n, s32 v) {
    if (EmdCmdSlot* s = slotAt(n)) s->state = v;
    return 1;
}
int emdCmdClear(int n) { return emdCmdSet(n, 0); }
// There is no floor: a state of 0 becomes -1, which still counts as busy when the slot is asked to
// turn off.
int emdCmdDec(int n) {
    if (EmdCmdSlot* s = slotAt(n)) s->state -= 1;
    return 1;
}
void emdCmdSetFunc(int n, EmdHandler h) {
    if (EmdCmdSlot* s = slotAt(n)) s->handler = h;
}

// Only mode 1 runs the handler; 2 and 3 halt it at once. Mode 0 waits for work in progress: a slot
// in state 1 stays on until its state reaches 0, and emdCmdRunAll then turns it off through the
// stored request.
void emdCmdSetMode(int n, int m) {
    EmdCmdSlot* s = slotAt(n);
    if (!s) return;
    s->requested = u8(m);
    if (m == 2 || m == 3) {
        s->mode = u8(m);
    } else if (m == 1) {
        // Turning a slot on from mode 0 drops any state left or set while it was off.
        if (s->mode == 0) s->state = 0;
        s->mode = 1;
    } else if (m == 0) {
        if (s->state == 0) s->mode = 0;
    }
}

// Slots run in index order, and upload is the last, so an edit marked dirty by an earlier slot
// reaches its texture in the same frame.
void emdCmdRunAll() {
    for (EmdCmdSlot& s : gCore.slots) {
        if (s.mode == 1 && s.handler) s.handler();
        // Tested after the handler, so a slot that finishes its work in this pass is turned off in
        // this pass.
        if (s.requested == 0 && s.state == 0) s.mode = 0;
    }
}

void emdCmdTableClear() { std::memset(gCore.slots, 0, sizeof gCore.slots); }
void emdCmdTableClearB() { emdCmdTableClear(); }
const EmdCmdSlot* emdCmdSlot(int n) { return slotAt(n); }

// ---- layers

void emdLayersReset() {
    std::memset(gCore.layers, 0, sizeof gCore.layers);
    for (int i = 0; i < kEmdLayers; ++i) gCore.layers[i].texId = kDefaultIds[i];
    emdCmdSetFunc(EMD_SLOT_UPLOAD, emdTexUpload);
}

// Only records the id; the texture is looked up at the next emdLayersOpen. The external mark keeps
// releaseHandles from releasing it.
void emdLayerSetTexture(int n, u32 id) {
    if (EmdLayer* l = layerAt(n)) {
        l->texId = id;
        l->external = 1;
    }
}

// Gives all the layers or none: each failure goes through failOpen, and open is set only at the
// end.
int emdLayersOpen() {
    releaseHandles();
    gCore.open = 0;
    if (emdImageW() <= 0 || emdImageH() <= 0) {
        logf("emblem editor: no image size");
        return 0;
    }
    const u32 bytes = emdImageBytes();
    EmdLayer* L = gCore.layers;
    TexHandle* src = findIndexed(0, true);
    TexHandle* swatch = src ? findIndexed(2, false) : nullptr;
    if (!src || !swatch) return failOpen(), 0;
    L[0].handle = src;
    setSize(L[0], src);

    L[1].pixels = static_cast<u8*>(emdAlloc(bytes, "the canvas"));
    L[1].palette = static_cast<u8*>(emdAlloc(kPaletteBytes, "the canvas palette"));
    if (!L[1].pixels || !L[1].palette) return failOpen(), 0;
    // Made without pixels or palette because canvasFromSource, just below, fills both the memory
    // copy and the texture.
    L[1].handle = makeTexture(L[1].texId, nullptr, nullptr);
    if (!L[1].handle) return failOpen(), 0;
    setSize(L[1], L[1].handle);
    canvasFromSource(src);

    L[2].handle = swatch;
    setSize(L[2], swatch);
    L[2].palette = static_cast<u8*>(emdAlloc(kPaletteBytes, "the swatch palette"));
    if (!L[2].palette) return failOpen(), 0;
    txmReadClut(swatch->texture, L[2].palette);
    // The swatch keeps its own colours outside the palette range and takes the canvas's inside it,
    // so the canvas palette must have been read by now.
    swatchFrom(L[1].palette);
    txmWriteClut(swatch->texture, L[2].palette);

    L[3].pixels = static_cast<u8*>(emdCalloc(bytes, "the preview"));
    L[3].palette = static_cast<u8*>(emdCalloc(kPaletteBytes, "the preview palette"));
    if (!L[3].pixels || !L[3].palette) return failOpen(), 0;
    static const u8 kPreview[12] = {0, 0, 0, 0, 255, 255, 255, 128, 0, 0, 0, 128};
    std::memcpy(L[3].palette, kPreview, sizeof kPreview);
    L[3].handle = makeTexture(L[3].texId, L[3].pixels, L[3].palette);
    if (!L[3].handle) return failOpen(), 0;
    setSize(L[3], L[3].handle);

    // One block of zeros serves as both pixels and palette, so it must be as large as the larger
    // of the two; an image under 1024 bytes still needs 1024.
    void* zeros = emdCalloc(bytes > kPaletteBytes ? bytes : kPaletteBytes, "the spare texture");
    if (!zeros) return failOpen(), 0;
    L[4].handle = makeTexture(L[4].texId, static_cast<u8*>(zeros), static_cast<u8*>(zeros));
    emdFree(zeros);
    if (!L[4].handle) return failOpen(), 0;
    setSize(L[4], L[4].handle);
    gCore.open = 1;
    return 1;
}

// Replaces the picture of an open editor. The canvas and swatch textures are written here
// directly, without waiting for the upload slot.
int emdLayerLoadSource(u32 id) {
    EmdLayer& c = gCore.layers[1];
    if (!gCore.open || !c.pixels) return 0;
    const u32 keepId = gCore.layers[0].texId;
    const u8 keepExternal = gCore.layers[0].external;
    // findIndexed reads the id from the layer, so the new id is stored for the search and put back
    // if it fails.
    gCore.layers[0].texId = id;
    TexHandle* h = findIndexed(0, true);
    if (!h) {   // the canvas keeps its picture
        gCore.layers[0].texId = keepId;
        gCore.layers[0].external = keepExternal;
        return 0;
    }
    gCore.layers[0].external = 1;
    gCore.layers[0].handle = h;
    setSize(gCore.layers[0], h);
    canvasFromSource(h);
    swatchFrom(c.palette);
    if (gCore.layers[2].handle) txmWriteClut(gCore.layers[2].handle->texture, gCore.layers[2].palette);
    return 1;
}

void emdLayersClose() {
    releaseHandles();
    // Layer 4 has only a texture and no copy in memory, so there is nothing of it to free here.
    for (int i = 0; i < 4; ++i) {
        void* px = gCore.layers[i].pixels;
        void* pal = gCore.layers[i].palette;
        emdFree(px);
        emdFree(pal);
    }
    std::memset(gCore.layers, 0, sizeof gCore.layers);
    gCore.open = 0;
}

// The flag says which layer to send and the slot's state says there is something to send;
// emdTexUpload needs both. The copy is made by a later emdCmdRunAll, once the slot is in mode 1.
void emdLayerMarkDirty(int n) {
    if (EmdLayer* l = layerAt(n)) l->dirty = 1;
    emdCmdSet(EMD_SLOT_UPLOAD, 1);
}

u8* emdLayerPixels(int n) { return layerAt(n) ? layerAt(n)->pixels : nullptr; }
u8* emdLayerPalette(int n) { return layerAt(n) ? layerAt(n)->palette : nullptr; }
void emdLayerSize(int n, EmdSize* out) {
    if (!out) return;
    const EmdLayer* l = layerAt(n);
    *out = {s16(l ? txhGetWidth(l->handle) : 0), s16(l ? txhGetHeight(l->handle) : 0)};
}
u32 emdLayerPixelCount(int n) {
    EmdSize s{};
    emdLayerSize(n, &s);
    return u32(s.w) * u32(s.h);
}
u32 emdLayerPaletteBytes(int) { return kPaletteBytes; }
TexHandle* emdLayerHandle(int n) { return layerAt(n) ? layerAt(n)->handle : nullptr; }
const EmdLayer* emdLayer(int n) { return layerAt(n); }

u8 emdPixelGet(int n, EmdPoint p) {
    const EmdLayer* l = layerAt(n);
    if (!l || !l->pixels || p.x < 0 || p.y < 0 || p.x >= l->width || p.y >= l->height) return 0;
    // Rows are stored one after another: in a layer 64 wide, pixel (3, 2) is at 3 + 2 * 64 = 131.
    return l->pixels[u32(p.x) + u32(p.y) * l->width];
}

// Changes only the copy in memory, so call emdLayerMarkDirty afterwards to see it. The clip isn't
// tested here; a caller that must keep to it asks emdInClip.
void emdPixelSet(int n, EmdPoint p, u8 index) {
    EmdLayer* l = layerAt(n);
    if (!l || !l->pixels || p.x < 0 || p.y < 0 || p.x >= l->width || p.y >= l->height) return;
    l->pixels[u32(p.x) + u32(p.y) * l->width] = index;
}

void emdTexUpload() {
    // The slot stays in mode 1 while the editor runs, so this is the usual way out on frames
    // without edits.
    if (emdCmdGet(EMD_SLOT_UPLOAD) == 0) return;
    for (EmdLayer& l : gCore.layers) {
        if (!l.dirty) continue;
        if (l.handle && l.handle->texture) {
            // The console writes the data cache back here; host memory is coherent.
            if (l.pixels) txmSetPixels(l.handle->texture, l.pixels);
            if (l.palette) txmWriteClut(l.handle->texture, l.palette);
        }
        l.dirty = 0;
    }
    emdCmdSet(EMD_SLOT_UPLOAD, 0);
}

// ---- view

void emdViewRectGet(int n, EmdRect* out) {
    // An index out of range leaves the output as it was, so callers clear it first.
    if (out && n >= 0 && n < 3) *out = gCore.view.rect[n];
}
void emdViewRectSet(int n, const EmdRect* r) {
    if (r && n >= 0 && n < 3) gCore.view.rect[n] = *r;
}
void emdViewInit() {
    EmdView& v = gCore.view;
    v.cx = v.rect[0].x + v.rect[0].w / 2;
    v.cy = v.rect[0].y + v.rect[0].h / 2;
    v.hw = v.rect[0].w / 2;
    v.hh = v.rect[0].h / 2;
}
void emdViewClear() { gCore.view = EmdView{}; }
// The range reads 0 to 255 but its count stays 0 until emdPalRangeSet; swatchFrom and
// emdBgColorSet take that 0 as no range.
void emdViewReset() {
    emdViewClear();
    gCore.view.palLow = 0;
    gCore.view.palHigh = 255;
}

s32 emdZoomGet() { return gCore.view.zoom; }
// A level out of range is ignored rather than clamped. Each level doubles the size, from 1 at
// level 0 to 8 at level 3, and the coordinate functions use the same level.
void emdZoomSet(s32 level) {
    if (level < 0 || level > 3) return;
    gCore.view.zoom = level;
    emdViewSetScale(1, f32(1 << level));
}

void emdImageSizeGet(EmdSize* out) {
    if (out) *out = {gCore.view.imageW, gCore.view.imageH};
}
// Set this before emdOpen: the textures, buffers and grid lines are made for the size at that
// moment. A new size also opens the clip to the whole image.
void emdImageSizeSet(EmdSize s) {
    gCore.view.imageW = s.w;
    gCore.view.imageH = s.h;
    emdClipReset();
}
f32 emdDepthGet() { return gCore.view.depth; }
void emdDepthSet(f32 d) { gCore.view.depth = d; }

// The offset is measured from the centre of rect 0, not added to the last scroll.
void emdScrollSet(f32 x, f32 y) {
    gCore.view.scrollX = x;
    gCore.view.scrollY = y;
    const f32 c[2] = {gCore.view.cx + x, gCore.view.cy + y};
    emdViewSetCentre(1, c);
}

// Measures from the canvas centre, which is pixel imageW / 2, and undoes the 74:64 width before
// the zoom. With a 64-wide image at zoom 2, a cursor 37 right of centre gives 64 * 37 / 74 = 32,
// then 32 >> 2 = 8, so pixel 40. The result can lie outside the image.
void emdCursorToPixel(EmdPoint screen, EmdPoint* out) {
    if (!out) return;
    const EmdView& v = gCore.view;
    const int s = v.zoom;
    const s16 dx = s16(screen.x - s32(v.cx) - s32(v.scrollX));
    const s32 fx = roundAway(64.0f * f32(dx) / 74.0f);
    const s16 dy = s16(screen.y - s32(v.cy) - s32(v.scrollY));
    out->x = s16((fx >> s) + (v.imageW >> 1));
    // The shift rounds down, so at zoom 2 an offset of -1 gives -1, the row above the centre;
    // division would give 0 and make the centre row nearly twice as high.
    out->y = s16((s32(dy) >> s) + (v.imageH >> 1));
}

// The inverse of emdCursorToPixel, giving the pixel's top-left corner: at zoom 2 in a 64-wide
// image, pixel 40 is (40 - 32) * 4 = 32, and 74 * 32 / 64 = 37 right of centre. It multiplies by 1
// << s because the offset may be negative.
void emdPixelToScreen(EmdPoint p, EmdPoint* out) {
    if (!out) return;
    const EmdView& v = gCore.view;
    const int s = v.zoom;
    const s32 fx = roundAway(74.0f * f32((s32(p.x) - (v.imageW >> 1)) * (1 << s)) / 64.0f);
    out->x = s16(fx + s32(v.scrollX) + s32(v.cx));
    out->y = s16((s32(p.y) - (v.imageH >> 1)) * (1 << s) + s32(v.scrollY) + s32(v.cy));
}

void emdClipGet(EmdPoint* lo, EmdPoint* hi) {
    if (lo) *lo = {gCore.view.clip[0], gCore.view.clip[1]};
    if (hi) *hi = {gCore.view.clip[2], gCore.view.clip[3]};
}
void emdClipGetChecked(EmdPoint* lo, EmdPoint* hi) {
    if (lo && hi) emdClipGet(lo, hi);
}

// Moves both points into the image and also sets the clip from them. In a 64 x 64 image (50, -3)
// and (10, 70) become (50, 0) and (10, 63), and the clip is 10, 0 to 50, 63; the points themselves
// aren't sorted. Neither may be null.
void emdViewClamp(EmdPoint* a, EmdPoint* b) {
    const s16 w1 = s16(gCore.view.imageW - 1), h1 = s16(gCore.view.imageH - 1);
    for (EmdPoint* p : {a, b}) {
        p->x = p->x < 0 ? 0 : p->x > w1 ? w1 : p->x;
        p->y = p->y < 0 ? 0 : p->y > h1 ? h1 : p->y;
    }
    s16* c = gCore.view.clip;
    c[0] = a->x < b->x ? a->x : b->x;
    c[1] = a->y < b->y ? a->y : b->y;
    c[2] = a->x > b->x ? a->x : b->x;
    c[3] = a->y > b->y ? a->y : b->y;
}
void emdViewClampChecked(EmdPoint* a, EmdPoint* b) {
    if (a && b) emdViewClamp(a, b);
}

// Works on local points, so the caller's stay as they were. A drag wholly to one side of the image
// leaves a clip one pixel wide along that edge, not an empty one.
void emdClipFromScreen(const EmdPoint* a, const EmdPoint* b) {
    if (!a || !b) return;
    EmdPoint pa{}, pb{};
    emdCursorToPixel(*a, &pa);
    emdCursorToPixel(*b, &pb);
    emdViewClamp(&pa, &pb);
}
void emdClipFromScreenChecked(const EmdPoint* a, const EmdPoint* b) {
    if (a && b) emdClipFromScreen(a, b);
}

// Both ends of the clip are inclusive, hence the - 1. With no image size the upper ends are -1,
// and no point passes emdInClip.
void emdClipReset() {
    s16* c = gCore.view.clip;
    c[0] = 0, c[1] = 0, c[2] = s16(gCore.view.imageW - 1), c[3] = s16(gCore.view.imageH - 1);
}
void emdClipResetB() { emdClipReset(); }

int emdInClip(EmdPoint p) {
    const s16* c = gCore.view.clip;
    return p.x >= c[0] && p.x <= c[2] && p.y >= c[1] && p.y <= c[3] ? 1 : 0;
}
int emdCursorInClip() { return emdInClip(gCore.cursorPixel); }
int emdInImage(EmdPoint p) { return p.x >= 0 && p.x < gCore.view.imageW && p.y >= 0 && p.y < gCore.view.imageH ? 1 : 0; }
int emdCursorInImage() { return emdInImage(gCore.cursorPixel); }

// ---- cursor

void emdCursorSet(EmdPoint screen) {
    gCore.cursorScreen = screen;
    emdCursorToPixel(screen, &gCore.cursorPixel);
}
void emdCursorPixel(EmdPoint* out) {
    if (out) *out = gCore.cursorPixel;
}
void emdCursorScreen(EmdPoint* out) {
    if (out) *out = gCore.cursorScreen;
}
// Outside the image this gives 0, the same as a pixel painted with index 0; ask emdCursorInImage
// to tell them apart.
u8 emdCursorIndex() { return emdCursorInImage() ? emdPixelGet(1, gCore.cursorPixel) : 0; }
void emdCursorSlot() {}
void emdCursorReset() {
    gCore.cursorScreen = gCore.cursorPixel = {};
    emdCmdSetFunc(EMD_SLOT_CURSOR, emdCursorSlot);
}
void emdCursorTerm() {
    emdCmdSetFunc(EMD_SLOT_CURSOR, nullptr);
    gCore.cursorScreen = gCore.cursorPixel = {};
}

// ---- colours

u8 emdPenColorGet() { return gCore.penColor; }
// Also puts the palette slot in state 2, replacing whatever state it had.
void emdPenColorSet(u8 i) {
    gCore.penColor = i;
    emdCmdSet(EMD_SLOT_PAL, 2);
}
u8 emdBgColorGet() { return gCore.view.bgIndex; }
// An index outside the palette range is dropped and the old one kept; nothing is accepted until a
// range has been set.
void emdBgColorSet(u8 i) {
    const EmdView& v = gCore.view;
    if (v.palCount && i >= v.palLow && i <= v.palHigh) gCore.view.bgIndex = i;
}
void emdPalRangeGet(EmdRange* out) {
    if (out) *out = {gCore.view.palLow, gCore.view.palHigh};
}
u16 emdPalRangeCount() { return gCore.view.palCount; }
void emdPalRangeSet(EmdRange* r) {
    if (!r) return;
    if (r->high < r->low) {
        const u8 t = r->low;
        r->low = r->high;
        r->high = t;
    }
    gCore.view.palLow = r->low;
    gCore.view.palHigh = r->high;
    // Both ends count, so 0 to 255 gives 256, which needs more than 8 bits.
    gCore.view.palCount = u16(r->high - r->low + 1);
}

