// Morphs and vertex edits: positions in a loaded model block changed in place.
// The engine reads the block where it lies, so the writes go straight into it.
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/model_draw.h"

#include <cstring>

namespace {

// Borrowed from the context's morphPositions, not owned. It is null until mdlApplyMorphs first
// runs, and mdlMorphCopy does nothing until then.
const u8* gMorphed = nullptr;   // packed 3 x s16 per morph vertex

// Cuts toward zero and keeps the low 16 bits, so large values wrap and are not clamped: -1.9 gives
// -1, and 40000 gives -25536.
s16 trunc16(f32 v) { return s16(u16(u32(s32(v)))); }

// The position is the last thing in a vertex, so it is counted back from the vertex's end. With
// stride 20, vertex 2 has its position at 20 * 3 - 6 = 54. The 6 bytes hold for 16-bit positions
// only.
u8* positionOf(const MeshRecord* mesh, u32 vertex) {
    return mdlAt(mesh, mesh->vertices) + mesh->stride * (vertex + 1) - 6;
}

template <typename Fn>
void eachMesh(const ModelData* model, Fn fn) {
    const MeshRecord* r = mdlFirstMesh(model);
    for (u32 i = 0; i < model->meshCount; ++i, r = mdlNextMesh(r)) fn(r);
}

void movePosition(u8* p, const s16* from, const s16* to, int count) {
    s16 v[3];
    std::memcpy(v, p, 6);
    // Each pair is tested against the position as already moved, so pairs chain: with A to B
    // followed by B to C, a vertex at A ends at C.
    for (int j = 0; j < count; ++j)
        if (v[0] == from[3 * j] && v[1] == from[3 * j + 1] && v[2] == from[3 * j + 2]) std::memcpy(v, to + 3 * j, 6);
    std::memcpy(p, v, 6);
}

}  // namespace

void mdlApplyMorphs(const ModelData* model, const ModelWork* work) {
    // While morphs are summed the buffer holds four floats per vertex, so it needs 16 bytes for
    // each, although the packed result takes 6.
    f32* p = mem::ptr<f32>(mdlCurrentContext()->morphPositions);
    if (!p) return;
    gMorphed = reinterpret_cast<const u8*>(p);
    const u32 n = model->morphVertexCount;
    const u8* base = mdlAt(model, model->morphBase);
    for (u32 v = 0; v < n; ++v) {
        for (int a = 0; a < 3; ++a) p[4 * v + a] = f32(s16(rdU16(base + 6 * v + 2 * a)));
        p[4 * v + 3] = 0.0f;
    }
    const u8* targets = mdlAt(model, model->morphTargets);
    const f32* weights = work->morphWeights.get();
    for (u32 t = 0; t < model->morphTargetCount; ++t) {
        const f32 w = weights[t];
        if (w == 0.0f) continue;
        // A target entry is a count and an offset from the model. Its records are 8 bytes: three
        // s16 deltas and the vertex they move. A base of 100 with delta 50 at weight 0.5 gives
        // 125.
        const s32 count = s32(rdU32(targets + 8 * t));
        const u8* d = mdlAt(model, rdU32(targets + 8 * t + 4));
        for (s32 k = 0; k < count; ++k, d += 8) {
            const u16 v = rdU16(d + 6);
            for (int a = 0; a < 3; ++a) p[4 * v + a] += f32(s16(rdU16(d + 2 * a))) * w;
        }
    }
    // Packed in order over the same block: vertex v's floats are read before
    // anything is written past 6 v.
    u8* out = reinterpret_cast<u8*>(p);
    for (u32 v = 0; v < n; ++v) {
        // All three floats are read before the first write, because vertex 0's packed position
        // lies over its own x and y.
        const s16 x = trunc16(p[4 * v]), y = trunc16(p[4 * v + 1]), z = trunc16(p[4 * v + 2]);
        wrU16(out + 6 * v, u16(x));
        wrU16(out + 6 * v + 2, u16(y));
        wrU16(out + 6 * v + 4, u16(z));
    }
}

void mdlMorphCopy(const MeshRecord* mesh) {
    if (!mesh->morphRangeCount || !gMorphed) return;
    const u8* ranges = mdlAt(mesh, mesh->morphRanges);
    for (u32 i = 0; i < mesh->morphRangeCount; ++i) {
        // A range is source vertex, first mesh vertex and count. One morph vertex may feed several
        // mesh vertices through different ranges.
        const u32 m = rdU16(ranges + 6 * i), f = rdU16(ranges + 6 * i + 2), n = rdU16(ranges + 6 * i + 4);
        for (u32 k = 0; k < n; ++k) std::memcpy(positionOf(mesh, f + k), gMorphed + 6 * (m + k), 6);
    }
}

void mdlTransformMeshUvs(const ModelData* model, const u8* pairs, const ScePspFMatrix4* matrices, int count) {
    sceKernelDcacheWritebackAll();
    eachMesh(model, [&](const MeshRecord* r) {
        // Pair i is a part and a slot id and goes with matrix i. The edit is made in place, so a
        // pair listed twice, or a second call, transforms coordinates that were already
        // transformed.
        for (int i = 0; i < count; ++i) {
            if (r->part != pairs[2 * i] || mdlMeshSlotId(model, r) != pairs[2 * i + 1]) continue;
            const u32 type = mdlMeshVertexType(model, r);
            // Texture coordinates follow the 16-bit weights, when the vertices have any.
            const u32 weights = (type >> 9) & 3 ? ((type >> 14) & 7) + 1 : 0;
            // Type 0x8542, for example, has three weights, so the coordinates start 6 bytes into
            // the vertex.
            u8* v = mdlAt(r, r->vertices) + 2 * weights;
            const f32* m = matrices[i].m;
            for (u32 k = 0, n = mdlMeshVertexCount(r); k < n; ++k, v += r->stride) {
                // 32768 is the zero of the stored coordinates, so scaling and rotation turn about
                // it. The translation is in stored units, where 4096 is one width of the texture
                // under the drawing scale of 8.
                const f32 u0 = f32(rdU16(v)) - 32768.0f, v0 = f32(rdU16(v + 2)) - 32768.0f;
                const f32 u1 = u0 * m[0] + v0 * m[4] + m[12], v1 = u0 * m[1] + v0 * m[5] + m[13];
                // Going through s32 makes a result outside 16 bits wrap: 70000 is stored as 4464.
                wrU16(v, u16(s32(32768.0f + u1)));
                wrU16(v + 2, u16(s32(32768.0f + v1)));
            }
        }
    });
}

void mdlMoveVertices(const ModelData* model, const s16* from, const s16* to, int count) {
    // movePosition compares three s16 values, which float positions do not have, so such models
    // are left alone.
    if (from == to || (model->flags & kMdlFloatPositions) || count <= 0) return;
    sceKernelDcacheWritebackAll();
    eachMesh(model, [&](const MeshRecord* r) {
        for (u32 k = 0, n = mdlMeshVertexCount(r); k < n; ++k) movePosition(positionOf(r, k), from, to, count);
    });
    // The morph base has to move too, or the next mdlApplyMorphs and mdlMorphCopy would bring the
    // old positions back.
    u8* base = mdlAt(model, model->morphBase);
    for (u32 v = 0; v < model->morphVertexCount; ++v) movePosition(base + 6 * v, from, to, count);
}
