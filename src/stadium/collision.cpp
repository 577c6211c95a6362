#include "stadium/collision.h"

#include "console/log.h"
#include "console/memory.h"
#include "runtime/geometry.h"
#include "stadium/scene_blocks.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kBallRadius = 28.0f;
constexpr f32 kPitchX = 14586.0f, kPitchZ = 9400.0f;

// A set: its four quad lists (by the signs of x and z) and its marker record.
struct QuadList {
    u8* quads;
    int count;
};
struct CollisionSet {
    bool present;
    QuadList lists[4];   // x < 0, z >= 0, z < 0, x >= 0
    const u8* marker;    // 18 bytes, or null
};
CollisionSet gSets[3]{};

s16 toS16(f32 v) { return s16(std::clamp(std::trunc(v), -32768.0f, 32767.0f)); }

Vec4 corner(const u8* q, int k) {
    return {f32(s16(rdU16(q + 6 * k))), f32(s16(rdU16(q + 6 * k + 2))), f32(s16(rdU16(q + 6 * k + 4))), 1};
}
void putCorner(u8* q, int k, const Vec4& v) {
    wrU16(q + 6 * k, u16(toS16(v.x)));
    wrU16(q + 6 * k + 2, u16(toS16(v.y)));
    wrU16(q + 6 * k + 4, u16(toS16(v.z)));
}
Vec4 normalOf(const u8* q) {
    return {f32(s16(rdU16(q + 24))) / 4096.0f, f32(s16(rdU16(q + 26))) / 4096.0f, f32(s16(rdU16(q + 28))) / 4096.0f, 0};
}

// The unit vector from a to b; false for an edge of no length.
bool unit(Vec4* out, const Vec4& a, const Vec4& b) {
    Vec4 d{b.x - a.x, b.y - a.y, b.z - a.z, 0};
    const f32 len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(len > 0)) return false;
    *out = {d.x / len, d.y / len, d.z / len, 0};
    return true;
}

// Moves corner `to` by +28 u and `from` by -28 u, both stored back at once.
void stretch(u8* q, int from, int to, bool ok, const Vec4& u) {
    if (!ok) return;
    Vec4 a = corner(q, from), b = corner(q, to);
    b = {b.x + kBallRadius * u.x, b.y + kBallRadius * u.y, b.z + kBallRadius * u.z, 1};
    a = {a.x - kBallRadius * u.x, a.y - kBallRadius * u.y, a.z - kBallRadius * u.z, 1};
    putCorner(q, to, b);
    putCorner(q, from, a);
}

// A quad list at `off` from the block start: the count must fit, and so must the quads.
bool listAt(const SceneBlock& b, u32 off, QuadList* out) {
    if (off >= b.size || u64(off) + 2 > b.size) return false;
    const s16 count = s16(rdU16(b.p + off));
    if (count < 0 || u64(off) + 2 + u64(count) * kCollisionQuadBytes > b.size) return false;
    *out = {b.p + off + 2, count};
    return true;
}

int hitIn(const QuadList& l, const Vec4& pos, const Vec4& move, const Vec4& dir, f32* outHit, f32* outReflect) {
    for (int i = 0; i < l.count; ++i) {
        const u8* q = l.quads + i * kCollisionQuadBytes;
        const Vec4 n = normalOf(q);
        if (pltVecDot(&n, &move) > 0) continue;
        const Vec4 A = corner(q, 0), B = corner(q, 1), C = corner(q, 2), D = corner(q, 3);
        const Vec4* firsts[2] = {&A, &D};
        for (const Vec4* f : firsts) {
            f32 u, v, t;
            if (!geoRayTriangle(&pos, &move, f, &B, &C, &u, &v, &t) || t > 1) continue;
            for (int k = 0; k < 3; ++k) {
                const f32 fk = (&f->x)[k];
                outHit[k] = fk + u * ((&B.x)[k] - fk) + v * ((&C.x)[k] - fk);
            }
            const f32 dn = pltVecDot(&dir, &n);
            outReflect[0] = dir.x - 2 * dn * n.x;
            outReflect[1] = dir.y - 2 * dn * n.y;
            outReflect[2] = dir.z - 2 * dn * n.z;
            return 1;
        }
    }
    return 0;
}

}  // namespace

void stsInflateQuads(u8* quads, int count) {
    for (int i = 0; i < count; ++i) {
        u8* q = quads + i * kCollisionQuadBytes;
        const Vec4 A = corner(q, 0), B = corner(q, 1), C = corner(q, 2), D = corner(q, 3);
        Vec4 u1, u2, u3, u4;
        const bool k1 = unit(&u1, A, B), k2 = unit(&u2, C, D), k3 = unit(&u3, A, C), k4 = unit(&u4, B, D);
        stretch(q, 0, 1, k1, u1);
        stretch(q, 2, 3, k2, u2);
        stretch(q, 0, 2, k3, u3);
        stretch(q, 1, 3, k4, u4);
        const Vec4 n = normalOf(q);
        for (int k = 0; k < 4; ++k) {
            const Vec4 c = corner(q, k);
            putCorner(q, k, {c.x + kBallRadius * n.x, c.y + kBallRadius * n.y, c.z + kBallRadius * n.z, 1});
        }
    }
}

void stsSetCollisionSet(int type, const SceneBlock& b) {
    CollisionSet fresh{};
    if (b.p) {
        if (b.size < 20) return;
        // Every offset is read before any is relocated: a holder may sit on a
        // header word or on another holder, and a relocated word read again
        // as an offset would point outside the block.
        u32 words[5], holders[4], lists[4];
        for (int w = 0; w < 5; ++w) words[w] = rdU32(b.p + 4 * w);
        QuadList quads[4];
        for (int h = 0; h < 4; ++h) {
            holders[h] = words[h];
            if (u64(holders[h]) + 4 > b.size || !listAt(b, lists[h] = rdU32(b.p + holders[h]), &quads[h])) {
                logf("scene: collision set %d has a list outside its block; left out", type);
                return;
            }
        }
        const u32 base = mem::addrOf(b.p);
        fresh.present = true;
        fresh.marker = words[4] && u64(words[4]) + 18 <= b.size ? b.p + words[4] : nullptr;
        // Words 0-4 and the holders become addresses, as the block is used in place.
        for (int h = 0; h < 4; ++h) wrU32(b.p + holders[h], base + lists[h]);
        for (int w = 0; w < 5; ++w)
            if (words[w]) wrU32(b.p + 4 * w, base + words[w]);
        for (int h = 0; h < 4; ++h) {
            fresh.lists[h] = quads[h];
            bool seen = false;   // two holders may share one list: inflate it once
            for (int k = 0; k < h; ++k) seen |= quads[k].quads == quads[h].quads;
            if (!seen) stsInflateQuads(quads[h].quads, quads[h].count);
        }
    }
    if (type >= 0 && type < 3) gSets[type] = fresh;
}

int stsHasCollisionSet(int type) { return type >= 0 && type < 3 && gSets[type].present ? 1 : 0; }

int stsCollideStands(f32* outHit, f32* outReflect, const f32* p, const f32* m) {
    if (!gSets[0].present || !gSets[1].present) return 0;
    const Vec4 pos{p[0], p[1], p[2], 1}, move{m[0], m[1], m[2], 1};
    Vec4 dir;
    pltVecNormalize(&dir, &move);
    const int hx = pos.x < 0 ? 0 : 3, hz = pos.z < 0 ? 2 : 1;
    const QuadList* lists[4] = {&gSets[1].lists[hx], &gSets[1].lists[hz], &gSets[0].lists[hx], &gSets[0].lists[hz]};
    for (int i = 0; i < 4; ++i)
        if (hitIn(*lists[i], pos, move, dir, outHit, outReflect)) return i < 2 ? 1 : 2;
    return 0;
}

int stsIsOffPitchArea(const f32* pos) {
    const CollisionSet& s = gSets[0];
    if (!s.present || !s.marker || rdU16(s.marker) == 0) return 0;
    return pos[0] < -kPitchX || pos[0] > kPitchX || pos[2] < -kPitchZ || pos[2] > kPitchZ ? 1 : 0;
}

int stsGetCollisionMarker(f32* outX, f32* outZ) {
    if (outX) *outX = 0;
    if (outZ) *outZ = 0;
    const CollisionSet& s = gSets[0];
    if (!s.present || !s.marker || rdU16(s.marker + 10) == 0) return 0;
    if (outX) *outX = f32(s16(rdU16(s.marker + 12)));
    if (outZ) *outZ = f32(s16(rdU16(s.marker + 16)));
    return 1;
}
