// Model blocks: the reader's checks against fixtures laid out byte by byte from
// the block's table, and the work area's layout and setters.
#include "model_test_support.h"

#include <functional>

using namespace mdltest;

namespace {

constexpr u32 kAt = 0x09800000;   // 64-byte aligned, outside the heap

// Offsets count from the block's start, so a field of the mesh record is written at kMesh plus its
// place in the record.
void w32(u32 off, u32 v) { wrU32(mem::ptr<u8>(kAt + off), v); }
void w16(u32 off, u16 v) { wrU16(mem::ptr<u8>(kAt + off), v); }
void wf(u32 off, f32 v) { std::memcpy(mem::ptr<u8>(kAt + off), &v, 4); }

// One joint, one slot, one part, one mesh of three unindexed vertices (16-byte
// stride: u16 uv, s16 normal, s16 position), a morph base of two vertices and
// one target with one delta; 0x300 bytes.
constexpr u32 kSize = 0x300;
constexpr u32 kMesh = 0x180;
void writeFixture() {
    // Zeroing wipes the previous case's edit and leaves 0 in every field not set below, such as
    // the mesh's slot and part.
    std::memset(mem::ptr<u8>(kAt), 0, kSize);
    w32(0, 0xffff0001);
    w32(8, 0x100);     // initial joint matrices
    w32(12, 1);        // joints
    w32(16, 0x140);    // parents
    w32(32, 1);        // meshes
    w32(36, kMesh);
    w32(56, 1);        // slots
    w32(60, 0x148);
    w32(64, 1);        // parts
    w32(68, 2);        // morph vertices
    w32(72, 0x150);
    w32(76, 1);        // morph targets
    w32(80, 0x160);
    // A row of four floats plus one more is 20 bytes, so the ones land at 0x100, 0x114, 0x128 and
    // 0x13C: the diagonal of an identity matrix.
    for (int i = 0; i < 4; ++i) wf(0x100 + 20 * u32(i), 1.0f);
    w16(0x140, 0xffff);
    w32(0x148, 0x4D000003);
    w32(0x160, 1);     // one delta
    w32(0x164, 0x168);
    // The three s16 movements before the index stay 0. Index 1 is the last one two morph vertices
    // allow.
    w16(0x168 + 6, 1); // of morph vertex 1
    w32(kMesh + 0, 0x100);   // record size
    // Offsets in a mesh record count from the record: the vertices start at 0x180 + 0xA0 = 0x220
    // and, at 3 x 16 bytes, end at 0x250.
    w32(kMesh + 8, 0xA0);    // vertices
    w32(kMesh + 16, 3);      // count
    w32(kMesh + 20, 1);      // morph ranges
    w32(kMesh + 24, 0x98);
    w32(kMesh + 28, 1);      // joint bones
    w32(kMesh + 32, 0x90);
    w16(kMesh + 94, 16);     // stride
    w16(kMesh + 0x98 + 4, 2);   // range {0, 0, 2}
}

TEST(ModelBlockCheck, FixtureCasesFromTheTable) {
    mem::init();
    mem::reset();
    // `change` edits a fresh fixture, `size` is the length told to the reader, which may be less
    // than was written, and `ok` is the expected answer.
    struct Case {
        const char* what;
        std::function<void()> change;
        u32 size;
        int ok;
    };
    // Several rows sit just past a limit. The short block is 0x180 + 0xA0 + 40 = 584 bytes, 8 less
    // than the vertices' end at 592; index 3 is one past three vertices, while index 2 passes.
    // Offsets like 0xFFFFFF00 need their own rows because a 32-bit sum wraps: 0x180 + 0xFFFFFF00
    // gives 0x80, which looks as if it were inside the block.
    const Case cases[] = {
        {"as laid out", [] {}, kSize, 1},
        {"block shorter than its vertices", [] {}, kMesh + 0xA0 + 40, 0},
        {"shorter than the header", [] {}, 100, 0},
        {"work-area tag", [] { w32(0, kMdlWorkTag); }, kSize, 0},
        {"any tag with the upper half all ones", [] { w32(0, 0xffff1234); }, kSize, 1},
        {"mesh offset past the block", [] { w32(36, kSize); }, kSize, 0},
        {"vertex count past the block", [] { w32(kMesh + 16, 100); }, kSize, 0},
        {"joint index past the joints", [] { w16(kMesh + 0x90, 1); }, kSize, 0},
        {"nine bones", [] { w32(kMesh + 28, 9); }, kSize, 0},
        {"slot past the slot table", [] { w32(kMesh + 52, 1); }, kSize, 0},
        {"part past the parts", [] { *mem::ptr<u8>(kAt + kMesh + 67) = 1; }, kSize, 0},
        {"more joints than the scratch holds", [] { w32(12, 65); }, kSize, 0},
        {"more morph vertices than the scratch holds", [] { w32(68, 257); }, kSize, 0},
        {"morph delta past the morph vertices", [] { w16(0x168 + 6, 2); }, kSize, 0},
        {"morph range past the mesh", [] { w16(kMesh + 0x98 + 2, 2); }, kSize, 0},
        {"negative delta count", [] { w32(0x160, 0xffffffff); }, kSize, 0},
        {"index list with an index past the vertices", [] { w32(kMesh + 12, 0x40); w16(kMesh + 92, 3); w16(kMesh + 0x40 + 4, 3); }, kSize, 0},
        {"indexed within its vertices", [] { w32(kMesh + 12, 0x40); w16(kMesh + 92, 3); w16(kMesh + 0x40 + 4, 2); }, kSize, 1},
        {"bounds past the block", [] { w32(96, kSize - 64); }, kSize, 0},
        {"offsets that wrap around", [] { w32(kMesh + 8, 0xFFFFFF00u); }, kSize, 0},
        {"joint list offset that wraps past 4 GB", [] { w32(kMesh + 32, 0xFFFFFF00u); }, kSize, 0},
        {"initial joint matrix with a NaN", [] { w32(0x100 + 4, 0x7FC00000u); }, kSize, 0},
        {"second mesh behind a zero-size record", [] { w32(32, 2); w32(kMesh, 0); }, kSize, 0},
        // drawing writes the vertices: they may not lie over what it reads
        {"vertices over their own record", [] { w32(kMesh + 8, 0x10); }, kSize, 0},
        {"vertices over their joint list and morph ranges", [] { w32(kMesh + 8, 0x90); }, kSize, 0},
        {"morph base over the header", [] { w32(72, 0x30); }, kSize, 0},
    };
    for (const Case& c : cases) {
        // Laying the fixture out again before the change keeps the rows independent of one another
        // and of their order.
        writeFixture();
        c.change();
        EXPECT_EQ(mdlCheckBlock(mem::ptr<void>(kAt), c.size), c.ok) << c.what;
    }
}

struct ModelWorkArea : ModelRig {};

// Two parts, three slots (two with one texture id), one morph target, four joints.
mdlw::Model counted() {
    mdlw::Model m;
    // Joint j hangs from j - 1, so the parents run -1, 0, 1, 2. The translations differ so that a
    // matrix copied to the wrong joint shows.
    for (int j = 0; j < 4; ++j) m.joints.push_back({mdlw::translate(float(j), 2.0f * float(j), 0), s16(j - 1)});
    m.slots = {11, 22, 11};
    m.parts = 2;
    m.morphBase = {{0, 0, 0}};
    m.morphTargets = {{{1, 1, 1, 0}}};
    mdlw::Mesh mesh;
    mesh.joints = {0};
    mesh.box(0, 0, 0, 1, 1, 1);
    m.meshes.push_back(mesh);
    return m;
}

TEST_F(ModelWorkArea, SizesAndBuild) {
    const ModelData* m = load(counted());
    EXPECT_EQ(mdlWorkSizeShared(m), 116u);
    // 116 bytes round up to 128, the next multiple of 64, and four joint matrices of 64 bytes
    // follow: 128 + 256 = 384. The shared size leaves those matrices out.
    EXPECT_EQ(mdlWorkSize(m), 384u);
    EXPECT_EQ(mdlPartCount(m), 2);
    EXPECT_EQ(mdlMorphCount(m), 1);
    EXPECT_EQ(mdlJointCount(m), 4);
    EXPECT_EQ(mdlJointTable(m)[0], -1);
    EXPECT_EQ(mdlJointTable(m)[3], 2);
    auto* w = static_cast<ModelWork*>(memAllocAligned(1, 64, mdlWorkSize(m)));
    // With 0xAB everywhere first, the zeros checked below must have been written by mdlBuildWork
    // and cannot be left from fresh memory.
    std::memset(w, 0xAB, mdlWorkSize(m));
    mdlBuildWork(m, w);
    EXPECT_EQ(w->tag, kMdlWorkTag);
    EXPECT_EQ(mdlPartVisible(w, 0), 1);
    EXPECT_EQ(mdlPartVisible(w, 1), 1);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(w->texOverrides.get()[s], 0u);
        EXPECT_EQ(w->paletteOverrides.get()[s], 0u);
        EXPECT_EQ(mdlSlotUvOn(w, s), 0);
    }
    EXPECT_EQ(w->morphWeights.get()[0], 0.0f);
    EXPECT_EQ(w->patchDivU, 3u);
    EXPECT_EQ(w->patchDivV, 3u);
    EXPECT_EQ(mem::addrOf(mdlWorkMatrices(w)) % 64, 0u);
    EXPECT_LE(mem::addrOf(mdlWorkMatrices(w) + 4), mem::addrOf(w) + mdlWorkSize(m));
    EXPECT_EQ(std::memcmp(mdlWorkMatrices(w), mdlAt(m, m->jointMatrices), 4 * 64), 0);
    EXPECT_EQ(mdlIsModel(reinterpret_cast<const ModelData*>(w)), 0);
}

TEST_F(ModelWorkArea, NoInitialMatricesLeavesTheWorkMatrices) {
    mdlw::Model src = counted();
    src.initialMatrices = false;
    const ModelData* m = load(src);
    auto* w = static_cast<ModelWork*>(memAllocAligned(1, 64, mdlWorkSize(m)));
    mdlBuildWork(m, w);
    ScePspFMatrix4* mats = mdlWorkMatrices(w);
    // 7 is a mark that the second build must leave alone, as the model has no matrices to put
    // there.
    mats[2].m[5] = 7.0f;
    mdlBuildWork(m, w);
    EXPECT_EQ(mdlWorkMatrices(w)[2].m[5], 7.0f);
    // A copy that follows another's skeleton uses its matrices.
    auto* follower = static_cast<ModelWork*>(memAllocAligned(1, 64, mdlWorkSizeShared(m)));
    // The follower keeps the pointer and no copy, so the matrices in w must stay allocated while
    // the follower is in use.
    mdlBuildWorkShared(m, follower, mats);
    EXPECT_EQ(mdlWorkMatrices(follower), mats);
}

TEST_F(ModelWorkArea, SlotSettersTakeTheFirstSlotOfATexture) {
    const ModelData* m = load(counted());
    ModelWork* w = workFor(m);
    EXPECT_EQ(mdlUsesTexture(m, 22), 1);
    EXPECT_EQ(mdlUsesTexture(m, 33), 0);
    mdlSetSlotTexture(m, w, 11, 99);
    // Slots 0 and 2 both name texture 11; the setter changes slot 0 and leaves slot 2 at 0.
    EXPECT_EQ(w->texOverrides.get()[0], 99u);
    EXPECT_EQ(w->texOverrides.get()[2], 0u);
    mdlSetSlotPalette(m, w, 22, 5);
    EXPECT_EQ(w->paletteOverrides.get()[1], 5u);
    mdlSetSlotTextureAndPalette(m, w, 22, 6);
    EXPECT_EQ(w->texOverrides.get()[1], 6u);
    EXPECT_EQ(w->paletteOverrides.get()[1], 6u);
    mdlSetSlotTexture(m, w, 33, 1);   // no slot uses 33: nothing
    mdlSetSlotUvOn(m, w, 33, 1);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(mdlSlotUvOn(w, s), 0);

    // Slots without a matrix of their own all answer with one common identity matrix, which is
    // handed out as const.
    const ScePspFMatrix4* shared = mdlSlotUvMatrix(w, 2);
    EXPECT_EQ(shared->m[0], 1.0f);
    EXPECT_EQ(shared->m[12], 0.0f);
    EXPECT_EQ(mdlSlotUvMatrixFor(m, w, 33), nullptr);
    // Asking for a matrix to write makes one for slot 0, the first with texture 11. Slot 2 has the
    // same texture but stays on the common matrix.
    ScePspFMatrix4* own = mdlSlotUvMatrixFor(m, w, 11);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(mem::addrOf(own) % 64, 0u);
    EXPECT_EQ(own->m[5], 1.0f);
    EXPECT_EQ(mdlSlotUvMatrix(w, 0), own);
    EXPECT_NE(mdlSlotUvMatrix(w, 2), own);
    EXPECT_EQ(mdlSlotUvMatrixFor(m, w, 11), own);   // made once
    mdlSetSlotUvOn(m, w, 11, 1);
    EXPECT_EQ(mdlSlotUvOn(w, 0), 1);
    // Freeing also switches the slot's uv off and points it back at the common matrix, so no
    // pointer to the freed one remains.
    mdlFreeWork(m, w);
    EXPECT_EQ(mdlSlotUvOn(w, 0), 0);
    EXPECT_EQ(mdlSlotUvMatrix(w, 0), shared);
    mdlFreeWork(nullptr, w);
    mdlFreeWork(m, nullptr);
}

TEST_F(ModelWorkArea, SampleModelsPassTheCheck) {
    for (const mdlw::Model& m : {mdlw::football(), mdlw::pitch(), mdlw::goalFrame(), mdlw::figure()}) {
        const std::vector<u8> b = mdlw::build(m);
        void* p = place(b);
        EXPECT_EQ(mdlCheckBlock(p, u32(b.size())), 1);
        // The same block declared 64 bytes shorter must fail, so callers have to pass the whole
        // built length.
        EXPECT_EQ(mdlCheckBlock(p, u32(b.size()) - 64), 0);
    }
}

}  // namespace
