/*
 * Does the vector and matrix work behind the effects, with a random sign picker and a colour test.
 * A caller builds one ViewProj with viewProj and can test many points against it through clip and
 * outsideView, while turnTo and tumble build rotations for rotate to apply. These functions store
 * nothing between calls.
 */
#include "stadium/effects/effect_common.h"

#include "gfx3d/view.h"
#include "runtime/settings.h"

#include <cstdlib>

namespace stfx {

bool rateFlag() { return cfgGetRateFlag() == 1; }

ViewProj viewProj() {
    ViewProj r{};
    const f32* v = vwGetViewMatrix()->m;
    const f32* p = vwGetProjectionMatrix()->m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            f32 s = 0;
            for (int k = 0; k < 4; ++k) s += v[i * 4 + k] * p[k * 4 + j];
            r.m[i * 4 + j] = s;
        }
    return r;
}

void clip(const ViewProj& vp, const f32* p, f32* o) {
    for (int j = 0; j < 4; ++j) o[j] = p[0] * vp.m[j] + p[1] * vp.m[4 + j] + p[2] * vp.m[8 + j] + vp.m[12 + j];
}

// The limits use the size of w, so they stay in order when w is negative. A point exactly on a
// limit counts as inside.
int outsideView(const ViewProj& vp, const f32* p) {
    f32 c[4];
    clip(vp, p, c);
    const f32 w = std::fabs(c[3]);
    for (int k = 0; k < 3; ++k)
        if (c[k] > w || c[k] < -w) return 1;
    return 0;
}

Mat4 turnTo(const f32* dir) {
    Vec4 z{0, 0, 1, 0}, d{dir[0], dir[1], dir[2], 0};
    pltVecNormalize(&d, &d);
    Quat q;
    geoQuatFromTo(&q, &z, &d);
    Mat4 m;
    geoQuatToMatrix(&m, &q);
    return m;
}

void rotate(const Mat4& m, const f32* v, f32* o) {
    // The result is gathered apart, so v and o may be the same array.
    f32 r[3];
    for (int j = 0; j < 3; ++j) r[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j];
    o[0] = r[0], o[1] = r[1], o[2] = r[2];
}

Mat4 tumble(f32 ax, f32 ay, f32 az) {
    auto rot = [](int axis, f32 deg) {
        const f32 a = deg * kPi / 180, c = std::cos(a), s = std::sin(a);
        Mat4 m{};
        for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
        // The other two axes in cyclic order: axis 1 gives i = 2 and j = 0, which keeps the sense
        // of turning alike for all three.
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        m.m[i][i] = c, m.m[i][j] = s, m.m[j][i] = -s, m.m[j][j] = c;
        return m;
    };
    Mat4 x = rot(0, ax), y = rot(1, ay), z = rot(2, az), xy, xyz;
    geoMatMul(&xy, &x, &y);
    geoMatMul(&xyz, &xy, &z);
    return xyz;
}

void randomSigns(f32* sx, f32* sz) {
    const int r = rndInt(4);
    *sx = (r & 1) ? -1.0f : 1.0f;
    *sz = (r & 2) ? -1.0f : 1.0f;
}

bool coloursClose(const u8* a, const u8* b) {
    // The sum wraps at 256: differences of 100, 100 and 60 give 4 and count as close.
    u8 sum = 0;
    for (int k = 0; k < 3; ++k) sum = u8(sum + u8(std::abs(int(a[k]) - int(b[k]))));
    return sum < 15;
}

}  // namespace stfx
