/*
 * Runs per-frame update callbacks and collects render entries into depth-sorted layers that are
 * drawn through callbacks. In a frame, rqRunFrameNodes refreshes the screen values and calls the
 * nodes; entries are enqueued on a layer, and a layer's draw call sorts them, empties the layer
 * and calls their draw functions. The entries belong to their callers, and the layers merely link
 * them. The transform helpers turn points into fixed-point screen vertices using the depth factors
 * in gScreen, so rqInit or rqInitScreen has to come first. Each transform also records the depth
 * range it covered.
 */
#include "gfx2d/render_queue.h"

#include "console/gu.h"
#include "gfx2d/image_set.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/display_core.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/view.h"
#include "runtime/heap.h"
#include "runtime/platform.h"

#include <cmath>
#include <cstring>

namespace {

constexpr HeapId kCurrentHeap = -1;

Screen2D gScreen{};
u32 gFrameFlags = 0xffffffffu;
FrameNode* gNodeHead = nullptr;
FrameNode* gNodeTail = nullptr;
FrameNode* gWalk = nullptr;          // the node whose callback is running
bool gWalkGone = false;              // it was freed by its own callback
FrameNode* gResumeAfter = nullptr;   // then: the live node before it (null = the head)
DrawLayer gLayers[kRqLayers]{};
f32 gDepthLo = 0.0f, gDepthHi = 0.0f;
// Goes up with each rqInit, so a changed value shows that the layers and the node list have been
// reset since.
u32 gGeneration = 0;

DrawLayer& layerOf(int layer) {
    // Just the low byte counts, and anything too high lands on the last layer: 7 and -1 both give
    // layer 4, while 256 gives layer 0.
    const u32 l = u32(layer) & 0xff;
    return gLayers[l >= kRqLayers ? kRqLayers - 1 : l];
}

void unlinkEntry(RenderEntry* e) {
    // Without this test an entry that is not linked would be taken for the head and tail, and the
    // layer would be cut off. drawEntries clears the flag before its callbacks, so freeing an
    // entry there leaves the layer alone.
    if (!e->queued) return;
    DrawLayer& l = layerOf(e->layer);
    if (e->prev) e->prev->next = e->next;
    else l.head = e->next;
    if (e->next) e->next->prev = e->prev;
    else l.tail = e->prev;
    e->prev = e->next = nullptr;
    e->queued = 0;
    if (l.count) --l.count;
}

// Layer 4 is never drawn: what was filed there last frame is let go so that its
// links never outlive the frame.
void dropLayer4() {
    DrawLayer& l = gLayers[kRqLayers - 1];
    for (RenderEntry* e = l.head; e;) {
        // The next entry is read before the links are cleared. With queued at 0 the owner can
        // enqueue the entry again.
        RenderEntry* n = e->next;
        e->prev = e->next = nullptr;
        e->queued = 0;
        e = n;
    }
    l.head = l.tail = nullptr;
    l.count = 0;
}

f32 mapDepth(f32 z, s32* outZ, s32* outW) {
    // The depth is clamped first, which keeps the divisor at 1 or more and the recorded range
    // within near and far. The same clamped depth goes to w as a whole number.
    const f32 n = f32(gScreen.nearZ), f = f32(gScreen.farZ);
    const f32 zc = z < n ? n : (z > f ? f : z);
    if (zc < gDepthLo) gDepthLo = zc;
    if (zc > gDepthHi) gDepthHi = zc;
    *outZ = s32(gScreen.depthA + gScreen.depthB / zc);
    *outW = s32(zc);
    return zc;
}

void resetDepthRange() {
    // The range starts inverted, so the first point sets it. After a transform without points the
    // low end is still far and the high end near.
    gDepthLo = f32(gScreen.farZ);
    gDepthHi = f32(gScreen.nearZ);
}

void emit(ScreenVertex* out, f32 x, f32 y, f32 z) {
    // Positions are in sixteenths of a pixel with the origin moved to 2048: x = 10.5 becomes 16 *
    // 2058.5 = 32936.
    out->x = s32(16.0f * (x + 2048.0f));
    out->y = s32(16.0f * (y + 2048.0f));
    mapDepth(z, &out->z, &out->w);
}

struct Mat3 {
    f32 m[3][3];
};

bool hasRotation(const f32* r) { return r && (r[0] != 0.0f || r[1] != 0.0f || r[2] != 0.0f); }
bool hasScale(const f32* s) { return s && (s[0] != 1.0f || s[1] != 1.0f); }

// M = Rz x Ry x Rx on column vectors, then the columns scaled.
Mat3 buildMatrix(const f32* scale, const f32* rot) {
    Mat3 m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    if (rot) {
        const f32 cx = std::cos(rot[0]), sx = std::sin(rot[0]);
        const f32 cy = std::cos(rot[1]), sy = std::sin(rot[1]);
        const f32 cz = std::cos(rot[2]), sz = std::sin(rot[2]);
        const Mat3 rx{{{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}}};
        const Mat3 ry{{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
        const Mat3 rz{{{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}}};
        auto mul = [](const Mat3& a, const Mat3& b) {
            Mat3 r{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
            return r;
        };
        m = mul(mul(rz, ry), rx);
    }
    // Scaling column j multiplies input axis j, so a point is scaled along its own axes before it
    // is rotated.
    if (scale)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m.m[i][j] *= scale[j];
    return m;
}

// Common path of the part and vertex transforms; get(i, v) delivers point i as three floats. The
// depth range is reset even when there is nothing to write, so it describes the latest call.
template <class Get>
void transformAll(ScreenVertex* out, const f32* origin, const f32* scale, const f32* rot, int count, Get get) {
    resetDepthRange();
    if (!out || count <= 0) return;
    const f32 ox = origin ? origin[0] : 0.0f, oy = origin ? origin[1] : 0.0f, oz = origin ? origin[2] : 0.0f;
    // Without rotation or scale the points are just moved, which spares the sines and the matrix.
    if (!hasRotation(rot) && !hasScale(scale)) {
        for (int i = 0; i < count; ++i) {
            f32 v[3];
            get(i, v);
            emit(&out[i], v[0] + ox, v[1] + oy, v[2] + oz);
        }
        return;
    }
    const Mat3 m = buildMatrix(scale, rot);
    for (int i = 0; i < count; ++i) {
        f32 v[3];
        get(i, v);
        const f32 px = m.m[0][0] * v[0] + m.m[0][1] * v[1] + m.m[0][2] * v[2] + ox;
        const f32 py = m.m[1][0] * v[0] + m.m[1][1] * v[1] + m.m[1][2] * v[2] + oy;
        const f32 pz = m.m[2][0] * v[0] + m.m[2][1] * v[1] + m.m[2][2] * v[2] + oz;
        emit(&out[i], px, py, pz);
    }
}

// Sorts and draws a layer into the open list (or into none when `open` is
// false) and empties it.
void drawEntries(int index, bool withList) {
    DrawLayer& l = gLayers[index];
    if (l.count == 0 || !l.head) {
        // A layer found empty after having been sorted gives its sort array back and starts over
        // with capacity 0.
        if (l.sortedCount != 0) {
            memFree(l.sort);
            l = DrawLayer{};
        }
        l.count = 0;
        l.head = l.tail = nullptr;
        return;
    }
    rqSortReserve(index);
    const u32 n = l.count;
    RenderEntry* chain = l.head;
    // The array holds its own pointers, so a callback that enqueues its entry again, and so
    // rewrites the links, does not disturb this order.
    if (l.sort) {
        RenderEntry* e = chain;
        for (u32 i = 0; i < n && e; ++i, e = e->next) l.sort[i] = e;
        rqSortByDepth(index, 0, int(n) - 1);
    }
    // The layer is emptied before the callbacks run: whatever they queue waits for the next pass.
    for (RenderEntry* e = chain; e; e = e->next) e->queued = 0;
    l.count = 0;
    l.head = l.tail = nullptr;
    // rqDrawLayerNow passes false and draws without beginning or ending a list. If no list opens
    // here, the layer has already been emptied and its entries are skipped for this pass.
    if (withList) {
        gfxListBegin(0);
        if (gfxListBuffer().openState == 0) return;
    }
    // Applied once per layer, so the first callback starts from the defaults; later ones see
    // whatever state the callbacks before them left.
    gsnApplyDefaults();
    if (l.sort) {
        for (u32 i = 0; i < n; ++i)
            if (l.sort[i]->draw) l.sort[i]->draw(l.sort[i]->object);
    } else {
        // Without a sort array the layer is drawn in queue order.
        for (RenderEntry* e = chain; e; e = e->next)
            if (e->draw) e->draw(e->object);
    }
    if (withList) gfxListEnd();
}

void drawLayer(int index) { drawEntries(index, true); }

}  // namespace

// ---- screen

void rqInitScreen() {
    gScreen = Screen2D{};
    gScreen.width = s16(gfxGetScreenWidth());
    gScreen.height = s16(gfxGetScreenHeight());
    gScreen.halfWidth = f32(gScreen.width >> 1);
    gScreen.halfHeight = f32(gScreen.height >> 1);
    gScreen.widthF = f32(gScreen.width);
    gScreen.heightF = f32(gScreen.height);
    gScreen.halfWidthF = gScreen.widthF / 2.0f;
    gScreen.halfHeightF = gScreen.heightF / 2.0f;
    gScreen.scaleX = gScreen.widthF / gScreen.widthF;
    gScreen.scaleY = gScreen.heightF / gScreen.heightF;
    gScreen.regs[GS_ALPHA] = {0x44, 0};
    gScreen.regs[GS_CLAMP] = {5, 0};
    gScreen.regs[GS_TEST] = {0x5000d, 0};
    gScreen.regs[GS_ZBUF] = {0, 0};
    gScreen.regs[GS_TEX1] = {0x61, 0};
    // The scissor's far corner is the last pixel inside: 480 x 272 gives 479 and 271, each in the
    // upper half of its word.
    gScreen.regs[GS_SCISSOR] = {u32(gScreen.width - 1) << 16, u32(gScreen.height - 1) << 16};
    rqUpdateScreen();
}

// Runs before the nodes in rqRunFrameNodes, so their callbacks see the current screen size and
// view. The register defaults in regs are left as rqInitScreen set them.
void rqUpdateScreen() {
    gScreen.width = s16(gfxGetScreenWidth());
    gScreen.height = s16(gfxGetScreenHeight());
    gScreen.halfWidth = f32(gScreen.width >> 1);
    gScreen.halfHeight = f32(gScreen.height >> 1);
    gScreen.widthF = f32(gScreen.width);
    gScreen.heightF = f32(gScreen.height);
    gScreen.halfWidthF = gScreen.widthF / 2.0f;
    gScreen.halfHeightF = gScreen.heightF / 2.0f;
    const ViewState& v = vwState();
    gScreen.zMin = v.zMin;
    gScreen.zMax = v.zMax;
    // A near distance below 1 would map every depth onto 0 and divide by it.
    s32 n = s32(v.nearClip);
    if (n < 1) n = 1;
    s32 f = s32(v.farClip + 1024.0f);
    // Far must lie beyond near because their difference is divided by below. Near 2000 with a far
    // clip of 500 gives 1524, which is raised to 2001.
    if (f <= n) f = n + 1;
    gScreen.nearZ = n;
    gScreen.farZ = f;
    // The factors make A + B / z equal zMax at the near distance and zMin at the far one. With
    // zMin 0, zMax 60000, near 100 and far 1100, A is -6000 and B is 6600000: depth 100 gives
    // 60000, 200 gives 27000 and 1100 gives 0.
    const f32 nf = f32(n), ff = f32(f), d = ff - nf;
    gScreen.depthA = (f32(v.zMin) * ff - f32(v.zMax) * nf) / d;
    gScreen.depthB = nf * ff * f32(v.zMax - v.zMin) / d;
}

const Screen2D& rqScreen() { return gScreen; }
u32 rqGetFrameFlags() { return gFrameFlags; }
void rqResetFrameFlags() { gFrameFlags = 0xffffffffu; }
f32 rqGetScreenHeightF() { return gScreen.heightF; }
f32 rqGetScreenScaleY() { return gScreen.scaleY; }

u32 rqGeneration() { return gGeneration; }

void rqInit() {
    ++gGeneration;
    rqResetFrameFlags();
    rqInitScreen();
    rqResetFrameNodes();
    for (DrawLayer& l : gLayers) l = DrawLayer{};
    txhReset();
}

// ---- frame nodes

FrameNode* rqAddFrameNode(void* object, RqUpdateFn update) {
    if (!object || !update) return nullptr;
    auto* n = static_cast<FrameNode*>(memCalloc(kCurrentHeap, 1, sizeof(FrameNode)));
    if (!n) return nullptr;
    n->object = object;
    n->update = update;
    // Nodes are appended at the tail, so they run in the order they were added.
    n->prev = gNodeTail;
    if (gNodeTail) gNodeTail->next = n;
    else gNodeHead = n;
    gNodeTail = n;
    return n;
}

// May be called from inside a node's callback, even for the node that is running. In that case the
// live node before it is remembered, and if that one is freed too the mark steps back again. In a
// list A, B, C where B frees itself and then A, the mark ends at null and the walk goes on at the
// new head, C.
void rqFreeFrameNode(FrameNode* node) {
    if (!node) return;
    if (node == gWalk) {
        gWalk = nullptr;
        gWalkGone = true;
        gResumeAfter = node->prev;
    } else if (gWalkGone && node == gResumeAfter) {
        gResumeAfter = node->prev;
    }
    if (node->prev) node->prev->next = node->next;
    else if (gNodeHead == node) gNodeHead = node->next;
    if (node->next) node->next->prev = node->prev;
    else if (gNodeTail == node) gNodeTail = node->prev;
    memFree(node);
}

// Clears just the two list ends; the nodes are neither visited nor freed.
void rqResetFrameNodes() { gNodeHead = gNodeTail = nullptr; }

void rqRunFrameNodes() {
    if (!(gFrameFlags & RQ_FRAME_NODES)) return;
    dropLayer4();
    if (gNodeHead) {
        rqUpdateScreen();
        // The next node is read after the callback, so nodes it appends run in this pass.
        for (FrameNode* n = gNodeHead; n;) {
            gWalk = n;
            gWalkGone = false;
            n->update(n->object);
            // n must not be read once its callback has freed it. The walk then continues after the
            // remembered node, or at the head when none is left before it.
            FrameNode* next = gWalkGone ? (gResumeAfter ? gResumeAfter->next : gNodeHead) : n->next;
            gWalk = nullptr;
            gWalkGone = false;
            n = next;
        }
    }
    imsRefPurge();
}

// ---- render entries

RenderEntry* rqEntryNew() { return static_cast<RenderEntry*>(memCalloc(kCurrentHeap, 1, sizeof(RenderEntry))); }

void rqEntryFree(RenderEntry* entry) {
    if (!entry) return;
    // Has to come before the free, or the layer would keep a link to released memory.
    unlinkEntry(entry);
    memFree(entry);
}

int rqEntrySet(RenderEntry* entry, void* object, RqDrawFn draw) {
    // All three are required; a refused call leaves the entry's former object and callback in
    // place.
    if (!entry || !object || !draw) return 0;
    entry->object = object;
    entry->draw = draw;
    return 1;
}

void rqEntrySetSize(RenderEntry* entry, u32 size) {
    if (entry) entry->size = size;
}

namespace {
int enqueueOn(RenderEntry* e, int layer, f32 depth) {
    // A second enqueue moves the entry instead of linking it twice.
    unlinkEntry(e);
    u32 l = u32(layer) & 0xff;
    if (l >= kRqLayers) l = kRqLayers - 1;
    DrawLayer& d = gLayers[l];
    e->depth = depth;
    // The layer is stored after clamping, and unlinkEntry relies on it to find the list whose ends
    // and count it must correct.
    e->layer = u8(l);
    e->next = nullptr;
    e->prev = d.tail;
    if (d.tail) d.tail->next = e;
    else d.head = e;
    d.tail = e;
    ++d.count;
    e->queued = 1;
    return 1;
}
}  // namespace

int rqEnqueue(RenderEntry* entry, int layer, u32 size, f32 depth) {
    if (!entry) return 0;
    entry->size = size;
    return enqueueOn(entry, layer, depth);
}

int rqEnqueueLayer0(RenderEntry* entry, f32 depth) {
    if (!entry) return 0;
    // Unlike rqEnqueue, this leaves the entry's size as it was last set.
    return enqueueOn(entry, 0, depth);
}

int rqDefaultLayer() { return 0; }
const DrawLayer& rqLayer(int layer) { return layerOf(layer); }

// ---- draw passes

void rqSortReserve(int layer) {
    DrawLayer& l = layerOf(layer);
    if (l.count != l.sortedCount || !l.sort) {
        l.sortedCount = l.count;
        // The array holds the entries and, behind them, room for the larger half of a merge.
        // Capacity grows in steps of 24 from 26: 20 entries need 31 places and get 50. While the
        // capacity stays the same the array is reused.
        const u32 need = l.count + l.count / 2 + 1;
        u32 cap = 26;
        while (cap < need) cap += 24;
        if (cap != l.capacity || !l.sort) {
            memFree(l.sort);
            l.sort = static_cast<RenderEntry**>(memCalloc(kCurrentHeap, cap, sizeof(RenderEntry*)));
            // If the allocation fails, capacity 0 and a null sort make drawEntries fall back to
            // queue order.
            l.capacity = l.sort ? cap : 0;
        }
    }
    l.scratch = l.sort ? l.sort + l.count : nullptr;
}

// Merge sort over first to last, both included, with the greatest depth in front. On equal depths
// the left entry is taken, so queue order is kept: depths 5, 9, 5, 1 become 9, 5, 5, 1 with the
// earlier 5 first.
void rqSortByDepth(int layer, int first, int last) {
    DrawLayer& l = layerOf(layer);
    if (first >= last || !l.sort) return;
    const int mid = (first + last) / 2;
    rqSortByDepth(layer, first, mid);
    rqSortByDepth(layer, mid + 1, last);
    RenderEntry** a = l.sort;
    RenderEntry** left = l.scratch;
    const int nl = mid - first + 1;
    // Copying the left half is enough: the write position cannot overtake unread entries on the
    // right, and any left over there are already in place. For five entries the left half is
    // three, so 5 + 3 = 8 places are used, just what rqSortReserve asks for.
    std::memcpy(left, a + first, size_t(nl) * sizeof(RenderEntry*));
    int i = 0, j = mid + 1, k = first;
    while (i < nl && j <= last) a[k++] = (left[i]->depth >= a[j]->depth) ? left[i++] : a[j++];
    while (i < nl) a[k++] = left[i++];
}

void rqDrawLayerNow(int layer) {
    // Other layer numbers are ignored here instead of being clamped as in layerOf, so layer 4
    // stays undrawn.
    if (layer >= 0 && layer < kRqLayers - 1) drawEntries(layer, false);
}
// Counts entries still waiting; a layer being drawn already reads 0 unless its callbacks have
// queued more.
int rqLayerCount(int layer) { return int(layerOf(layer).count); }
f32 rqGetHalfWidth() { return gScreen.halfWidthF; }
f32 rqGetHalfHeight() { return gScreen.halfHeightF; }
void rqSetFrameFlags(u32 flags) { gFrameFlags = flags; }

void rqDrawLayer0() { drawLayer(0); }
void rqDrawLayer1() { drawLayer(1); }
void rqDrawLayer2() { drawLayer(2); }
void rqDrawLayer3() { drawLayer(3); }

void gsnApplyDefaults() {
    const GsRegPair* r = gScreen.regs;
    pltClearDepthMask();
    pltGsAlpha(r[GS_ALPHA].lo, r[GS_ALPHA].hi);
    pltGsClamp(r[GS_CLAMP].lo, r[GS_CLAMP].hi);
    pltGsTest(r[GS_TEST].lo, r[GS_TEST].hi);
    pltGsTex1(r[GS_TEX1].lo);
    pltGsZbuf(r[GS_ZBUF].lo, r[GS_ZBUF].hi);
    pltGsScissor(r[GS_SCISSOR].lo, r[GS_SCISSOR].hi);
    pltApplyDepthMask();
    // With culling off, triangles of either winding are drawn; txhWindingTest lets a caller tell
    // them apart itself.
    sceGuDisable(GU_CULL_FACE);
    sceGuTexFunc(0, 1);
}

// ---- transforms

void rqTransformParts(ScreenVertex* out, const s16 (*parts)[3], const f32* origin, const f32* scale,
                      const f32* rotation, int count) {
    if (!parts) { resetDepthRange(); return; }
    transformAll(out, origin, scale, rotation, count, [&](int i, f32* v) {
        // x and y are stored in sixteenths and z in whole units: (40, -8, 3) becomes (2.5, -0.5,
        // 3).
        v[0] = f32(parts[i][0]) / 16.0f;
        v[1] = f32(parts[i][1]) / 16.0f;
        v[2] = f32(parts[i][2]);
    });
}

void rqTranslateParts(ScreenVertex* out, const s16 (*parts)[3], const f32* origin, int count) {
    rqTransformParts(out, parts, origin, nullptr, nullptr, count);
}

void rqTransformVerts(ScreenVertex* out, const f32 (*verts)[4], const f32* origin, const f32* scale,
                      const f32* rotation, int count) {
    if (!verts) { resetDepthRange(); return; }
    transformAll(out, origin, scale, rotation, count, [&](int i, f32* v) {
        // The fourth float of a vertex is not read.
        v[0] = verts[i][0];
        v[1] = verts[i][1];
        v[2] = verts[i][2];
    });
}

void rqTranslateVerts(ScreenVertex* out, const f32 (*verts)[4], const f32* origin, int count) {
    rqTransformVerts(out, verts, origin, nullptr, nullptr, count);
}

void rqTransformUv(f32 (*out)[2], const s16 (*uv)[2], const f32* offset, int count) {
    if (!out || !uv) return;
    const f32 du = offset ? offset[0] : 0.0f, dv = offset ? offset[1] : 0.0f;
    for (int i = 0; i < count; ++i) {
        // 4096 stands for 1.0, so 2048 gives 0.5; the offset is added after the division.
        out[i][0] = f32(uv[i][0]) / 4096.0f + du;
        out[i][1] = f32(uv[i][1]) / 4096.0f + dv;
    }
}

void rqGetDepthRange(f32* out) {
    if (!out) return;
    out[0] = gDepthLo;
    out[1] = gDepthHi;
}

int txhWindingTest(const ScreenVertex* v, int parity) {
    if (!v) return 0;
    // Cross product of the two edges, taken in floats because products of such coordinates can
    // exceed 32 bits. For (0,0), (16,0), (16,16) it is 256, so parity 0 returns 0 and any other
    // parity returns 1. A triangle without area counts for the non-zero parity.
    const f32 cross = (f32(v[1].x) - f32(v[0].x)) * (f32(v[2].y) - f32(v[1].y)) -
                      (f32(v[1].y) - f32(v[0].y)) * (f32(v[2].x) - f32(v[1].x));
    return parity == 0 ? (cross < 0.0f) : (cross >= 0.0f);
}
