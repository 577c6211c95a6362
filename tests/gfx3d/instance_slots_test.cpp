// Model instances: slot set-up, the joint copy, materials, the world matrix
// and the ground shadow's strength.
#include "model_test_support.h"

#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "runtime/model_draw.h"

using namespace mdltest;

namespace {

// Builds model instances over the sample figure, fills their slots and checks what lands in the
// slot records, in the joint, UV and world matrices and in the frame's display lists. The rig
// comes up first, then the instance module, and the figure is loaded once per test for the slots
// to share. Tests of drawing put an instance on a layer, begin a frame and run a task by hand.
// Where only the list words matter, drawnWords does this and destroys the instance, so a caller
// cannot use it afterwards.
struct InstanceSlots : ModelRig {
    ModelData* fig = nullptr;
    void SetUp() override {
        ModelRig::SetUp();
        mdiInit();
        mdiSet3dOn(1);
        fig = load(mdlw::figure());
    }
    // The words the model draw task puts in the frame's lists for one instance on layer 1; the instance goes.
    static std::vector<u32> drawnWords(ModelInstance* m) {
        mdiAddToLayer(m, 1);
        beginFrame(0);
        // Read after beginFrame, so what the frame start wrote is left out. The count is in bytes
        // and the list is cut in words, hence the division by 4 below.
        const u32 from = gfxListBuffer().used;
        mdiDrawTask();
        // The words are copied before the instance is unlinked and destroyed, and it must leave
        // the layer list before its memory goes.
        const std::vector<u32> all = listWords();
        mdiRemoveFromLayer(m);
        mdiDestroy(m);
        return std::vector<u32>(all.begin() + from / 4, all.end());
    }
};

TEST_F(InstanceSlots, CreateLaysOutSlotsAndDefaults) {
    // With every count zero no slot array exists, so the slot pointers stay null while the plain
    // fields still get their defaults.
    ModelInstance* none = mdiCreate(0, 0, 0, 0, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->skelSlots);
    EXPECT_FALSE(none->mainPart);
    EXPECT_FALSE(none->shadowSlot);
    EXPECT_EQ(none->lightBlend, 1.0f);
    EXPECT_EQ(none->rotation.w, 1.0f);
    mdiDestroy(none);
    ModelInstance* m = mdiCreate(2, 2, 1, 1, 1);
    const u32 base = mem::addrOf(m);
    // The slots follow the 320 byte record in one block: two skeletons of 8 bytes end at 336, two
    // parts of 8 at 352, one morph of 28 at 380, one sub-model of 20 at 400 and one extra of 20 at
    // 420. With no padding between them, a change in one slot size moves all that follow.
    EXPECT_EQ(m->skelSlots.addr, base + 320);
    EXPECT_EQ(m->skelEnd.addr, base + 336);
    EXPECT_EQ(m->parts.addr, base + 336);
    EXPECT_EQ(m->morphs.addr, base + 352);
    EXPECT_EQ(m->subs.addr, base + 380);
    EXPECT_EQ(m->extras.addr, base + 400);
    EXPECT_EQ(memUsableSize(m) >= 420u, true);
    mdiDestroy(m);
}

TEST_F(InstanceSlots, JointCopyScalesRowsAndStopsAtTheModel) {
    ModelInstance* m = mdiCreate(1, 2, 0, 1, 0);
    mdiSetPart(m, 0, fig);
    mdiSetPart(m, 1, fig);
    // Later parts share the main part's joint matrices.
    EXPECT_EQ(mdlWorkMatrices(m->parts.get()[1].work.get()), mdlWorkMatrices(m->parts->work.get()));
    mdiBuildSkeletons(m, nullptr);
    Skeleton* s = mdiSkeleton(m, 0);
    ASSERT_NE(s, nullptr);
    // One scale per joint, with ones leaving a joint as it is. Only the hips differ, so the rows
    // can be told apart.
    std::vector<Vec4> scales(mdlw::kFigureJoints, Vec4{1, 1, 1, 1});
    scales[mdlw::kHips] = Vec4{2, 3, 4, 0.5f};
    mdiCopyJointMatrices(s, m->parts->work.get(), fig, scales.data());
    const ScePspFMatrix4* j = mdlWorkMatrices(m->parts->work.get());
    EXPECT_FLOAT_EQ(j[mdlw::kHips].m[0], 2);
    EXPECT_FLOAT_EQ(j[mdlw::kHips].m[5], 3);
    EXPECT_FLOAT_EQ(j[mdlw::kHips].m[10], 4);
    // The hips stand at y -50, and -50 * 0.5 gives -25. The w of that row is left out of the
    // scaling and stays 1.
    EXPECT_FLOAT_EQ(j[mdlw::kHips].m[13], -25);  // translation row by the fourth component
    EXPECT_FLOAT_EQ(j[mdlw::kHips].m[15], 1);
    // A longer bone list copies only the model's joints.
    SkeletonBone extra{};
    // Hangs one bone more than the model has joints on the end of the list. It lives on the stack,
    // so it has to outlast every walk over the list.
    for (SkeletonBone* b = s->bones; b; b = b->next)
        if (!b->next) {
            b->next = &extra;
            break;
        }
    // Row 3, column 0 is element 12 of the flat matrix read below, so 999 there would betray a
    // copy of the surplus bone.
    extra.matrix.m[3][0] = 999;
    mdiCopyJointMatrices(s, m->parts->work.get(), fig, nullptr);
    EXPECT_NE(j[mdlw::kFigureJoints - 1].m[12], 999);
    mdiSetSub(m, 0, load(mdlw::football()));
    mdiSetSubCull(m, 0, 1);
    // The cull switch is kept only for a model of more than one part; with a single part it stays
    // 0.
    EXPECT_EQ(m->subs->cull, mdlPartCount(m->subs->model.get()) == 1 ? 0 : 1);
    // The mask 0x10 hides mesh part 1 in the first slot and leaves it visible in the second.
    mdiSetPartVisibility(m, 1, 0x10);
    EXPECT_EQ(mdlPartVisible(m->parts.get()[0].work.get(), 1), 0);
    EXPECT_NE(mdlPartVisible(m->parts.get()[1].work.get(), 1), 0);
    mdiDestroy(m);
}

TEST_F(InstanceSlots, ASubModelsCullSwitchCullsItsFaces) {
    // The figure as a sub-model of itself: two parts, so its cull switch holds.
    auto cullWords = [&](int on) {
        ModelInstance* m = mdiCreate(0, 1, 0, 1, 0);
        m->enabled = 1;
        mdiSetPart(m, 0, fig);
        mdiSetSub(m, 0, fig);
        m->subs->shown = 1;
        mdiSetSubCull(m, 0, on);
        int enables = 0;
        // Only the low bit of the argument switches on, so the sum counts switch-ons and passes
        // over switch-offs.
        for (u32 a : argsOf(drawnWords(m), 0x1D)) enables += a & 1;
        return enables;
    };
    const int off = cullWords(0), on = cullWords(1);
    // Every mesh of the sub-model turns culling on, more than its own flags do.
    EXPECT_GT(on, off);
}

TEST_F(InstanceSlots, ASlotWithoutAMatrixStandsAtTheLocalMatrix) {
    ModelData* ball = load(mdlw::football());
    auto words = [&](bool own) {
        ModelInstance* m = mdiCreate(0, 0, 0, 1, 0);
        m->enabled = 1;
        m->position = Vec4{10, -40, 30, 1};
        mdiBuildWorldMatrix(m);
        // Row 3 is the translation. Shifting it after the build sets the local matrix apart from
        // the built one, so a draw that took another matrix in just one of the two cases would
        // give different words.
        m->local.m[3][0] = 25;   // the local matrix moves the slot aside
        mdiSetSub(m, 0, ball);
        m->subs->shown = 1;
        if (!own) mdiSetSubMatrix(m, 0, nullptr);
        return drawnWords(m);
    };
    EXPECT_EQ(words(false), words(true));
}

TEST_F(InstanceSlots, RebuildingTheSharedSkeletonsKeepsTheEarlierOnes) {
    const Mat4 m[2] = {};
    // Joint 0 is a root, marked by parent -1, and joint 1 is its child. The matrices may stay
    // zero, since only the records and their links are checked.
    const s16 parents[2] = {-1, 0};
    mdiBuildSharedSkeletons(m, 2, parents, nullptr);
    Skeleton* first = mdiGetSharedSkeleton(0);
    ASSERT_NE(first, nullptr);
    SkeletonBone* bones = first->bones;
    mdiBuildSharedSkeletons(m, 2, parents, nullptr);
    EXPECT_NE(mdiGetSharedSkeleton(0), first);
    EXPECT_EQ(first->bones, bones);   // the earlier record is still its own
    EXPECT_EQ(bones[0].next, &bones[1]);
}

TEST_F(InstanceSlots, MaterialsSkipModelsWithAnotherTag) {
    const std::vector<u8> b = mdlw::build(mdlw::figure());
    // A placed copy of its own, so changing the tag leaves the shared figure alone.
    auto* other = static_cast<ModelData*>(place(b));
    other->tag = 0xffff0001;   // a model, but not one whose materials change
    ModelInstance* m = mdiCreate(0, 2, 0, 0, 0);
    mdiSetPart(m, 0, fig);
    mdiSetPart(m, 1, other);
    mdiSetUvOffset(m, mdlw::kTexKit, 0.25f, 0.5f);
    EXPECT_EQ(mdlSlotUvMatrixFor(fig, m->parts->work.get(), mdlw::kTexKit)->m[12], 0.25f);
    const ScePspFMatrix4* uv = mdlSlotUvMatrixFor(other, m->parts.get()[1].work.get(), mdlw::kTexKit);
    ASSERT_NE(uv, nullptr);
    // The skipped model still has a UV matrix for this texture; its offset just stays 0.
    EXPECT_EQ(uv->m[12], 0);
    mdiDestroy(m);
}

TEST_F(InstanceSlots, UvScaleAndOffsetOverEveryModel) {
    ModelInstance* m = mdiCreate(0, 1, 0, 0, 1);
    mdiSetPart(m, 0, fig);
    mdiSetExtra(m, 0, fig);
    mdiSetUvOffset(m, mdlw::kTexKit, 0.25f, 0.5f);
    mdiSetUvScale(m, mdlw::kTexKit, 2, 4);
    for (ModelWork* w : {m->parts->work.get(), m->extras->work.get()}) {
        const ScePspFMatrix4* uv = mdlSlotUvMatrixFor(fig, w, mdlw::kTexKit);
        ASSERT_NE(uv, nullptr);
        // A scale goes in as its reciprocal, 1/2 = 0.5 and 1/4 = 0.25, and setting it rewrites the
        // whole matrix, so the offset set before is gone.
        const f32 want[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 16; ++i) EXPECT_EQ(uv->m[i], want[i]) << i;
    }
    mdiSetUvOffset(m, 0x12345678, 1, 1);  // no model has the id: nothing changes
    EXPECT_EQ(mdlSlotUvMatrixFor(fig, m->parts->work.get(), mdlw::kTexKit)->m[12], 0);
    mdiDestroy(m);
}

TEST_F(InstanceSlots, WorldMatrixFromEulerAngles) {
    ModelInstance* m = mdiCreate(0, 0, 0, 0, 0);
    m->euler = Vec4{0, 0.5f, 0, 1};
    m->position = Vec4{1, 2, 3, 1};
    mdiBuildWorldMatrix(m);
    EXPECT_FLOAT_EQ(m->world.m[0][0], std::cos(0.5f));
    EXPECT_FLOAT_EQ(m->world.m[0][2], -std::sin(0.5f));
    EXPECT_FLOAT_EQ(m->world.m[3][2], 3);
    // x then y: Rx . Ry
    m->euler = Vec4{0.3f, 0.5f, 0, 1};
    mdiBuildWorldMatrix(m);
    // This element tells the order apart: Ry . Rx would give 0 here, while the next one is
    // cos(0.3) either way.
    EXPECT_NEAR(m->world.m[1][0], std::sin(0.3f) * std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(m->world.m[1][1], std::cos(0.3f), 1e-6f);
    mdiDestroy(m);
}

TEST_F(InstanceSlots, ShadowStrengthSetsTheAlphaByte) {
    // One allocation holds the block and its four vertices, which start right behind it.
    auto* block = static_cast<MeshBlock*>(memAllocAligned(1, 16, sizeof(MeshBlock) + 4 * sizeof(MeshVertex)));
    std::memset(block, 0, sizeof(MeshBlock) + 4 * sizeof(MeshVertex));
    block->flags = 4;
    block->count = 1;
    block->vertices = mem::addrOf(block + 1);
    ModelInstance* m = mdiCreate(0, 0, 0, 0, 1);
    m->enabled = 1;
    mdiSetExtraParams(m, 0, block, 10);
    // The instance sits on layer 1, yet its shadow is drawn by the layer 0 task.
    mdiAddToLayer(m, 1);
    struct Case {
        f32 factor, y;
        u8 alpha;
    } cases[] = {{0.5f, 0, 127}, {1.5f, 0, 255}, {1.0f, -100, 127}, {0.5f, -300, 25}};
    for (const Case& c : cases) {
        m->shadowFactor1 = c.factor;
        m->position.y = c.y;
        m->position.x = 5;
        mdiBuildWorldMatrix(m);
        // A value no case expects, so an alpha left from the case before cannot pass.
        block->colour[3] = 1;
        beginFrame(0);
        mdiLayer0Task();
        EXPECT_EQ(block->colour[3], c.alpha) << c.factor << " " << c.y;
    }
    const auto* v = reinterpret_cast<const MeshVertex*>(block + 1);
    // The corners lie the size 10 either side of the position: 5 - 10 = -5 in x and 0 + 10 = 10 in
    // z.
    EXPECT_EQ(v[0].x, -5);
    EXPECT_EQ(v[3].z, 10);
    m->shadowFactor1 = 0;
    block->colour[3] = 1;
    mdiLayer0Task();
    EXPECT_EQ(block->colour[3], 1);  // nothing drawn
    mdiRemoveFromLayer(m);
    mdiDestroy(m);
}

}  // namespace
