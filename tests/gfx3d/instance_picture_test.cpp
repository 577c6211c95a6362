// The sample figure as a model instance walking on the pitch: posed by the
// pose task, drawn by the layer tasks with its ground shadow, through the camera.
#include "model_test_support.h"

#include "anim_writer.h"
#include "gfx3d/animation.h"
#include "gfx3d/camera.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/volatile_memory.h"
#include "runtime/model_draw.h"

using namespace mdltest;

namespace {

constexpr f32 kX = 1000, kZ = 700;  // the figure's place on the grass

struct InstancePicture : ModelRig {
    ModelInstance* fig = nullptr;
    ModelInstance* ground = nullptr;
    void* walk = nullptr;
    MeshBlock* shadow = nullptr;

    void SetUp() override {
        ModelRig::SetUp();
        mdiInit();
        mdiSet3dOn(1);
        camInit();
        camSetDefaults();
        // The camera in game units: render space is x mirrored and a fifth.
        const f32 e[3] = {kX + 110, -70, kZ + 110}, t[3] = {kX, -35, kZ};
        camSetEyeXyz(-5 * e[0], 5 * e[1], 5 * e[2]);
        camSetTargetXyz(-5 * t[0], 5 * t[1], 5 * t[2]);
        camSetFocal(400);
        camFrameUpdate();

        ground = mdiCreate(0, 1, 0, 0, 0);
        mdiSetPart(ground, 0, load(mdlw::pitch()));
        ground->enabled = 1;
        mdiAddToLayer(ground, 0);

        fig = mdiCreate(1, 1, 0, 0, 1);
        ASSERT_NE(fig, nullptr);
        mdiSetPart(fig, 0, load(mdlw::figure()));
        mdlSetPartVisible(fig->parts->work.get(), 1, 0);
        mdiBuildSkeletons(fig, nullptr);
        const std::vector<u8> w = animw::buildSkeletal(animw::figureWalk(), true, true);
        ASSERT_EQ(sklCheckBlock(w.data(), u32(w.size()), mdlw::kFigureJoints), 1);
        walk = place(w);
        fig->position = Vec4{kX, 0, kZ, 1};
        fig->enabled = 1;
        mdiAddToLayer(fig, 1);

        // Shadow quad: four vertices just above the grass, no texture.
        shadow = static_cast<MeshBlock*>(memAllocAligned(1, 16, sizeof(MeshBlock) + 4 * sizeof(MeshVertex)));
        std::memset(shadow, 0, sizeof(MeshBlock) + 4 * sizeof(MeshVertex));
        shadow->flags = 4;
        shadow->count = 1;
        shadow->vertices = mem::addrOf(shadow + 1);
        auto* v = reinterpret_cast<MeshVertex*>(shadow + 1);
        for (int i = 0; i < 4; ++i) v[i].y = -0.5f;
        mdiSetExtraParams(fig, 0, shadow, 24);
    }

    void TearDown() override {
        mdiRemoveFromLayer(fig);
        mdiRemoveFromLayer(ground);
        ModelRig::TearDown();
    }

    void frameAt(f32 t) {
        mdiSetAnimation(fig, walk, t);
        beginFrame(0);
        mdiPoseTask();
        mdiLayer0Task();
        mdiDrawTask();
    }
    Rgb at(f32 x, f32 y, f32 z) {
        int sx, sy;
        project(x, y, z, &sx, &sy);
        return rgb(sx, sy);
    }
};

// A point down the left leg for a swing of a radians about x.
void legPoint(f32 a, f32* p) {
    p[0] = kX - 6;
    p[1] = -50 + 30 * std::cos(a);
    p[2] = kZ + 30 * std::sin(a);
}

TEST_F(InstancePicture, WalkingFigureWithItsShadow) {
    ASSERT_EQ(gfxGetVolatileState(), 2);
    anmSetTimeBase(60);
    f32 p[3];
    legPoint(0.6f, p);  // the left leg's swing a quarter into the walk
    frameAt(0.25f);
    const Rgb legNow = at(p[0], p[1], p[2]);
    const Rgb shadowPix = at(kX - 18, -0.5f, kZ - 18);
    const Rgb grass = at(kX + 60, 0, kZ - 60);
    frameAt(0.75f);  // half a cycle on: the legs have changed places
    const Rgb legLater = at(p[0], p[1], p[2]);
    EXPECT_NE(legNow.g, legLater.g);
    // The leg's grey, not the grass.
    EXPECT_GT(legNow.r, 60);
    EXPECT_LT(std::abs(legNow.r - legNow.g), 30);
    EXPECT_LT(shadowPix.g + 20, grass.g);
    EXPECT_GT(grass.g, grass.r);
    // Joint matrices come from the skeleton: the left hip turned about x.
    const ScePspFMatrix4* j = mdlWorkMatrices(fig->parts->work.get());
    EXPECT_NEAR(j[mdlw::kLegL].m[6], std::sin(-0.6f), 2e-3f);
}

TEST_F(InstancePicture, SwitchesAndLayers) {
    mdiSet3dOn(0);
    frameAt(0.25f);
    f32 p[3];
    legPoint(0.6f, p);
    EXPECT_TRUE(at(p[0], p[1], p[2]).g == 0 && at(p[0], p[1], p[2]).r == 0);
    mdiSet3dOn(1);
    // Removing the head of a list makes the next instance the head.
    ModelInstance* extra = mdiCreate(0, 0, 0, 0, 0);
    mdiAddToLayer(extra, 1);
    EXPECT_EQ(mdiLayerHead(1), extra);
    mdiRemoveFromLayer(extra);
    EXPECT_EQ(mdiLayerHead(1), fig);
    EXPECT_EQ(extra->inList, 0);
    mdiDestroy(extra);
    EXPECT_EQ(mdiInstanceSize(1, 2, 3, 4, 5), 320u + 8 * 3 + 28 * 3 + 20 * 9);
}

}  // namespace
