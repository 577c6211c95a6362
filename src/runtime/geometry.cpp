/*
 * Computes vectors, row-vector matrices, quaternions, a ray/triangle hit and an integer angle from
 * the arguments and one constant table, with no changing state. The cross, dot and normalise
 * helpers carry the look-at matrix, the from-to quaternion and the ray test; the quaternion
 * product and conjugate carry rotation. Inputs are read into locals or a temporary before the
 * output is written, which is what makes aliasing work. geoQuatRotate and geoQuatToMatrix do not
 * rescale, so they need unit quaternions.
 */
#include "runtime/geometry.h"

#include <cmath>
#include <cstdlib>

// entry i = floor(atan(i / 256) * 4096 / 2pi) * 16
const s16 AtanTable[kAtanTableSize] = {
    0, 32, 80, 112, 160, 192, 240, 272, 320, 352, 400, 432,
    480, 528, 560, 608, 640, 688, 720, 768, 800, 848, 880, 928,
    960, 1008, 1040, 1088, 1136, 1168, 1216, 1248, 1296, 1328, 1376, 1408,
    1456, 1488, 1536, 1568, 1616, 1648, 1696, 1728, 1760, 1808, 1840, 1888,
    1920, 1968, 2000, 2048, 2080, 2128, 2160, 2192, 2240, 2272, 2320, 2352,
    2400, 2432, 2464, 2512, 2544, 2592, 2624, 2656, 2704, 2736, 2784, 2816,
    2848, 2896, 2928, 2960, 3008, 3040, 3072, 3120, 3152, 3184, 3232, 3264,
    3296, 3328, 3376, 3408, 3440, 3488, 3520, 3552, 3584, 3632, 3664, 3696,
    3728, 3776, 3808, 3840, 3872, 3904, 3952, 3984, 4016, 4048, 4080, 4128,
    4160, 4192, 4224, 4256, 4288, 4320, 4368, 4400, 4432, 4464, 4496, 4528,
    4560, 4592, 4624, 4656, 4704, 4736, 4768, 4800, 4832, 4864, 4896, 4928,
    4960, 4992, 5024, 5056, 5088, 5120, 5152, 5184, 5216, 5248, 5280, 5312,
    5344, 5360, 5392, 5424, 5456, 5488, 5520, 5552, 5584, 5616, 5648, 5664,
    5696, 5728, 5760, 5792, 5824, 5840, 5872, 5904, 5936, 5968, 6000, 6016,
    6048, 6080, 6112, 6128, 6160, 6192, 6224, 6240, 6272, 6304, 6336, 6352,
    6384, 6416, 6432, 6464, 6496, 6512, 6544, 6576, 6592, 6624, 6656, 6672,
    6704, 6736, 6752, 6784, 6800, 6832, 6864, 6880, 6912, 6928, 6960, 6992,
    7008, 7040, 7056, 7088, 7104, 7136, 7152, 7184, 7200, 7232, 7248, 7280,
    7296, 7328, 7344, 7376, 7392, 7424, 7440, 7472, 7488, 7520, 7536, 7552,
    7584, 7600, 7632, 7648, 7664, 7696, 7712, 7744, 7760, 7776, 7808, 7824,
    7840, 7872, 7888, 7920, 7936, 7952, 7984, 8000, 8016, 8032, 8064, 8080,
    8096, 8128, 8144, 8160, 8192,
};

namespace {

// Rounding can push a normalised component just past 1; this pulls it back.
f32 clampUnit(f32 v) { return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v); }

f32 quatLength(const Quat& q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

void quatScale(Quat* out, const Quat& q, f32 k) { *out = Quat{q.x * k, q.y * k, q.z * k, q.w * k}; }

}  // namespace

void pltVecSub(Vec4* out, const Vec4* a, const Vec4* b) { *out = Vec4{a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w}; }

void pltVecCross(Vec4* out, const Vec4* a, const Vec4* b) {
    *out = Vec4{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x, 0.0f};
}

// Leaves w out, so lengths taken through it are those of x, y and z alone.
f32 pltVecDot(const Vec4* a, const Vec4* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

void pltVecNormalize(Vec4* out, const Vec4* in) {
    const f32 len = std::sqrt(pltVecDot(in, in));
    // A zero vector comes back as zero instead of dividing by zero, so callers may get a result
    // that is not of unit length.
    if (len == 0.0f) {
        *out = Vec4{0, 0, 0, 0};
        return;
    }
    const f32 r = 1.0f / len;
    *out = Vec4{clampUnit(in->x * r), clampUnit(in->y * r), clampUnit(in->z * r), 0.0f};
}

void pltVecCopy(Vec4* out, const Vec4* in) { *out = *in; }
void pltMatCopy(Mat4* out, const Mat4* in) { *out = *in; }

void pltMatLookAt(Mat4* out, const Vec4* eye, const Vec4* zAxis, const Vec4* up) {
    Vec4 right, z, y;
    pltVecCross(&right, up, zAxis);
    // up need not be perpendicular to zAxis or of unit length, so the cross product is rescaled
    // here. y needs no such step, being the cross product of two perpendicular unit vectors.
    pltVecNormalize(&right, &right);
    pltVecNormalize(&z, zAxis);
    pltVecCross(&y, &z, &right);
    const f32* r = &right.x;
    const f32* yy = &y.x;
    const f32* zz = &z.x;
    Mat4 m{};
    for (int k = 0; k < 3; ++k) {
        // The axes go into columns because vectors multiply from the left: each output component
        // is then a dot product with one axis.
        m.m[k][0] = r[k];
        m.m[k][1] = yy[k];
        m.m[k][2] = zz[k];
        m.m[k][3] = 0.0f;
    }
    // The last row moves the eye to the origin. With eye (0,0,5), zAxis (0,0,1) and up (0,1,0),
    // m[3][2] is -5 and the point (0,0,7) lands at z = 2.
    m.m[3][0] = -pltVecDot(&right, eye);
    m.m[3][1] = -pltVecDot(&y, eye);
    m.m[3][2] = -pltVecDot(&z, eye);
    m.m[3][3] = 1.0f;
    *out = m;
}

void vmthNormalize2(f32* out, const f32* in) {
    const f32 x = in[0], y = in[1];
    const f32 len = std::sqrt(x * x + y * y);
    if (len == 0.0f) {
        out[0] = out[1] = 0.0f;
        return;
    }
    out[0] = x / len;
    out[1] = y / len;
}

void vmthNormalize3(f32* out, const f32* in) {
    const f32 x = in[0], y = in[1], z = in[2];
    const f32 len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0f) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    out[0] = x / len;
    out[1] = y / len;
    out[2] = z / len;
}

f32 vmthSqrt(f32 x) { return std::sqrt(x); }
f32 vmthAtan2(f32 y, f32 x) { return std::atan2(y, x); }

// Looks up the angle within an eighth of a turn from the smaller magnitude over the larger, then
// unfolds it by the signs and by which magnitude is larger. For a = 1, b = 2 the index is 128 and
// the result 4832; for a = 2, b = 1 it is 0x4000 - 4832 = 11552.
u16 vmthAngle(s32 a, s32 b) {
    if (a == 0 && b == 0) return 0;
    // 64-bit magnitudes: |INT_MIN| does not fit in 32 bits.
    s64 ma = std::llabs(s64(a)), mb = std::llabs(s64(b));
    s64 hi = ma > mb ? ma : mb, lo = ma > mb ? mb : ma;
    // Halving both keeps their ratio nearly unchanged and lo * 256 below 2^32. hi stays at least
    // as large as lo, so it cannot reach zero.
    while (lo >= (s64(1) << 24)) {
        lo >>= 1;
        hi >>= 1;
    }
    // lo never exceeds hi, so the index runs from 0 to 256, which is why the table has 257
    // entries.
    const u32 t = u32(AtanTable[(lo * 256) / hi]);
    const bool steep = mb >= ma;  // |b| >= |a|
    u32 r;
    if (a >= 0 && b >= 0) r = steep ? t : 0x4000 - t;
    else if (a >= 0) r = steep ? 0x8000 - t : 0x4000 + t;
    else if (b < 0) r = steep ? 0x8000 + t : 0xc000 - t;
    else r = steep ? 0x10000 - t : 0xc000 + t;
    // The cast wraps a full turn to 0: a = -1, b = 1000 gives t = 0 and r = 0x10000.
    return u16(r);
}

// In a product a * b used with geoQuatRotate, b's rotation acts first and a's second.
void geoQuatMul(Quat* out, const Quat* a, const Quat* b) {
    *out = Quat{a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y, a->w * b->y - a->x * b->z + a->y * b->w + a->z * b->x,
                a->w * b->z + a->x * b->y - a->y * b->x + a->z * b->w, a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z};
}

void geoQuatConjugate(Quat* out, const Quat* q) { *out = Quat{-q->x, -q->y, -q->z, q->w}; }

f32 geoQuatDot(const Quat* a, const Quat* b) { return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w; }

// Forms q * v * conjugate(q). The conjugate equals the inverse only at unit length; otherwise the
// result is scaled by the squared length of q. The w of v passes through unchanged.
void geoQuatRotate(Vec4* out, const Quat* q, const Vec4* v) {
    const f32 w = v->w;
    Quat p{v->x, v->y, v->z, 0.0f}, c, t;
    geoQuatConjugate(&c, q);
    geoQuatMul(&t, q, &p);
    geoQuatMul(&t, &t, &c);
    *out = Vec4{t.x, t.y, t.z, w};
}

// Laid out for row vectors, so v M agrees with geoQuatRotate. A quarter turn about z has z = w =
// 0.7071, which makes row 0 (0,1,0): the x axis goes to y.
void geoQuatToMatrix(Mat4* out, const Quat* q) {
    const f32 x = q->x, y = q->y, z = q->z, w = q->w;
    *out = Mat4{{{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0},
                 {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0},
                 {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0},
                 {0, 0, 0, 1}}};
}

f32 geoQuatFromMatrix(Quat* out, const Mat4* mat) {
    const auto& m = mat->m;
    // For a rotation matrix this sum equals 4w², so its root gives w directly.
    const f32 s1 = m[0][0] + m[1][1] + m[2][2] + 1.0f;
    Quat q{};
    if (s1 > 0.1f) {
        const f32 s = std::sqrt(s1);
        const f32 f = 0.5f / s;
        q.w = s / 2;
        q.x = f * (m[1][2] - m[2][1]);
        q.y = f * (m[2][0] - m[0][2]);
        q.z = f * (m[0][1] - m[1][0]);
        *out = q;
        return q.z;
    }
    // With w near zero, dividing by it would magnify rounding errors, so the largest diagonal
    // entry picks the largest of x, y and z as divisor. A half turn about x, diagonal (1,-1,-1),
    // has s1 = 0, takes i = 0 with s = 2 and yields (1,0,0,0).
    int i = m[0][0] < m[1][1] ? 1 : 0;
    if (m[2][2] > m[i][i]) i = 2;
    f32 s;
    if (i == 0) s = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0f);
    else if (i == 1) s = std::sqrt(m[1][1] - m[2][2] - m[0][0] + 1.0f);
    else s = std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1.0f);
    const f32 f = s != 0.0f ? 0.5f / s : 0.0f;
    if (i == 0) q = Quat{s / 2, f * (m[0][1] + m[1][0]), f * (m[2][0] + m[0][2]), f * (m[1][2] - m[2][1])};
    else if (i == 1) q = Quat{f * (m[0][1] + m[1][0]), s / 2, f * (m[1][2] + m[2][1]), f * (m[2][0] - m[0][2])};
    else q = Quat{f * (m[2][0] + m[0][2]), f * (m[1][2] + m[2][1]), s / 2, f * (m[0][1] - m[1][0])};
    *out = q;
    return q.w;
}

void geoQuatFromAxisAngle(Quat* out, const Vec4* axis, f32 angle) {
    const f32 s = std::sin(angle / 2), c = std::cos(angle / 2);
    Quat q{axis->x * s, axis->y * s, axis->z * s, c};
    const f32 len = quatLength(q);
    // Restores unit length but not the angle, so the axis should be a unit vector: one of length 2
    // would turn a request for 90 degrees into about 127.
    if (len != 0.0f) quatScale(&q, q, 1.0f / len);
    *out = q;
}

// Expects unit vectors, since the dot product is used as the cosine of the angle between them.
void geoQuatFromTo(Quat* out, const Vec4* a, const Vec4* b) {
    const f32 d = pltVecDot(a, b);
    if (d > 0.99999f) {
        *out = Quat{0, 0, 0, 1};
        return;
    }
    Vec4 axis;
    // Opposite vectors have no usable cross product, so any axis perpendicular to a serves for the
    // half turn.
    if (d < -0.99999f) {
        axis = Vec4{0, a->z, -a->y, 0};
        // The first choice vanishes when a lies along x; for a = (1,0,0) this one gives the z
        // axis.
        if (std::sqrt(pltVecDot(&axis, &axis)) < 1e-5f) axis = Vec4{-a->z, 0, a->x, 0};
        pltVecNormalize(&axis, &axis);
        *out = Quat{axis.x, axis.y, axis.z, 0};
        return;
    }
    pltVecCross(&axis, a, b);
    pltVecNormalize(&axis, &axis);
    // Half-angle formulas get sine and cosine from d without trigonometry: d = 0 gives 0.7071 for
    // both, a quarter turn.
    const f32 s = std::sqrt((1 - d) / 2);
    *out = Quat{axis.x * s, axis.y * s, axis.z * s, std::sqrt((1 + d) / 2)};
}

void geoQuatSlerp(Quat* out, const Quat* a, const Quat* b, f32 t) {
    f32 c = geoQuatDot(a, b);
    const bool flip = c < 0;
    // q and -q are the same rotation, so a negative dot product is flipped to take the shorter
    // arc. At t = 1 the result is then -b.
    if (flip) c = -c;
    f32 k0, k1;
    // Near-equal inputs make sin(th) almost zero, so they blend linearly. The test also keeps a
    // cosine rounded above 1 away from acos.
    if (1 - c > 1e-5f) {
        const f32 th = std::acos(c), s = std::sin(th);
        k0 = std::sin((1 - t) * th) / s;
        k1 = std::sin(t * th) / s;
    } else {
        k0 = 1 - t;
        k1 = t;
    }
    if (flip) k1 = -k1;
    *out = Quat{k0 * a->x + k1 * b->x, k0 * a->y + k1 * b->y, k0 * a->z + k1 * b->z, k0 * a->w + k1 * b->w};
}

void geoQuatSlerpB(Quat* out, const Quat* a, const Quat* b, f32 t) { geoQuatSlerp(out, a, b, t); }

// Blends along a straight line and rescales. It needs no trigonometry, but the turning speed is
// not constant over t as it is with geoQuatSlerp.
void geoQuatNlerp(Quat* out, const Quat* a, const Quat* b, f32 t) {
    Quat bb = *b;
    if (geoQuatDot(a, b) < 0) quatScale(&bb, bb, -1.0f);
    Quat q{a->x + (bb.x - a->x) * t, a->y + (bb.y - a->y) * t, a->z + (bb.z - a->z) * t, a->w + (bb.w - a->w) * t};
    const f32 len = quatLength(q);
    if (len != 0.0f) quatScale(&q, q, 1.0f / len);
    *out = q;
}

int geoRayTriangle(const Vec4* origin, const Vec4* dir, const Vec4* a, const Vec4* b, const Vec4* c, f32* outU, f32* outV,
                   f32* outT) {
    Vec4 e1, e2, p, s, q;
    pltVecSub(&e1, b, a);
    pltVecSub(&e2, c, a);
    pltVecCross(&p, dir, &e2);
    const f32 det = pltVecDot(&e1, &p);
    // A determinant near zero means the ray runs parallel to the triangle's plane or the triangle
    // has no area. Taking the magnitude lets both faces be hit.
    if (std::fabs(det) < 1e-5f) return 0;
    const f32 inv = 1.0f / det;
    pltVecSub(&s, origin, a);
    const f32 u = pltVecDot(&s, &p) * inv;
    if (u < 0 || u > 1) return 0;
    pltVecCross(&q, &s, &e1);
    const f32 v = pltVecDot(dir, &q) * inv;
    if (v < 0 || u + v > 1) return 0;
    // The hit point is a + u(b - a) + v(c - a). Earlier misses leave the outputs untouched, but a
    // triangle behind the origin fills them and still returns 0.
    if (outU) *outU = u;
    if (outV) *outV = v;
    // Measured in lengths of dir, so it is a distance only when dir is a unit vector.
    const f32 t = pltVecDot(&e2, &q) * inv;
    if (outT) *outT = t;
    return t >= 0 ? 1 : 0;
}

void geoMatMul(Mat4* out, const Mat4* a, const Mat4* b) {
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            f32 v = 0;
            for (int k = 0; k < 4; ++k) v += a->m[i][k] * b->m[k][j];
            r.m[i][j] = v;
        }
    *out = r;
}

void geoMatRigidInverse(Mat4* out, const Mat4* m) {
    Mat4 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m->m[j][i];
    // From v' = v R + T follows v = v' Rt - T Rt, with Rt the transpose of R, so the transposed
    // part must be filled first. Scale or shear breaks this, because the transpose is then no
    // longer the inverse.
    for (int j = 0; j < 3; ++j) {
        f32 v = 0;
        for (int k = 0; k < 3; ++k) v += m->m[3][k] * r.m[k][j];
        r.m[3][j] = -v;
    }
    r.m[3][3] = 1.0f;
    *out = r;
}
