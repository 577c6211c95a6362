/*
 * Finds how dark the ground is at a point, using a grid of 30 by 30 cells centred on the origin.
 * stsSetShadowMap checks a block, turns its offsets into addresses and fills gMap.
 * stsShadowValueAt then picks the cell, which holds either one flat shade or a list of triangles,
 * and blends the corner shades of the first triangle that contains the point. gMap points into the
 * caller's block, which must stay in place while installed.
 */
#include "stadium/shadow_map.h"

#include "console/log.h"
#include "console/memory.h"
#include "stadium/scene_blocks.h"

#include <cmath>

namespace {

constexpr int kCells = 30;
constexpr f32 kHalf = 30000.0f, kCellSize = 2000.0f;

struct Map {
    const u8* block;
    u32 size;
    const u8* cells;
    const u8* tris;
    const u8* verts;
};
Map gMap{};

bool vertexAt(s32 n, ShadowVertex* out) {
    if (n < 0) return false;
    // The installation checks only where the table starts, so each vertex is checked against the
    // block's end here.
    const u64 off = u64(gMap.verts - gMap.block) + 6ull * u64(n);
    if (off + 6 > gMap.size) return false;
    const u8* p = gMap.block + off;
    *out = {s16(rdU16(p)), s16(rdU16(p + 2)), rdU16(p + 4)};
    return true;
}

// A triangle is three 16-bit vertex indices; one bad index rejects the whole triangle, and the
// caller moves on to the next.
bool triangleAt(s32 n, ShadowVertex v[3]) {
    if (n < 0) return false;
    const u64 off = u64(gMap.tris - gMap.block) + 6ull * u64(n);
    if (off + 6 > gMap.size) return false;
    const u8* p = gMap.block + off;
    for (int k = 0; k < 3; ++k)
        if (!vertexAt(s16(rdU16(p + 2 * k)), &v[k])) return false;
    return true;
}

}  // namespace

// The block must still hold offsets: after one installation these words are addresses, so the same
// bytes cannot be installed again.
void stsSetShadowMap(const SceneBlock& b) {
    gMap = {};
    if (!b.p) return;
    const u32 base = mem::addrOf(b.p);
    if (b.size < 12) {
        logf("scene: shadow map block of %u bytes has no header; no shadows", b.size);
        return;
    }
    const u32 w0 = rdU32(b.p), w1 = rdU32(b.p + 4), w2 = rdU32(b.p + 8);
    if (u64(w0) + 8ull * kCells * kCells > b.size || w1 >= b.size || w2 >= b.size) {
        logf("scene: shadow map tables lie outside the block; no shadows");
        return;
    }
    u8* cells = b.p + w0;
    // All cells are checked before the first write, so a refused block is left unchanged. Cells
    // with a count of 0 or less are not checked because their list is never followed.
    for (int i = 0; i < kCells * kCells; ++i) {
        u8* c = cells + 8 * i;
        const s16 count = s16(rdU16(c));
        const u32 off = rdU32(c + 4);
        if (count > 0 && (off >= b.size || u64(off) + 2ull * u64(count) > b.size)) {
            logf("scene: shadow cell %d lists triangles outside the block; no shadows", i);
            return;
        }
    }
    wrU32(b.p, base + w0);
    for (int i = 0; i < kCells * kCells; ++i) wrU32(cells + 8 * i + 4, base + rdU32(cells + 8 * i + 4));
    wrU32(b.p + 4, base + w1);
    wrU32(b.p + 8, base + w2);
    gMap = {b.p, b.size, cells, b.p + w1, b.p + w2};
}

int stsHasShadowMap() { return gMap.block != nullptr; }

// Tests the sign of the cross product at each edge. A point on an edge counts as inside, and the
// winding matters: (2, 2) is inside (0, 0), (10, 0), (0, 10) but outside the same corners in
// reverse order.
int stsPointInShadowTri(const ShadowVertex& a, const ShadowVertex& b, const ShadowVertex& c, f32 x, f32 z) {
    const ShadowVertex* e[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (auto& edge : e) {
        const f32 xa = edge[0]->x, za = edge[0]->z, xb = edge[1]->x, zb = edge[1]->z;
        if ((xb - xa) * (z - za) < (x - xa) * (zb - za)) return 0;
    }
    return 1;
}

// Follows the ray from A through the point to the line BC, blends B and C where it lands, then
// blends from A by distance. With A (0, 0) and B (10, 0) at shade 0, C (10, 10) at 65535 and the
// point (5, 2.5), the ray lands on (10, 5) with value 0.5; the point is halfway there, so the
// result is 0.25.
f32 stsShadowTriValue(const ShadowVertex& A, const ShadowVertex& B, const ShadowVertex& C, f32 x, f32 z) {
    const f32 s0 = f32(A.shade) / 65535.0f, s1 = f32(B.shade) / 65535.0f, s2 = f32(C.shade) / 65535.0f;
    const f32 dx1 = f32(B.x) - f32(A.x), dz1 = f32(B.z) - f32(A.z);
    const f32 ex = f32(C.x) - f32(B.x), ez = f32(C.z) - f32(B.z);
    const f32 a = x - f32(A.x), b = z - f32(A.z);
    // At A itself, or on a degenerate edge, there is no ray to follow.
    if ((a == 0 && b == 0) || (ex == 0 && ez == 0)) return s0;
    f32 gx, gz;
    if (ez == 0) {
        if (b == 0) return s0;
        gx = (a / b) * dz1;
        gz = dz1;
    } else if (ex == 0) {
        if (a == 0) return s0;
        gx = dx1;
        gz = (b / a) * dx1;
    } else {
        // Relative to A, the line BC is gz = k * gx + c and the ray is gz = s * gx, so they meet
        // at gx = c / (s - k).
        const f32 k = ez / ex, c = dz1 - k * dx1;
        if (a == 0) {
            gx = 0;
            gz = c;
        } else if (b == 0) {
            gx = -(c / k);
            gz = 0;
        } else {
            const f32 s = b / a;
            // Equal slopes mean the ray runs parallel to BC and never meets it.
            if (s == k) return s0;
            gx = c / (s - k);
            gz = s * gx;
        }
    }
    const f32 ix = gx - dx1, iz = gz - dz1;
    const f32 e = s1 + (s2 - s1) * std::sqrt(ix * ix + iz * iz) / std::sqrt(ex * ex + ez * ez);
    const f32 dp = std::sqrt(a * a + b * b), di = std::sqrt(gx * gx + gz * gz);
    // Past BC the edge value is kept instead of being extrapolated.
    if (dp < di) return s0 + (e - s0) * dp / di;
    return e;
}

f32 stsShadowValueAt(f32 x, f32 z) {
    if (x <= -kHalf || x >= kHalf || z <= -kHalf || z >= kHalf) return 0;
    if (!gMap.block) return 0;
    // Rows follow z and columns x: x = 1000, z = -29000 gives row 0, column 15.
    const int row = int((z + kHalf) / kCellSize), col = int((x + kHalf) / kCellSize);
    if (row < 0 || row >= kCells || col < 0 || col >= kCells) return 0;
    const u8* c = gMap.cells + 8 * (row * kCells + col);
    const s16 count = s16(rdU16(c));
    // With no triangles, the cell's second halfword is the shade of the whole cell.
    if (count == 0) return std::fmin(f32(rdU16(c + 2)) / 65535.0f, 1.0f);
    if (count < 0) return 0;
    const u8* list = mem::ptr<const u8>(rdU32(c + 4));
    for (s16 i = 0; i < count; ++i) {
        ShadowVertex v[3];
        if (!triangleAt(s16(rdU16(list + 2 * i)), v)) continue;
        if (stsPointInShadowTri(v[0], v[1], v[2], x, z)) return std::fmin(stsShadowTriValue(v[0], v[1], v[2], x, z), 1.0f);
    }
    return 0;
}

f32 stsLightFactorAt(f32 x, f32 z) { return 1.0f - stsShadowValueAt(x, z); }
