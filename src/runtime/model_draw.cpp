/*
 * Turns mesh, shape and rectangle records into GU vertices held in display-list memory and issues
 * their draws. Setters edit a held render state that mdrApplyState sends on; the world scale is
 * the exception, read at each mesh or shape draw through scaledView. Draws belong between
 * mdrBeginList and mdrEndList, because sceGuGetMemory takes its space from the open list. A mesh
 * or rectangle draw that runs to its end puts back the wrap mode, texturing, winding and fog it
 * changed, but shade model, colour and model matrix stay as last set. The size functions share
 * their vertex counting with the draws, so the two must change together.
 */
#include "runtime/model_draw.h"

#include "console/gu.h"
#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/display_core.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "runtime/platform.h"
#include "runtime/scene_files.h"

#include <cstring>

namespace {

MdrState gState{};

constexpr int kFlat = 0, kSmooth = 1;
constexpr int kRepeat = 0, kClamp = 1;
constexpr int kLinear = 1, kNearestMipLinear = 6;
constexpr int kModulate = 0, kRgba = 1;
constexpr u32 kMaxParts = 4096;

// Red lands in the low byte, as the GU's 8888 format wants: r 0x11, g 0x22, b 0x33, a 0x44 give
// 0x44332211.
u32 packColour(const u8* c) { return u32(c[3]) << 24 | u32(c[2]) << 16 | u32(c[1]) << 8 | c[0]; }

f32 scaleOf(int axis) {
    static const f32 kScale[3][3] = {{1, 1, 1}, {-20, -20, 20}, {-0.2f, 0.2f, 0.2f}};
    // A selector above 2 falls back to the row of ones, so the table is not indexed past its end.
    return kScale[gState.worldScale <= 2 ? gState.worldScale : 0][axis];
}

// Scale first, then the camera's view: the model matrix already holds the view.
ScePspFMatrix4 scaledView() {
    ScePspFMatrix4 m;
    const f32* v = vwGetViewMatrix()->m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r * 4 + c] = (r < 3 ? scaleOf(r) : 1.0f) * v[r * 4 + c];
    return m;
}

void setModelMatrix() {
    ScePspFMatrix4 m = scaledView();
    sceGuSetMatrix(GU_MODEL, &m);
}

// The size stays 64 bits wide until it is checked, so a large count times a record size cannot
// wrap into a small one that passes. Address 0 counts as absent.
bool readable(u32 addr, u64 size) { return addr && size <= 0xFFFFFFFFu && mem::contains(addr, u32(size)); }

int kindOf(u16 flags) { return flags & 15; }

// Lines may form a strip but not a fan, triangles either, quads neither. Other kinds are refused,
// which makes the vertex count and size 0 and the draw a no-op.
bool accepted(u16 flags) {
    const int k = kindOf(flags);
    if (k == 3) return true;
    if (k == 2) return !(flags & MESH_FAN);
    if (k == 4) return !(flags & (MESH_STRIP | MESH_FAN));
    return false;
}

// Strips and fans share vertices: 5 triangles take 5 + 3 - 1 = 7 as a strip and 15 as a list. An
// empty strip must give 0, not kind - 1.
u32 vertexTotal(const MeshBlock* b) {
    const u32 k = u32(kindOf(b->flags));
    return (b->flags & (MESH_STRIP | MESH_FAN)) ? (b->count ? b->count + k - 1 : 0) : u32(b->count) * k;
}

// Must match the fields mdrDrawMesh writes and the vertex type it passes: 12 bytes of position, 20
// with uv, 24 with uv and colour.
u32 vertexBytes(u16 flags) { return 12 + ((flags & MESH_UV) ? 8 : 0) + ((flags & MESH_COLOURS) ? 4 : 0); }

// The largest of exactly n indices, + 1: the draw and the size agree, and no
// index past the block is read.
u32 indexedVertices(const u16* idx, u32 n) {
    u32 top = 0;
    for (u32 i = 0; i < n; ++i) top = idx[i] > top ? idx[i] : top;
    return n ? top + 1 : 0;
}

// A plain cast would wrap 40000 to -25536 and throw the corner across the screen; here it becomes
// 32767.
s16 clampS16(s32 v) { return s16(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

}  // namespace

const MdrState& mdrState() { return gState; }

// Culling, world scale and both high words return to 0 too, so a caller that needs a scale must
// select it again afterwards.
void mdrResetState() {
    gState = MdrState{};
    gState.test[0] = 0x50003;
    gState.alpha[0] = 0x44;
}

void mdrApplyState() {
    // Keep this order: test and blend are sent between clearing the depth mask and applying it
    // again.
    pltClearDepthMask();
    pltGsTest(gState.test[0], gState.test[1]);
    pltGsAlpha(gState.alpha[0], gState.alpha[1]);
    pltApplyDepthMask();
    if (gState.cull == 1) sceGuEnable(GU_CULL_FACE);
    else sceGuDisable(GU_CULL_FACE);
    // Counter-clockwise is the resting winding, which mdrDrawMesh returns to after a reversed
    // block.
    sceGuFrontFace(1);
}

// The low byte is kept and compared with 1 later, so 2 or 256 leave culling off.
void mdrSetCull(int on) { gState.cull = u8(on); }
void mdrSetWorldScale(int selector) { gState.worldScale = u8(selector); }
void mdrSetBlend(u32 low, u32 high) {
    gState.alpha[0] = low;
    gState.alpha[1] = high;
}
// Replaces bits 16 to 18 and leaves the alpha test in the low bits alone: 0x50003 with bits
// 0x30000 becomes 0x30003.
void mdrSetDepthTest(u32 bits) {
    gState.test[0] = (gState.test[0] & ~0x70000u) | (bits & 0x70000u);
    gState.test[1] = 0;
}
// The counterpart for bits 0 to 13, with the depth bits kept: 0x50003 with bits 0x1001 becomes
// 0x51001.
void mdrSetAlphaTest(u32 bits) {
    gState.test[0] = (gState.test[0] & ~0x3FFFu) | (bits & 0x3FFFu);
    gState.test[1] = 0;
}
void mdrNoAlphaTest() {
    gState.test[0] = (gState.test[0] & ~0x3FFFu) | 0x1001u;
    gState.test[1] = 0;
}
void mdrNoTests() {
    gState.test[0] = (gState.test[0] & ~(0x3FFFu | 0x70000u)) | 0x31001u;
    gState.test[1] = 0;
}

void mdrBindTexMip(int, u32 texture, u32 palette) {
    sceGuTexFilter(kNearestMipLinear, kLinear);
    gfxBindTexture(texture, palette);
}
void mdrBindTexLinear(u32 texture, u32 palette) {
    sceGuTexFilter(kLinear, kLinear);
    gfxBindTexture(texture, palette);
}
void mdrBindTex(u32 texture) { mdrBindTexLinear(texture, texture); }

void mdrBeginList(int layer) {
    // List numbers are offset by 80, so layer 3 opens list 83.
    gfxListBegin(layer + 80);
    if (vwGetFogLevel()) {
        u8 r, g, b;
        fogGetColor(&r, &g, &b);
        // The GU takes the fog colour with red lowest: r 1, g 2, b 3 becomes 0x030201.
        sceGuFog(-vwGetFogNear(), -vwGetFogFar(), u32(b) << 16 | u32(g) << 8 | r);
        sceGuEnable(GU_FOG);
    }
    sceGuTexFunc(kModulate, kRgba);
    sceGuTexWrap(kClamp, kClamp);
    sceGuTexMapMode(0, 0, 0);
    sceGuTexOffset(0.0f, 0.0f);
    sceGuTexScale(1.0f, 1.0f);
}

void mdrEndList() {
    // The fog level is read again here and in mdrDrawRect, so it should not change between zero
    // and non-zero while a list is open, or enable and disable no longer pair up.
    if (vwGetFogLevel()) sceGuDisable(GU_FOG);
    gfxListEnd();
}

// The arrays describe four corners, but a sprite needs just a diagonal, so corners 0 and 3 are
// used. For the full screen these are (0, 0) and (480, 272).
void mdrDrawRect(const s32* x, const s32* y, const u8* colour, f32 depth) {
    if (!x || !y || !colour) return;
    struct V16 {
        s16 x, y;
        u16 z;
    };
    // The hardware reads the vertices after this function has returned, so they must live in list
    // memory and not on the stack.
    auto* v = static_cast<V16*>(sceGuGetMemory(int(2 * sizeof(V16))));
    if (!v) return;
    // Through-mode depth is 16 bits: a negative depth is 0, a larger one the top.
    const u16 z = depth < 0.0f || depth != depth ? 0 : (depth >= 65535.0f ? 65535 : u16(depth));
    v[0] = V16{clampS16(x[0]), clampS16(y[0]), z};
    v[1] = V16{clampS16(x[3]), clampS16(y[3]), z};
    sceGuDisable(GU_FOG);
    sceGuColor(packColour(colour));
    sceGuDisable(GU_TEXTURE_2D);
    sceGuShadeModel(kFlat);
    sceGuDrawArray(GU_SPRITES, GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, v);
    if (vwGetFogLevel()) sceGuEnable(GU_FOG);
    sceGuEnable(GU_TEXTURE_2D);
}

void mdrFillScreen(const u8* colour, f32 depth) {
    static const s32 kX[4] = {0, 0, 480, 480}, kY[4] = {0, 272, 0, 272};
    mdrDrawRect(kX, kY, colour, depth);
}

u32 mdrMeshSetSize(const MeshSet* set) {
    if (!set || !readable(set->parts, sizeof(MeshPart))) return 0;
    // A fixed 80 bytes, then 24 per part and 20 per corner (u, v, x, y, z as floats). Parts of 4
    // and 6 corners give 80 + 104 + 144 = 328.
    u32 size = 80;
    const MeshPart* p = mem::ptr<MeshPart>(set->parts);
    // The walk ends at the -1 entry, at the first part outside memory or after 4096 parts, so a
    // list without its end mark cannot run on.
    for (u32 i = 0; i < kMaxParts && readable(set->parts + i * 4, 4) && p[i].first != -1; ++i)
        if (p[i].count > 0) size += 20 * u32(p[i].count) + 24;
    return size;
}

void mdrDrawMeshSet(const MeshSet* set) {
    if (!set || !readable(set->parts, sizeof(MeshPart)) || !set->corners || !set->positions) return;
    setModelMatrix();
    // Corner uvs are whole numbers taken over unscaled, so a u of 3 means three repeats and needs
    // the repeating wrap.
    sceGuTexWrap(kRepeat, kRepeat);
    sceGuColor(packColour(set->colour));
    sceGuShadeModel(kFlat);
    const MeshPart* parts = mem::ptr<MeshPart>(set->parts);
    for (u32 i = 0; i < kMaxParts && readable(set->parts + i * 4, 4) && parts[i].first != -1; ++i) {
        const MeshPart part = parts[i];
        if (part.first < 0 || part.count <= 0) continue;
        const u32 cornerAddr = set->corners + u32(part.first) * sizeof(MeshCorner);
        // A part whose corners lie outside memory is skipped and the later parts are still drawn.
        if (!readable(cornerAddr, u64(part.count) * sizeof(MeshCorner))) continue;
        const MeshCorner* c = mem::ptr<MeshCorner>(cornerAddr);
        auto* v = static_cast<f32*>(sceGuGetMemory(part.count * 20));
        if (!v) return;
        for (int k = 0; k < part.count; ++k) {
            // Records are 48 bytes apart, so position 2 starts 96 bytes in. An unreadable one
            // becomes the origin, which keeps the strip's vertex count intact.
            const u32 posAddr = set->positions + u32(c[k].position) * kMeshPositionSize;
            const f32* pos = readable(posAddr, 12) ? mem::ptr<f32>(posAddr) : nullptr;
            f32* o = v + 5 * k;
            o[0] = f32(c[k].u);
            o[1] = f32(c[k].v);
            o[2] = pos ? pos[0] : 0.0f;
            o[3] = pos ? pos[1] : 0.0f;
            o[4] = pos ? pos[2] : 0.0f;
        }
        sceGuDrawArray(GU_TRIANGLE_STRIP, GU_TEXTURE_32BITF | GU_VERTEX_32BITF, part.count, nullptr, v);
    }
    sceGuTexWrap(kClamp, kClamp);
}

u32 mdrMeshVertexCount(const MeshBlock* b) {
    if (!b || !accepted(b->flags)) return 0;
    const u32 n = vertexTotal(b);
    if (!b->indices) return n;
    if (!readable(b->indices, u64(n) * 2)) return 0;
    // Vertices are converted from 0 up to the largest index, so indices 0, 5, 2 need 6 vertices
    // although three are used.
    return indexedVertices(mem::ptr<u16>(b->indices), n);
}

u32 mdrMeshSize(const MeshBlock* b) {
    if (!b || !accepted(b->flags)) return 0;
    const u32 n = vertexTotal(b);
    // Worked through for two unindexed triangles with uv and one colour: 52, plus 6 * 20 + 8 for
    // vertices, 20 for the single colour's state and 16 for the draw, 216 in all.
    u32 size = 52;
    if (b->indices) size += ((2 * n + 3) & ~3u) + 8;
    const u32 v = mdrMeshVertexCount(b);
    size += vertexBytes(b->flags) * v + 8;
    if (b->flags & MESH_REVERSED) size += 8;
    if (!(b->flags & MESH_UV)) size += 8;
    size += (b->flags & MESH_COLOURS) ? 4 : 20;
    // Each quad is counted as a draw of its own, while other kinds take one draw per block; an
    // indexed draw costs 8 bytes more.
    size += (b->indices ? 24 : 16) * (kindOf(b->flags) == 4 ? b->count : 1u);
    return size;
}

namespace {

// A quad's strip of four is the triangles (0, 1, 2) and (2, 1, 3), in that order and winding: the quads as one
// indexed triangle list give the same triangles the same way.
void drawQuadList(const MeshBlock* b, int vtype, const void* vertices) {
    // The caller sends 6 to 10922 quads here. At the top that makes 65532 indices, and a highest
    // unindexed vertex number of 43687, both of which fit 16 bits.
    const u32 quads = b->count;
    auto* tri = static_cast<u16*>(sceGuGetMemory(int((12 * quads + 3) & ~3u)));
    if (!tri) return;
    const u16* src = b->indices ? mem::ptr<u16>(b->indices) : nullptr;
    for (u32 q = 0; q < quads; ++q) {
        u16 c[4];
        for (u32 k = 0; k < 4; ++k) c[k] = src ? src[4 * q + k] : u16(4 * q + k);
        // Unindexed quad 2 owns vertices 8 to 11 and becomes (8, 9, 10) and (10, 9, 11).
        const u16 t[6] = {c[0], c[1], c[2], c[2], c[1], c[3]};
        std::memcpy(tri + 6 * q, t, sizeof t);
    }
    sceGuDrawArray(GU_TRIANGLES, vtype | GU_INDEX_16BIT, int(6 * quads), tri, vertices);
}

}  // namespace

void mdrDrawMesh(const MeshBlock* b) {
    if (!b || !accepted(b->flags)) return;
    const u16 flags = b->flags;
    const u32 n = vertexTotal(b);
    // This and the range checks below come before any GU call, so a refused block leaves the
    // list's state untouched.
    if (n == 0) return;
    if (b->indices && !readable(b->indices, u64(n) * 2)) return;
    const u32 v = mdrMeshVertexCount(b);
    if (!readable(b->vertices, u64(v) * sizeof(MeshVertex))) {
        logf("mdr: mesh block vertices at 0x%x (%u) outside memory; not drawn", b->vertices, v);
        return;
    }
    setModelMatrix();
    int vtype = GU_VERTEX_32BITF;
    const u16* idx = nullptr;
    const int kind = kindOf(flags);
    // Quads go as one list of the strips' own triangles where that takes no more of the list than a draw a quad.
    const bool quadList = kind == 4 && b->count >= 6 && b->count <= 0xFFFF / 6;
    // drawQuadList builds its own indices from the block's, so a copy would be wasted there.
    if (b->indices && !quadList) {
        auto* copy = static_cast<u16*>(sceGuGetMemory(int((2 * n + 3) & ~3u)));
        if (!copy) return;
        std::memcpy(copy, mem::ptr<u16>(b->indices), 2 * n);
        idx = copy;
        vtype |= GU_INDEX_16BIT;
    }
    const u32 s = vertexBytes(flags);
    // The block stores position, colour, uv, but the GU reads uv, colour, position, so each vertex
    // is rewritten without its unused fields.
    auto* out = static_cast<u8*>(sceGuGetMemory(int(s * v)));
    if (!out) return;
    const MeshVertex* src = mem::ptr<MeshVertex>(b->vertices);
    for (u32 i = 0; i < v; ++i) {
        f32* o = reinterpret_cast<f32*>(out + i * s);
        if (flags & MESH_UV) {
            *o++ = src[i].u;
            *o++ = src[i].v;
        }
        if (flags & MESH_COLOURS) {
            const u8 c[4] = {src[i].r, src[i].g, src[i].b, src[i].a};
            const u32 packed = packColour(c);
            // The colour's bits are copied into a float slot; an assignment would convert the
            // number instead.
            std::memcpy(o++, &packed, 4);
        }
        *o++ = src[i].x;
        *o++ = src[i].y;
        *o = src[i].z;
    }
    if (flags & MESH_UV) vtype |= GU_TEXTURE_32BITF;
    if (flags & MESH_COLOURS) vtype |= GU_COLOR_8888;

    if (flags & MESH_REVERSED) sceGuFrontFace(0);
    if (!(flags & MESH_UV)) sceGuDisable(GU_TEXTURE_2D);
    if (flags & MESH_COLOURS) {
        sceGuShadeModel(kSmooth);
    } else {
        sceGuColor(packColour(b->colour));
        sceGuShadeModel(kFlat);
    }
    if (quadList) {
        drawQuadList(b, vtype, out);
    } else if (kind == 4) {
        for (u32 q = 0; q < b->count; ++q) {
            // Indexed quads share one vertex base and advance the indices; the others advance the
            // vertices, so with 20-byte vertices quad 3 starts at byte 240.
            if (idx) sceGuDrawArray(GU_TRIANGLE_STRIP, vtype, 4, idx + 4 * q, out);
            else sceGuDrawArray(GU_TRIANGLE_STRIP, vtype, 4, nullptr, out + 4 * q * s);
        }
    } else {
        int prim = GU_TRIANGLES;
        // Line fans were refused by accepted, so lines need only the strip test. For triangles the
        // strip bit wins over the fan bit.
        if (kind == 2) prim = (flags & MESH_STRIP) ? GU_LINE_STRIP : GU_LINES;
        else if (flags & MESH_STRIP) prim = GU_TRIANGLE_STRIP;
        else if (flags & MESH_FAN) prim = GU_TRIANGLE_FAN;
        sceGuDrawArray(prim, vtype, int(n), idx, out);
    }
    if (!(flags & MESH_UV)) sceGuEnable(GU_TEXTURE_2D);
    if (flags & MESH_REVERSED) sceGuFrontFace(1);
}

void mdrDrawShape(const ShapeRecord* r) {
    if (!r) return;
    // Four colours, two or one are read, and bit 1 wins over bit 2 here just as in the choice of
    // colourOf below.
    const u32 colourBytes = (r->flags & 2) ? 16 : ((r->flags & 4) ? 8 : 4);
    if (!readable(r->uv, 32) || !readable(r->colours, colourBytes)) return;
    // The position into view space; the quad is then laid out there, facing the camera.
    const ScePspFMatrix4 sv = scaledView();
    f32 p[3];
    for (int c = 0; c < 3; ++c)
        p[c] = r->position[0] * sv.m[c] + r->position[1] * sv.m[4 + c] + r->position[2] * sv.m[8 + c] + sv.m[12 + c];
    f32 hw = r->width / 2, hh = r->height / 2;
    // The half extents take only the scale's magnitude. Its negative axes move the position but
    // must not mirror the quad.
    if (gState.worldScale == 1) {
        hw *= 20;
        hh *= 20;
    } else if (gState.worldScale == 2) {
        hw *= 0.2f;
        hh *= 0.2f;
    }
    // The corners are a square from -1 to 1; the diagonal stretches it and the last row moves it
    // to the view-space position. A width of 4 at scale 0 spans p[0] - 2 to p[0] + 2, with no
    // rotation, so it faces the camera.
    ScePspFMatrix4 m{};
    m.m[0] = hw;
    m.m[5] = hh;
    m.m[10] = 1;
    m.m[12] = p[0];
    m.m[13] = p[1];
    m.m[14] = p[2];
    m.m[15] = 1;
    sceGuSetMatrix(GU_MODEL, &m);

    const u8* col = mem::ptr<u8>(r->colours);
    const f32* uv = mem::ptr<f32>(r->uv);
    int colourOf[4] = {0, 0, 0, 0};
    if (r->flags & 2) colourOf[1] = 1, colourOf[2] = 2, colourOf[3] = 3;
    else if (r->flags & 4) colourOf[1] = colourOf[2] = colourOf[3] = 1;
    static const f32 kCorner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    struct V {
        f32 u, v;
        u32 colour;
        f32 x, y, z;
    };
    auto* v = static_cast<V*>(sceGuGetMemory(int(4 * sizeof(V))));
    if (!v) return;
    for (int i = 0; i < 4; ++i)
        v[i] = V{uv[2 * i], uv[2 * i + 1], packColour(col + 4 * colourOf[i]), kCorner[i][0], kCorner[i][1], 0.0f};
    sceGuShadeModel((r->flags & 6) ? kSmooth : kFlat);
    sceGuDrawArray(GU_TRIANGLE_FAN, GU_TEXTURE_32BITF | GU_COLOR_8888 | GU_VERTEX_32BITF, 4, nullptr, v);
}
