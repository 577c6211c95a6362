// Kit design placement: the matrices' formulas at their corners, the neutral
// design, the d2 shift on the name meshes, the rectangle types and kit 22.
#include "gfx3d/model_test_support.h"

#include "players/kit_design.h"

using namespace mdltest;

namespace {

struct KitDesign : ModelRig {
    // One quad per design pair plus one mesh outside every pair.
    const ModelData* model = nullptr;
    void SetUp() override {
        ModelRig::SetUp();
        mdlw::Model m;
        m.joints = {mdlw::Joint{}};
        m.parts = 18;
        const u8 pairs[8][2] = {{17, 121}, {6, 106}, {15, 109}, {13, 110}, {14, 110}, {4, 130}, {3, 130}, {17, 106}};
        for (auto& p : pairs) {
            mdlw::Mesh mesh;
            mesh.joints = {0};
            mesh.part = p[0];
            mesh.slot = u32(m.slots.size());
            m.slots.push_back(p[1]);
            mdlw::Vertex a, b, c, d;
            a.u = 0.1f, a.v = 0.1f, b.u = 0.4f, b.v = 0.1f, c.u = 0.1f, c.v = 0.3f, d.u = 0.4f, d.v = 0.3f;
            b.x = 10, c.y = 10, d.x = d.y = 10;
            mesh.quad(a, b, c, d);
            m.meshes.push_back(mesh);
        }
        model = load(m);
    }
    std::vector<std::array<u16, 2>> uvs() const {
        std::vector<std::array<u16, 2>> out;
        const MeshRecord* r = mdlFirstMesh(model);
        for (u32 i = 0; i < model->meshCount; ++i, r = mdlNextMesh(r)) {
            const u8* v = mdlAt(r, r->vertices);
            out.push_back({rdU16(v), rdU16(v + 2)});
        }
        return out;
    }
    static KitModelEntry neutral() {
        KitModelEntry e{};
        for (u8& b : e.designKey) b = 14;
        e.designKey[1] = e.designKey[3] = e.designKey[6] = e.designKey[9] = 0;  // d3, d5, d8, d11
        return e;
    }
};

bool isIdentity(const ScePspFMatrix4& m) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m.m[i] - (i % 5 == 0 ? 1.0f : 0.0f)) > 1e-4f) return false;
    return true;
}
void apply(const ScePspFMatrix4& m, f32 u, f32 v, f32 out[2]) {
    out[0] = u * m.m[0] + v * m.m[4] + m.m[12];
    out[1] = u * m.m[1] + v * m.m[5] + m.m[13];
}

TEST_F(KitDesign, MatricesMapTheirCorners) {
    ScePspFMatrix4 m;
    f32 p[2];
    chrKitModelPlaceMatrix(&m, 0.5f, -1.0f, 0.5f);
    apply(m, 2048, 2048, p);  // the centre moves by 4096 x s per unit
    EXPECT_FLOAT_EQ(p[0], 2048 + 1024);
    EXPECT_FLOAT_EQ(p[1], 2048 - 2048);
    apply(m, 4096, 0, p);
    EXPECT_FLOAT_EQ(p[0], 2048 + 1024 + 1024);
    // flag 0, side 0, type 1 = (3402, 760, 84, 368): the rectangle's corner goes to the centre
    chrKitModelRectMatrix(&m, 0, 0, 1);
    apply(m, 3402, 760, p);
    EXPECT_FLOAT_EQ(p[0], 2048);
    EXPECT_FLOAT_EQ(p[1], 2048);
    apply(m, 3402 + 84, 760 + 368, p);  // a = 4096, b = 4096
    EXPECT_FLOAT_EQ(p[0], 4096 + 2048);
    EXPECT_FLOAT_EQ(p[1], 2048 - 4096);
    chrKitModelRectMatrix(&m, 1, 1, 0);  // side 1 mirrors: f = -1
    apply(m, 3930 + 212, 588, p);
    EXPECT_FLOAT_EQ(p[1], 2048 + 4096);
}

TEST_F(KitDesign, NeutralDesignLeavesThePlacements) {
    KitModelEntry e = neutral();
    ScePspFMatrix4 m[7];
    ASSERT_EQ(chrKitModelDesignMatrices(&e, m), 1);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(isIdentity(m[i])) << i;
    const auto before = uvs();
    e.parts[1].set(model);
    chrKitModelApplyDesign(&e);
    const auto after = uvs();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_NE(after[5], before[5]);  // the rectangles always move
    EXPECT_EQ(after[7], before[7]);  // no pair of its own
}

TEST_F(KitDesign, NameShiftAndNoDesign) {
    KitModelEntry e = neutral();
    e.parts[0].set(model);
    e.designKey[0] = 29;  // d2 past 28: nothing happens
    const auto before = uvs();
    chrKitModelApplyDesign(&e);
    EXPECT_EQ(uvs(), before);
    e.designKey[0] = 28;  // d3 = 0: pair 0 moves 5 x 4096 in V
    chrKitModelApplyDesign(&e);
    const auto after = uvs();
    EXPECT_EQ(after[0][0], before[0][0]);
    EXPECT_EQ(u16(after[0][1] - before[0][1]), u16(20480));
    EXPECT_EQ(after[1], before[1]);
}

TEST_F(KitDesign, RectangleTypesAndKitTwentyTwo) {
    KitModelEntry e = neutral();
    ScePspFMatrix4 m[7], want;
    e.designBytes[1] = 25;  // d13: type 1
    e.designBytes[2] = 14;  // d14: type 2
    e.designBytes[3] = 1;   // d15: flag 1
    chrKitModelDesignMatrices(&e, m);
    chrKitModelRectMatrix(&want, 1, 0, 1);
    EXPECT_EQ(std::memcmp(&m[6], &want, sizeof want), 0);
    chrKitModelRectMatrix(&want, 1, 1, 2);
    EXPECT_EQ(std::memcmp(&m[5], &want, sizeof want), 0);
    e.kitModelId = 22;
    chrKitModelDesignMatrices(&e, m);
    EXPECT_EQ(std::memcmp(&m[6], &want, sizeof want), 0);
}

}  // namespace
