// A three-bone skeleton (a root and a left/right pair) played from shared-key
// and per-bone track blocks laid out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "anim_bytes.h"
#include "gfx3d/animation.h"
#include "gfx3d/skeleton.h"

namespace {

constexpr f32 kS = 0.70710678f;

struct Pose {
    f32 rootRot[4];
    f32 trans[3][3];
};
// Time 0: upright, arms at +3 and -3; time 1: the root turned 90 degrees about z,
// one arm pushed out to 5.
const Pose kA = {{0, 0, 0, 1}, {{0, 10, 0}, {3, 0, 0}, {-3, 0, 0}}};
const Pose kB = {{0, 0, kS, kS}, {{0, 20, 0}, {5, 0, 0}, {-3, 0, 0}}};

void header(AnimBytes& a, u32 flags) {
    a.u32v(0).u32v(flags).f32v(1.0f).u32v(0).u32v(0).u32v(0).u32v(0);
}

// Kind 1, plain: every bone a rotation and a full translation in the entry data.
std::vector<u8> sharedPlain() {
    AnimBytes a;
    header(a, 1u << 28);
    a.put32(16, a.size());
    a.u32v(2).f32v(1.0f).u32v(0).f32v(1.0f).u32v(0);
    for (int e = 0; e < 2; ++e) {
        a.put32(28 + 4 + 8 * e + 4, a.size());
        const Pose& p = e ? kB : kA;
        for (int j = 0; j < 3; ++j) {
            const f32 id[4] = {0, 0, 0, 1};
            for (f32 r : (j ? id : p.rootRot)) a.f32v(r);
            for (f32 t : p.trans[j]) a.f32v(t);
        }
    }
    return a.b;
}

u16 half(f32 v) {
    if (v == 0) return 0;
    u32 b;
    std::memcpy(&b, &v, 4);
    return u16(((b >> 16) & 0x8000) | ((((b >> 23) & 0xFF) - 112) << 10) | ((b >> 13) & 0x3FF));
}

// Kind 0, compressed: one entry, every bone's tracks holding records at times 0 and 1.
std::vector<u8> tracksCompressed() {
    AnimBytes a;
    header(a, 2u | (0u << 28));
    a.put32(16, a.size());
    a.u32v(1).f32v(1.0f).u32v(0);
    a.put32(28 + 8, a.size());
    for (int j = 0; j < 3; ++j) a.u8v(0).u8v(0);
    while (a.size() % 4) a.u8v(0);
    const u32 rt = a.size();
    a.put32(20, rt);
    for (int j = 0; j < 3; ++j) a.u32v(0);
    const u32 tt = a.size();
    a.put32(24, tt);
    for (int j = 0; j < 3; ++j) a.u32v(0);
    for (int j = 0; j < 3; ++j) {
        a.put32(rt + 4 * j, a.size());
        a.u32v(0);
        for (int k = 0; k < 2; ++k) {
            const Pose& p = k ? kB : kA;
            const f32 id[4] = {0, 0, 0, 1};
            a.u16v(k ? 0x7800 : 0);  // time codes 0 and 1.0
            for (f32 r : (j ? id : p.rootRot)) a.u16v(u16(s16(std::lround(r * 32767.0f))));
        }
    }
    for (int j = 0; j < 3; ++j) {
        a.put32(tt + 4 * j, a.size());
        a.u32v(0);
        for (int k = 0; k < 2; ++k) {
            const Pose& p = k ? kB : kA;
            a.u16v(k ? 0x7800 : 0);
            for (f32 t : p.trans[j]) {
                if (j == 0) a.f32v(t);
                else a.u16v(half(t));
            }
        }
    }
    // The check cannot tell root tracks from others, so the last track is
    // allowed room for root-sized records.
    for (int i = 0; i < 12; ++i) a.u8v(0);
    return a.b;
}

struct Rig {
    SkeletonBone bones[3] = {};
    Skeleton skl{};
    Rig() {
        for (int j = 0; j < 3; ++j) {
            bones[j].next = j < 2 ? &bones[j + 1] : nullptr;
            bones[j].parent = j ? &bones[0] : nullptr;
        }
        sklReset(&skl);
        sklSetBones(&skl, bones);
        Mat4 m[3] = {};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i) m[j].m[i][i] = 1;
        m[0].m[3][1] = 10;
        m[1].m[3][0] = 3;
        m[1].m[3][1] = 10;
        m[2].m[3][0] = -3;
        m[2].m[3][1] = 10;
        sklSetBindPose(bones, m);
    }
    void playAt(const std::vector<u8>& blk, f32 t) {
        sklSetAnimation(&skl, blk.data(), t);
        sklPlay(&skl, 0);
        sklApplyPose(&skl);
    }
    void expectPos(int j, f32 x, f32 y, f32 z, f32 tol = 1e-4f) const {
        EXPECT_NEAR(bones[j].matrix.m[3][0], x, tol) << j;
        EXPECT_NEAR(bones[j].matrix.m[3][1], y, tol) << j;
        EXPECT_NEAR(bones[j].matrix.m[3][2], z, tol) << j;
    }
};

TEST(SkelAnim, SharedAndTrackBlocksSampleAlike) {
    const std::vector<u8> shared = sharedPlain(), tracks = tracksCompressed();
    ASSERT_EQ(sklCheckBlock(shared.data(), u32(shared.size()), 3), 1);
    ASSERT_EQ(sklCheckBlock(tracks.data(), u32(tracks.size()), 3), 1);
    anmResetTimeBase();
    const f32 c = kS * 4;
    for (const auto* blk : {&shared, &tracks}) {
        const f32 tol = blk == &shared ? 1e-4f : 3e-3f;
        Rig r;
        r.playAt(*blk, 0.0f);
        r.expectPos(1, 3, 10, 0, tol);
        r.playAt(*blk, 0.5f);  // root at 45 degrees and y 15; arm 4 out
        r.expectPos(0, 0, 15, 0, tol);
        r.expectPos(1, c, 15 + c, 0, tol);
        r.playAt(*blk, 1.0f);  // x turns into y
        r.expectPos(1, 0, 25, 0, tol);
        r.expectPos(2, 0, 17, 0, tol);
        r.playAt(*blk, 7.0f);  // past the end: clamped to the last pose
        r.expectPos(1, 0, 25, 0, tol);
    }
}

TEST(SkelAnim, TimeCodes) {
    EXPECT_EQ(sklTimeCode(0x7800), 1.0f);
    EXPECT_EQ(sklTimeCode(0), 0.0f);
    EXPECT_EQ(sklTimeCode(0x8000), 2.0f);
    EXPECT_EQ(sklTimeCode(0x7C00), 1.5f);
}

TEST(SkelAnim, CheckRejectsOutsideOffsets) {
    std::vector<u8> t = tracksCompressed();
    const u32 n = u32(t.size());
    EXPECT_EQ(sklCheckBlock(t.data(), n, 200), 0);  // more bones than the tables hold
    EXPECT_EQ(sklCheckBlock(t.data(), n - 1, 3), 0);
    std::vector<u8> b = t;
    b[36] = 1;  // bone 0 starts at rotation record 1: record 2 is missing
    EXPECT_EQ(sklCheckBlock(b.data(), n, 3), 0);
    std::vector<u8> s = sharedPlain();
    EXPECT_EQ(sklCheckBlock(s.data(), u32(s.size()) - 4, 3), 0);
    s[7] = 0x90;  // kind 9
    EXPECT_EQ(sklCheckBlock(s.data(), u32(s.size()), 3), 0);
}

TEST(SkelPose, BindPoseReproducesMatrices) {
    Rig r;
    // A turned root: the children's bind matrices must come back unchanged.
    Mat4 m[3] = {};
    const Quat q{0, kS, 0, kS};
    geoQuatToMatrix(&m[0], &q);
    m[0].m[3][0] = 1;
    m[0].m[3][1] = 2;
    geoQuatToMatrix(&m[1], &q);
    m[1].m[3][0] = 1;
    m[1].m[3][1] = 2;
    m[1].m[3][2] = -3;
    for (int i = 0; i < 4; ++i) m[2].m[i][i] = 1;
    m[2].m[3][2] = 4;
    sklSetBindPose(r.bones, m);
    sklBuildMatrices(&r.skl);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(r.bones[j].matrix.m[i][k], m[j].m[i][k], 1e-5f) << j;
}

TEST(SkelPose, MirrorSwapsPairsAndFlipsUnpaired) {
    const std::vector<u8> blk = sharedPlain();
    {
        Rig r;
        const u8 map[3] = {0, 2, 1};
        sklBuildLinks(&r.skl, map);
        r.skl.mirrorRequest = 1;
        r.playAt(blk, 0.0f);
        r.expectPos(0, 0, 10, 0);
        r.expectPos(1, 3, 10, 0);
        r.expectPos(2, -3, 10, 0);
        EXPECT_TRUE(r.skl.poseFlags & kSklMirrored);
        // The second frame without new keys mirrors nothing again.
        sklApplyPose(&r.skl);
        r.expectPos(1, 3, 10, 0);
        // Pose B: the pushed-out arm changes sides.
        sklSetAnimation(&r.skl, blk.data(), 1.0f);
        sklPlay(&r.skl, 0);
        sklApplyPose(&r.skl);
        r.expectPos(2, 0, 25, 0);
        r.expectPos(1, 0, 17, 0);
        r.skl.mirrorRequest = 0;
        sklPlay(&r.skl, 0);
        sklApplyPose(&r.skl);
        r.expectPos(1, 0, 25, 0);
    }
    {
        Rig r;
        const u8 map[3] = {0, 255, 255};
        sklBuildLinks(&r.skl, map);
        r.skl.mirrorRequest = 1;
        r.playAt(blk, 0.0f);
        // Root turned half about y; unpaired bones keep x and lose z.
        r.expectPos(1, -3, 10, 0);
        EXPECT_NEAR(std::fabs(r.bones[1].worldRot.y), 1.0f, 1e-5f);
    }
}

TEST(SkelPose, BlendAtZeroHalfAndOne) {
    const std::vector<u8> blk = sharedPlain();
    Rig a, b, d;
    a.playAt(blk, 0.0f);
    b.playAt(blk, 1.0f);
    struct Case {
        f32 w, rootY, armX, rotZ;
    } cases[] = {{0, 10, 3, 0}, {0.5f, 15, 4, 0.38268343f}, {1, 20, 5, kS}};
    for (const Case& c : cases) {
        sklBlend(&d.skl, &a.skl, &b.skl, c.w);
        EXPECT_NEAR(d.bones[0].localTrans.y, c.rootY, 1e-5f) << c.w;
        EXPECT_NEAR(d.bones[1].localTrans.x, c.armX, 1e-5f) << c.w;
        EXPECT_NEAR(d.bones[0].localRot.z, c.rotZ, 1e-5f) << c.w;
        EXPECT_EQ(d.skl.poseFlags & 7, kSklLocalValid);
    }
}

TEST(SkelPlay, LoopAndBlendHandOver) {
    const std::vector<u8> blk = sharedPlain();
    anmResetTimeBase();
    Rig r;
    sklSetAnimation(&r.skl, blk.data(), 0.0f);
    r.skl.speed = 0.75f;
    EXPECT_EQ(sklPlay(&r.skl, 1), 0);
    EXPECT_EQ(sklPlay(&r.skl, 1), 0);
    EXPECT_EQ(sklPlay(&r.skl, 1), 0);
    EXPECT_FLOAT_EQ(r.skl.time, 0.5f);
    // Blend from the current pose into time 0.25 over 0.5; overshooting by 0.25
    // continues at 0.5 and reports the end once.
    sklStartBlend(&r.skl, blk.data(), 0.25f, 0.5f);
    r.skl.speed = 0.375f;
    EXPECT_EQ(sklPlay(&r.skl, 1), 0);
    EXPECT_EQ(sklPlay(&r.skl, 1), 0);
    EXPECT_NEAR(r.bones[0].localTrans.y, 15.0f + (12.5f - 15.0f) * 0.75f, 1e-4f);
    EXPECT_EQ(sklPlay(&r.skl, 1), 1);
    EXPECT_FLOAT_EQ(r.skl.time, 0.5f);
    EXPECT_FALSE(r.skl.blending);
    EXPECT_EQ(sklPlay(&r.skl, 1), 0);
}

}  // namespace
