/*
 * Runs layout instances: creates and frees them, steps their animation, and turns the current
 * scene's parts into screen vertices and triangle strips. The per-pass work is in refresh: it
 * advances the frame when its ticks are up, transforms and culls the parts if the dirty bits ask
 * for it, queues the render entry and updates the attachments. The queue later calls lytDraw,
 * which reads the work area that refresh filled. The position, scale and rotation setters only
 * store values and set a dirty bit for the next pass. Live instances are on a global list and on
 * their layout's list.
 */
#include "gfx2d/layout.h"

#include "console/gu.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "runtime/platform.h"

#include <cstdint>

namespace {

LayoutInst* gFirst = nullptr;
LayoutInst* gLast = nullptr;
u32 gClamp[2] = {0, 0};

// With GU_TRANSFORM_2D the GU takes positions as pixels and texture coordinates as texels, which
// is why drawParts multiplies uv by the texture size.
constexpr u32 kVert2d = GU_VERTEX_32BITF | GU_TRANSFORM_2D;
struct VTex { u16 u, v; f32 x, y, z; };
struct VTexCol { u16 u, v; u32 c; f32 x, y, z; };
static_assert(sizeof(VTex) == 16 && sizeof(VTexCol) == 20);

template <class T> T* at(u32 address) { return reinterpret_cast<T*>(uintptr_t(address)); }
// Maps 0..255 to the 0..128 range colours are kept in: 255 becomes exactly 128, while 254 becomes
// 127 and 100 becomes 50.
u8 halve(u8 v) { return v == 255 ? 128 : u8(v >> 1); }

LayoutPart* partOf(const LayoutScene* s, u32 i) { return at<LayoutPart>(at<u32>(s->parts)[i]); }

// One block holds the part records and, behind them, 32 bytes per vertex: 16 for the screen
// vertex, 8 spare and 8 for uv. A part of 4 vertices has its vertices at 0, spare at 64 and uv at
// 96 of its 128 bytes. If no part's vertex count differs the block is kept, old contents included,
// so the caller must mark everything dirty.
void buildPartWork(LayoutInst* inst) {
    const LayoutScene* s = inst->scene;
    const u32 n = s ? s->partCount : 0;
    if (u32(inst->workCount) == n && (n == 0 || inst->work)) {
        bool same = true;
        for (u32 i = 0; i < n && same; ++i) same = inst->work[i].count == partOf(s, i)->vertexCount;
        if (same) return;
    }
    if (inst->work) memFree(inst->work);
    inst->work = nullptr;
    inst->workCount = s32(n);
    u32 verts = 0;
    for (u32 i = 0; i < n; ++i) verts += partOf(s, i)->vertexCount;
    const u32 bytes = n * sizeof(LayoutPartWork) + 32 * verts;
    if (n == 0 || bytes == 0) return;
    inst->work = static_cast<LayoutPartWork*>(memCallocAny(1, bytes));
    if (!inst->work) {
        inst->workCount = 0;
        return;
    }
    u8* area = reinterpret_cast<u8*>(inst->work + n);
    for (u32 i = 0; i < n; ++i) {
        LayoutPartWork& w = inst->work[i];
        w.count = partOf(s, i)->vertexCount;
        if (!w.count) continue;
        w.verts = w.screen = reinterpret_cast<ScreenVertex*>(area);
        w.spare = area + 16 * w.count;
        w.uv = reinterpret_cast<f32(*)[2]>(area + 24 * w.count);
        area += 32 * w.count;
    }
}

void sizeDraw(LayoutInst* inst) {
    const LayoutScene* s = inst->scene;
    if (!s || !s->partCount) {
        inst->drawSize = 0;
        return;
    }
    u32 verts = 0;
    for (u32 i = 0; i < s->partCount; ++i) verts += partOf(s, i)->vertexCount;
    // Two parts of 4 vertices each give 160 + 32 + 384 = 576; a scene whose parts have no vertices
    // still asks for 16.
    inst->drawSize = verts ? 160 + 16 * s->partCount + 48 * verts : 16;
}

// Shows frame `index` of the current animation: its scene, part work and size.
bool applyFrame(LayoutInst* inst, s16 index) {
    LayoutFrame* f = lytGetFrameEntry(inst->layout, int(inst->animIndex), index);
    // Nothing has been changed yet, so a failed lookup leaves the instance showing its old frame.
    if (!f) return false;
    inst->frameIndex = index;
    inst->frame = f;
    inst->scene = lytGetScene(inst->layout, f->scene);
    inst->ticks = 0;
    buildPartWork(inst);
    sizeDraw(inst);
    inst->dirty = 0xff;
    return true;
}

void transformParts(LayoutInst* inst) {
    const LayoutScene* s = inst->scene;
    if (!s) return;
    const f32 base[3] = {f32(s->x) / 16.0f + inst->pos[0], f32(s->y) / 16.0f + inst->pos[1], f32(s->z) + inst->pos[2]};
    inst->depth = f32(s->z) + inst->pos[2];
    const Screen2D& sc = rqScreen();
    inst->minDepth = s->partCount ? f32(sc.farZ) : 0.0f;
    inst->maxDepth = s->partCount ? f32(sc.nearZ) : 0.0f;
    for (u32 i = 0; i < s->partCount && i < u32(inst->workCount); ++i) {
        const LayoutPart* p = partOf(s, i);
        LayoutPartWork& w = inst->work[i];
        if (!w.count) continue;
        const f32 origin[4] = {base[0] + f32(p->x) / 16.0f, base[1] + f32(p->y) / 16.0f, base[2] + f32(p->z), 1.0f};
        if (inst->dirty & 1) {
            rqTransformParts(w.screen, at<const s16[3]>(p->positions), origin, inst->scale, inst->rotation, w.count);
            f32 range[2];
            rqGetDepthRange(range);
            if (range[0] < inst->minDepth) inst->minDepth = range[0];
            if (range[1] > inst->maxDepth) inst->maxDepth = range[1];
        }
        if (inst->dirty & 2) rqTransformUv(w.uv, at<const s16[2]>(p->uvs), inst->uvOffset, w.count);
    }
}

// A part with the backface flag is hidden unless some triangle gives 0 in the winding test; one
// such triangle shows the whole part. Successive strip triangles alternate in winding, hence j &
// 1. A flagged part of fewer than 3 vertices has no triangle to test and stays hidden.
void cullParts(LayoutInst* inst) {
    const LayoutScene* s = inst->scene;
    for (u32 i = 0; s && i < s->partCount && i < u32(inst->workCount); ++i) {
        LayoutPartWork& w = inst->work[i];
        if (!partOf(s, i)->backface) {
            w.hidden = 0;
            continue;
        }
        w.hidden = 1;
        for (int j = 0; j + 3 <= int(w.count); ++j)
            if (txhWindingTest(w.screen + j, j & 1) == 0) {
                w.hidden = 0;
                break;
            }
    }
}

u8 opaque(f32 opacity, u8 a) { return u8(opacity * f32(a) * 255.0f / 255.0f); }

void drawParts(LayoutInst* inst) {
    const LayoutScene* s = inst->scene;
    const LayoutRes* l = inst->layout;
    const f32 opacity = inst->colourScale[3];
    const u8 alpha = opaque(opacity, inst->colour[3]);
    const u8 mode = inst->colourMode;
    // Consecutive parts with the same texture skip the bind. A failure to find or bind a texture
    // clears haveBound, so the next part binds afresh.
    u32 bound = 0;
    bool haveBound = false;
    int tw = 0, th = 0;
    for (u32 i = 0; i < s->partCount && i < u32(inst->workCount); ++i) {
        const LayoutPart* p = partOf(s, i);
        const LayoutPartWork& w = inst->work[i];
        if (w.hidden || !w.count) continue;
        const u32 texCount = lytGetTextureCount(l);
        LayoutTexSlot* slot = l->slots && p->texSlot < texCount ? &l->slots[p->texSlot] : nullptr;
        TexHandle* h = slot ? txhHeld(&slot->ref, "layout %08x: texture slot %u", l->key, u32(p->texSlot)) : nullptr;
        if (!h) {
            haveBound = false;
            continue;
        }
        const u32 id = txhGetId(h);
        if (!haveBound || id != bound) {
            TexImage* t = gfxBindTextureAlias(id);
            if (!t) {
                haveBound = false;
                continue;
            }
            haveBound = true;
            bound = id;
            tw = t->width;
            th = t->height;
        }
        // Mode 3 takes red, green and blue from the instance and alpha from the part; mode 2 does
        // the reverse. Mode 1 uses the instance colour throughout and ignores vertex colours;
        // other modes use the part's own colours. In each case the opacity scales alpha.
        auto colourOf = [&](const u8* c) {
            const u8* rgb = mode == 3 ? inst->colour : c;
            const u8 a = mode == 2 ? alpha : opaque(opacity, c[3]);
            return pltPs2ColorToRgba(rgb[0], rgb[1], rgb[2], a);
        };
        const bool perVertex = mode != 1 && p->vertexColours;
        if (perVertex) {
            // The vertices are written into display list memory, so there is nothing to free here.
            // On a null result the remaining parts are left undrawn.
            auto* v = static_cast<VTexCol*>(sceGuGetMemory(int(w.count * sizeof(VTexCol))));
            if (!v) return;
            const u8(*vc)[4] = at<const u8[4]>(p->colours);
            for (u32 k = 0; k < w.count; ++k)
                v[k] = {u16(s32(w.uv[k][0] * f32(tw))), u16(s32(w.uv[k][1] * f32(th))), colourOf(vc[k]),
                        rqGuX(w.screen[k]), rqGuY(w.screen[k]), rqGuZ(w.screen[k])};
            sceGuShadeModel(1);
            sceGuDrawArray(GU_TRIANGLE_STRIP, GU_TEXTURE_16BIT | GU_COLOR_8888 | kVert2d, w.count, nullptr, v);
        } else {
            auto* v = static_cast<VTex*>(sceGuGetMemory(int(w.count * sizeof(VTex))));
            if (!v) return;
            for (u32 k = 0; k < w.count; ++k)
                v[k] = {u16(s32(w.uv[k][0] * f32(tw))), u16(s32(w.uv[k][1] * f32(th))), rqGuX(w.screen[k]),
                        rqGuY(w.screen[k]), rqGuZ(w.screen[k])};
            const u32 c = mode == 1 ? pltPs2ColorToRgba(inst->colour[0], inst->colour[1], inst->colour[2], alpha)
                                    : colourOf(p->colour);
            sceGuColor(c);
            sceGuShadeModel(0);
            sceGuDrawArray(GU_TRIANGLE_STRIP, GU_TEXTURE_16BIT | kVert2d, w.count, nullptr, v);
        }
    }
}

void refresh(LayoutInst* inst, bool enqueue) {
    // A hidden instance does not advance and keeps its dirty bits, so it is brought up to date on
    // the first pass after it is shown.
    if (!inst || !inst->visible || !inst->anim) return;
    const bool playing = (rqGetFrameFlags() & RQ_FRAME_GEOMETRY) && inst->playState == 2;
    // ticks goes up at the end of each playing pass. A frame of duration 3 is shown at ticks 0, 1
    // and 2, and the next pass finds 3 and moves on.
    if (playing && inst->frame && inst->ticks >= s16(inst->frame->duration)) {
        const s16 last = s16(inst->anim->frameCount - 1);
        const bool stop = inst->anim->endMode == 1;
        if (inst->direction == 0) {
            if (inst->frameIndex < last) lytSetFrame(inst, s16(inst->frameIndex + 1));
            else if (stop) inst->playState = 0, inst->frameIndex = last, inst->ticks = 0;
            else lytSetFrame(inst, 0);
        } else if (inst->direction == 1) {
            if (inst->frameIndex > 0) lytSetFrame(inst, s16(inst->frameIndex - 1));
            else if (stop) inst->playState = 0, inst->frameIndex = 0, inst->ticks = 0;
            else lytSetFrame(inst, last);
        }
    }
    // Copied because the bits are cleared below, while the attachments still need to know whether
    // the owner moved. It is read after the frame step, which may set all the bits.
    const u8 dirty = inst->dirty;
    if (dirty & 3) {
        transformParts(inst);
        cullParts(inst);
        inst->dirty &= u8(~3);
    }
    if (enqueue) rqEnqueue(inst->entry, inst->layer, inst->drawSize, inst->depth);
    for (LayoutAttach* a = inst->firstAttach; a;) {
        LayoutAttach* n = a->next;
        a->dirty = dirty;
        if (a->update) a->update(a, inst, inst->layout->scenes, inst->scene);
        a = n;
    }
    if (playing) ++inst->ticks;
    inst->dirty = 0;
}

}  // namespace

// A new instance is invisible and stopped, so the caller must make it visible before anything is
// drawn. With autoUpdate 1 a frame node runs lytUpdateDraw; otherwise the owner has to call an
// update itself.
LayoutInst* lytInstNew(LayoutRes* layout, int autoUpdate) {
    if (!layout) return nullptr;
    auto* inst = static_cast<LayoutInst*>(memCallocAny(1, sizeof(LayoutInst)));
    if (!inst) return nullptr;
    inst->layout = layout;
    inst->frameIndex = -1;   // so frame 0 is applied
    lytSetAnim(inst, 0);
    if (!inst->frame) inst->frameIndex = 0;
    inst->visible = 0;
    inst->playState = 0;
    inst->colourMode = 0;
    lytSetColorScale(inst, nullptr);
    for (int i = 0; i < 4; ++i) inst->colour[i] = 128;
    inst->colourOne = 1.0f;
    for (f32& s : inst->scale) s = 1.0f;
    inst->dirty |= 1;
    if (autoUpdate == 1) inst->node = rqAddFrameNode(inst, lytUpdateDraw);
    inst->layer = u8(rqDefaultLayer());
    inst->entry = rqEntryNew();
    rqEntrySet(inst->entry, inst, lytDraw);
    lytInstLink(inst);
    lytResLinkInst(layout, inst);
    return inst;
}

LayoutInst* lytNewInst(LayoutRes* layout) { return lytInstNew(layout, 1); }
LayoutInst* lytNewInstManual(LayoutRes* layout) { return lytInstNew(layout, 0); }

void lytFreeInst(LayoutInst* inst) {
    if (!inst) return;
    // A child freed with its layout leaves no attachment behind to draw it.
    if (LayoutAttach* holder = inst->heldBy) {
        inst->heldBy = nullptr;
        lytAttachUnlink(holder);
    }
    // Attachments go while the instance is still whole, since each one unlinks itself through its
    // owner's list.
    lytFreeAttachments(inst);
    lytResUnlinkInst(inst->layout, inst);
    lytInstUnlink(inst);
    if (inst->entry) rqEntryFree(inst->entry);
    if (inst->node) rqFreeFrameNode(inst->node);
    if (inst->work) memFree(inst->work);
    memFree(inst);
}

void lytInstLink(LayoutInst* inst) {
    if (!inst) return;
    inst->gprev = gLast;
    inst->gnext = nullptr;
    if (gLast) gLast->gnext = inst;
    else gFirst = inst;
    gLast = inst;
}

// The comparisons with gFirst and gLast keep an instance that is on no list, such as one unlinked
// twice, from wiping the ends.
void lytInstUnlink(LayoutInst* inst) {
    if (!inst) return;
    if (inst->gprev) inst->gprev->gnext = inst->gnext;
    else if (gFirst == inst) gFirst = inst->gnext;
    if (inst->gnext) inst->gnext->gprev = inst->gprev;
    else if (gLast == inst) gLast = inst->gprev;
    inst->gprev = inst->gnext = nullptr;
}

void lytResetInstList() { gFirst = gLast = nullptr; }

void lytResetLists() {
    lytResetList();
    lytResetInstList();
}

void lytSetAnim(LayoutInst* inst, int index) {
    if (!inst) return;
    LayoutAnim* a = lytGetAnim(inst->layout, index);
    if (!a) return;
    inst->animIndex = u32(index);
    inst->anim = a;
    // The frame number carries over: switching at frame 5 asks for frame 5 of the new animation. A
    // new instance's -1 counts as 0.
    const s16 keep = inst->frameIndex < 0 ? 0 : inst->frameIndex;
    applyFrame(inst, keep);
    inst->playState = 0;
    inst->direction = 0;
    inst->dirty = 0xff;
}

void lytSetFrame(LayoutInst* inst, s16 index) {
    if (!inst) return;
    inst->ticks = 0;
    if (index == inst->frameIndex) return;
    applyFrame(inst, index);
    // The attachments' rectangles point into the scene just left, so they are looked up in the new
    // one.
    lytRebindAttachments(inst);
}

void lytSetPlayState(LayoutInst* inst, int state) {
    if (!inst) return;
    inst->playState = u8(state);
    // Starting playback gives the current frame its full duration again.
    if (state == 2) inst->ticks = 0;
}

void lytSetPlayDir(LayoutInst* inst, int dir) {
    if (inst) inst->direction = u8(dir);
}

int lytGetPlayState(const LayoutInst* inst) { return inst ? inst->playState : 3; }
int lytGetFrameIndex(const LayoutInst* inst) { return inst ? inst->frameIndex : 0; }
int lytGetFrameCount(const LayoutInst* inst) { return inst && inst->anim ? inst->anim->frameCount : 0; }

void lytSetPos(LayoutInst* inst, const f32* p) {
    if (!inst || !p) return;
    if (p[0] == inst->pos[0] && p[1] == inst->pos[1] && p[2] == inst->pos[2]) return;
    for (int i = 0; i < 4; ++i) inst->pos[i] = p[i];
    inst->dirty |= 1;
}

void lytSetDepth(LayoutInst* inst, f32 z) {
    if (!inst || z == inst->pos[2]) return;
    inst->pos[2] = z;
    inst->dirty |= 1;
}

void lytSetScale(LayoutInst* inst, const f32* s) {
    if (!inst || !s || (s[0] == inst->scale[0] && s[1] == inst->scale[1])) return;
    for (int i = 0; i < 4; ++i) inst->scale[i] = s[i];
    inst->dirty |= 1;
}

void lytSetRotation(LayoutInst* inst, const f32* r) {
    if (!inst || !r) return;
    if (r[0] == inst->rotation[0] && r[1] == inst->rotation[1] && r[2] == inst->rotation[2]) return;
    for (int i = 0; i < 3; ++i) inst->rotation[i] = r[i];
    inst->dirty |= 1;
}

// No dirty bit is needed, since drawParts reads the colour at draw time and no vertex position
// depends on it.
void lytSetColor(LayoutInst* inst, const u8* rgba) {
    if (!inst || !rgba) return;
    for (int i = 0; i < 4; ++i) inst->colour[i] = halve(rgba[i]);
    inst->colourOne = 1.0f;
}

void lytSetAlpha(LayoutInst* inst, u8 alpha) {
    if (inst) inst->colour[3] = halve(alpha);
}

void lytSetOpacity(LayoutInst* inst, int value) {
    if (inst) inst->colourScale[3] = f32(value) / 255.0f;
}

// Null resets all four factors to 1. Negative values become 0 and infinity becomes the largest
// float. The fourth is the opacity, so this overwrites what lytSetOpacity stored.
void lytSetColorScale(LayoutInst* inst, const f32* s) {
    if (!inst) return;
    for (int i = 0; i < 4; ++i) {
        f32 v = s ? s[i] : 1.0f;
        inst->colourScale[i] = v < 0.0f ? 0.0f : v > 3.4028235e38f ? 3.4028235e38f : v;
    }
}

void lytSetColorMode(LayoutInst* inst, int mode) {
    if (inst) inst->colourMode = u8(mode);
}
void lytSetLayer(LayoutInst* inst, int layer) {
    if (inst) inst->layer = u8(layer);
}
void lytSetVisible(LayoutInst* inst, int on) {
    if (inst) inst->visible = u8(on);
}
void lytGetPos(const LayoutInst* inst, f32* out) {
    if (inst && out)
        for (int i = 0; i < 4; ++i) out[i] = inst->pos[i];
}
f32 lytGetDepth(const LayoutInst* inst) { return inst ? inst->pos[2] : 0.0f; }
int lytGetLayer(const LayoutInst* inst) { return inst ? inst->layer : 5; }
int lytIsVisible(const LayoutInst* inst) { return inst ? inst->visible : 0; }
f32 lytGetMinDepth(const LayoutInst* inst) { return inst ? inst->minDepth : 0.0f; }

// Does not queue the instance itself, but its attachments are still updated, and a visible child
// among them queues itself.
void lytUpdate(LayoutInst* inst) { refresh(inst, false); }
void lytUpdateDraw(void* inst) { refresh(static_cast<LayoutInst*>(inst), true); }

void lytDraw(void* object) {
    auto* inst = static_cast<LayoutInst*>(object);
    if (!inst || !inst->scene || !inst->scene->partCount) return;
    pltGsClamp(gClamp[0], gClamp[1]);
    drawParts(inst);
    const Screen2D& s = rqScreen();
    // The screen's own clamp goes back so that later draws do not inherit the layouts' setting.
    pltGsClamp(s.regs[GS_CLAMP].lo, s.regs[GS_CLAMP].hi);
}

// Sizes the parts by vertex format: 8 vertices take 20 * 8 + 92 = 252 with vertex colours and 16 *
// 8 + 108 = 236 without. The hidden flags are those left by the last cull.
u32 lytDrawSize(const LayoutInst* inst) {
    if (!inst || !inst->scene) return 0;
    u32 size = 0;
    for (u32 i = 0; i < inst->scene->partCount && i < u32(inst->workCount); ++i) {
        if (inst->work[i].hidden) continue;
        const LayoutPart* p = partOf(inst->scene, i);
        size += p->vertexColours ? 20 * p->vertexCount + 92 : 16 * p->vertexCount + 108;
    }
    return size;
}

// One setting serves all instances and is read in lytDraw, so a change also affects instances
// already queued.
void lytSetClamp(u32 low, u32 high) {
    gClamp[0] = low;
    gClamp[1] = high;
}
