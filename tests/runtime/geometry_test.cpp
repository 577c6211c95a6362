/*
 * Checks angles, vectors, matrices, quaternions and a ray-triangle test against values worked out
 * by hand. Results come back through output pointers, so a case fills its inputs, calls one
 * function and compares the output within a small tolerance. Where two routes lead to the same
 * answer, as with a quaternion and its matrix, the tests run both and compare them. The cases
 * share no state and can run in any order.
 */
#include "runtime/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr f32 kEps = 1e-5f;

// Compares signs too: q and -q are the same rotation but do not match here, so a caller that may
// get either must align the sign first.
void expectQuat(const Quat& q, f32 x, f32 y, f32 z, f32 w, f32 eps = kEps) {
    EXPECT_NEAR(q.x, x, eps);
    EXPECT_NEAR(q.y, y, eps);
    EXPECT_NEAR(q.z, z, eps);
    EXPECT_NEAR(q.w, w, eps);
}

TEST(Geometry, AtanTableAndAngleInEveryOctant) {
    EXPECT_EQ(AtanTable[0], 0);
    EXPECT_EQ(AtanTable[1], 32);
    EXPECT_EQ(AtanTable[128], 4832);
    EXPECT_EQ(AtanTable[256], 0x2000);
    // A full turn is 0x10000, and b is the axis of angle 0. The smaller size over the larger,
    // times 256, picks the table entry: 100/1000 gives 25.6, cut to 25. The other octants mirror
    // that entry about a multiple of 0x4000. {-1, 1000} picks entry 0 and must give 0, not
    // 0x10000.
    struct { s32 a, b; u32 want; } cases[] = {
        {0, 0, 0},          {0, 5, 0},         {5, 0, 0x4000},        {0, -5, 0x8000},      {-5, 0, 0xc000},
        {-100, 1000, 0xfc10}, {-1, 1000, 0},   {5, 5, 0x2000},
        // one case per octant: index 25 gives t = 0x3f0
        {100, 1000, 0x3f0}, {1000, 100, 0x4000 - 0x3f0}, {1000, -100, 0x4000 + 0x3f0}, {100, -1000, 0x8000 - 0x3f0},
        {-100, -1000, 0x8000 + 0x3f0}, {-1000, -100, 0xc000 - 0x3f0}, {-1000, 100, 0xc000 + 0x3f0},
        // large and extreme values: halved below 2^24, no overflow
        {INT32_MIN, INT32_MIN, 0x8000 + 0x2000}, {0x7fffffff, 0, 0x4000}, {INT32_MIN, 0, 0xc000},
    };
    for (auto c : cases) EXPECT_EQ(vmthAngle(c.a, c.b), c.want) << c.a << "," << c.b;
}

TEST(Geometry, VectorsAndLookAt) {
    // Only x, y and z count towards the length, so w = 7 still leaves a zero vector, which must
    // come out as zeros instead of a division by zero.
    Vec4 z{}, a{0, 0, 0, 7};
    pltVecNormalize(&z, &a);
    EXPECT_EQ(z.x, 0);
    EXPECT_EQ(z.w, 0);
    Vec4 v{3, 4, 0, 9}, n;
    pltVecNormalize(&n, &v);
    EXPECT_NEAR(n.x, 0.6f, kEps);
    EXPECT_NEAR(n.y, 0.8f, kEps);
    EXPECT_EQ(n.w, 0);
    f32 in2[2] = {0, 0}, out2[2] = {1, 1};
    vmthNormalize2(out2, in2);
    EXPECT_EQ(out2[0], 0);
    f32 in3[3] = {0, 0, 2}, out3[3];
    vmthNormalize3(out3, in3);
    EXPECT_EQ(out3[2], 1);

    // Eye at (0, 0, 10) looking along -z with y up.
    Vec4 eye{0, 0, 10, 1}, zAxis{0, 0, -1, 0}, up{0, 1, 0, 0};
    Mat4 m;
    // The rows are right, y, z and the eye itself, so the matrix places the camera in the world; a
    // view matrix would hold the inverse.
    pltMatLookAt(&m, &eye, &zAxis, &up);
    // right = up x z = (-1, 0, 0); y = z x right = (0, 1, 0)
    const f32 want[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 10, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], want[r][c], kEps) << r << c;
}

TEST(Geometry, QuaternionRoundTripsAndRotation) {
    const Vec4 axes[] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.6f, 0, 0.8f, 0}};
    const f32 angles[] = {0.3f, 1.5f, 3.0f, 3.14159265f, -2.0f};
    for (const Vec4& ax : axes)
        for (f32 ang : angles) {
            Quat q, r;
            geoQuatFromAxisAngle(&q, &ax, ang);
            Mat4 m;
            geoQuatToMatrix(&m, &q);
            geoQuatFromMatrix(&r, &m);
            // The matrix cannot tell q from -q, so the result is brought to the side of q before
            // comparing.
            if (geoQuatDot(&q, &r) < 0) r = Quat{-r.x, -r.y, -r.z, -r.w};
            expectQuat(r, q.x, q.y, q.z, q.w, 2e-4f);
            // The matrix and the quaternion turn a vector alike (row vectors).
            Vec4 v{1, 2, 3, 5}, byQ;
            geoQuatRotate(&byQ, &q, &v);
            EXPECT_EQ(byQ.w, 5);
            for (int c = 0; c < 3; ++c) {
                f32 byM = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c];
                EXPECT_NEAR((&byQ.x)[c], byM, 1e-4f);
            }
        }
    // A quarter turn about z takes x to y.
    Vec4 zAx{0, 0, 1, 0}, x{1, 0, 0, 0}, out;
    Quat q;
    geoQuatFromAxisAngle(&q, &zAx, 1.5707963f);
    geoQuatRotate(&out, &q, &x);
    EXPECT_NEAR(out.y, 1, kEps);
    // Half turn about x: trace + 1 = 0 takes the i = 0 branch.
    Mat4 half{{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}};
    EXPECT_NEAR(geoQuatFromMatrix(&q, &half), 0, kEps);
    expectQuat(q, 1, 0, 0, 0);
    Quat a{1, 2, 3, 4}, b{-1, 0.5f, 2, 1}, ab, conj;
    geoQuatMul(&ab, &a, &b);
    // Works out to (-0.5, -1, 13.5, -2). Swapping the operands flips the cross product part, and x
    // would be -5.5.
    expectQuat(ab, 4 * -1 + 1 * 1 + 2 * 2 - 3 * 0.5f, 4 * 0.5f - 1 * 2 + 2 * 1 + 3 * -1, 4 * 2 + 1 * 0.5f - 2 * -1 + 3 * 1,
               4 * 1 - 1 * -1 - 2 * 0.5f - 3 * 2);
    geoQuatConjugate(&conj, &a);
    expectQuat(conj, -1, -2, -3, 4);
}

TEST(Geometry, FromToAndInterpolation) {
    Vec4 x{1, 0, 0, 0}, nx{-1, 0, 0, 0}, y{0, 1, 0, 0};
    Quat q;
    geoQuatFromTo(&q, &x, &x);
    expectQuat(q, 0, 0, 0, 1);
    // Opposite vectors leave the axis open, as their cross product is zero; the expected choice
    // for x is a half turn about z.
    geoQuatFromTo(&q, &x, &nx);
    expectQuat(q, 0, 0, 1, 0);
    geoQuatFromTo(&q, &x, &y);
    expectQuat(q, 0, 0, std::sqrt(0.5f), std::sqrt(0.5f));

    const Quat id{0, 0, 0, 1}, qz{0, 0, 1, 0}, neg{0, 0, 0, -1};
    Quat o;
    geoQuatSlerp(&o, &id, &qz, 0);
    expectQuat(o, 0, 0, 0, 1);
    geoQuatSlerp(&o, &id, &qz, 1);
    expectQuat(o, 0, 0, 1, 0);
    geoQuatSlerp(&o, &id, &qz, 0.5f);  // a quarter turn of the half turn
    expectQuat(o, 0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    geoQuatSlerpB(&o, &id, &id, 0.3f);
    expectQuat(o, 0, 0, 0, 1);
    geoQuatSlerp(&o, &id, &neg, 0.7f);  // b = -a: stays at a
    expectQuat(o, 0, 0, 0, 1);
    geoQuatNlerp(&o, &id, &qz, 0.5f);
    expectQuat(o, 0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    // A plain mix of id and -id at 0.5 cancels to zero and has no direction, so the expected
    // result needs b turned to the side of a.
    geoQuatNlerp(&o, &id, &neg, 0.5f);
    expectQuat(o, 0, 0, 0, 1);
}

TEST(Geometry, RayTriangleHitsMissesAndGrazes) {
    const Vec4 A{0, 0, 0, 0}, B{1, 0, 0, 0}, C{0, 1, 0, 0};
    const Vec4 down{0, 0, -1, 0};
    // The hit point is A + u(B - A) + v(C - A), and edges count as hits. In the last case the line
    // meets the triangle at t = -3: the result is 0, yet u, v and t are written. A caller must go
    // by the return value, not by changed outputs.
    struct { Vec4 origin, dir; int hit; bool written; f32 u, v, t; } cases[] = {
        {{0.25f, 0.25f, 2, 0}, down, 1, true, 0.25f, 0.25f, 2},
        {{0, 0, 1, 0}, down, 1, true, 0, 0, 1},         // corner A
        {{0.5f, 0.5f, 1, 0}, down, 1, true, 0.5f, 0.5f, 1},  // on edge BC
        {{1, 0, 1, 0}, down, 1, true, 1, 0, 1},         // corner B
        {{0.6f, 0.6f, 1, 0}, down, 0, false, 0, 0, 0},  // past edge BC
        {{-0.1f, 0.5f, 1, 0}, down, 0, false, 0, 0, 0}, // u < 0
        {{0.25f, 0.25f, 1, 0}, {1, 0, 0, 0}, 0, false, 0, 0, 0},  // parallel
        {{0.25f, 0.25f, -3, 0}, down, 0, true, 0.25f, 0.25f, -3}, // behind the origin
    };
    for (auto& c : cases) {
        // 99 is a value no case yields, so it shows whether the outputs were left alone.
        f32 u = 99, v = 99, t = 99;
        EXPECT_EQ(geoRayTriangle(&c.origin, &c.dir, &A, &B, &C, &u, &v, &t), c.hit);
        if (c.written) {
            EXPECT_NEAR(u, c.u, kEps);
            EXPECT_NEAR(v, c.v, kEps);
            EXPECT_NEAR(t, c.t, kEps);
        } else {
            EXPECT_EQ(u, 99);
            EXPECT_EQ(t, 99);
        }
    }
    Vec4 o{0.25f, 0.25f, 2, 0};
    EXPECT_EQ(geoRayTriangle(&o, &down, &A, &B, &C, nullptr, nullptr, nullptr), 1);
}

}  // namespace
