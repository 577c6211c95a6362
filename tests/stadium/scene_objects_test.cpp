// Scene objects: the VRAM moves and their limits, the layer draw order and
// batching, positions and the object-number checks.
#include "stadium_rig.h"

#include "model_samples.h"
#include "packed_writer.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_objects.h"
#include "stadium/stadium_scene.h"

#include <vector>

namespace {

using strig::Rig;

struct SceneObjects : Rig {};

std::vector<int> gOrder;
void trace(int n) { gOrder.push_back(n); }

// A table whose entry 4 spans `size4` bytes up to entry 5, both the small box model.
std::vector<u8> tableWithEntry4(u32 size4, bool withNext) {
    const std::vector<u8> m = mdlw::build(mdlw::goalFrame());
    packw::RelocBlockWriter w(26);
    std::vector<u8> four = m;
    four.resize(size4, 0);
    w.add(4, four.data(), four.size(), 64);
    if (withNext) w.add(5, m.data(), m.size(), 1);
    std::vector<u8> out = w.finish();
    while (out.size() % 64) out.push_back(0);
    return out;
}

TEST_F(SceneObjects, Entry4MovesIntoVramUpToItsBufferSize) {
    struct {
        u32 size;
        bool next, moved;
    } cases[] = {{34816, true, true}, {34817, true, false}, {0, true, true}, {0, false, false}};
    const u32 small = u32(mdlw::build(mdlw::goalFrame()).size() + 63) & ~63u;
    for (const auto& k : cases) {
        const SceneBlock t = place(tableWithEntry4(k.size ? k.size : small, k.next), true);
        stsAllocObjects();
        stsLoadObjects(t, 0, 0, 26);
        EXPECT_EQ(stsVramModelA() != nullptr, k.moved) << k.size << "/" << k.next;
        const void* model = stsObjects()[4].model.get();
        EXPECT_EQ(model == stsVramModelA(), k.moved);
        EXPECT_NE(model, nullptr);
        stsFreeObjects();
        memFree(t.p);
    }
}

TEST_F(SceneObjects, TheLayersDrawInTheirOrder) {
    ASSERT_TRUE(startSample());
    gOrder.clear();
    stsSetDrawTrace(trace);
    scnr::frame();
    stsSetDrawTrace(nullptr);
    // The sample's objects by layer: the sky, group 1 (ground, end boards), objects 4, 5, 6
    // and 7 one by one (25 is empty), the stands, the roof, then group 7 before group 6.
    const std::vector<int> want = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 19, 18};
    EXPECT_EQ(gOrder, want);
    // Without drawing or without the volatile memory held nothing is drawn.
    stsSetDrawEnabled(0);
    gOrder.clear();
    stsSetDrawTrace(trace);
    scnr::frame();
    stsSetDrawTrace(nullptr);
    EXPECT_TRUE(gOrder.empty());
}

TEST_F(SceneObjects, GroupsBatchOnlyWhatTheyDraw) {
    ASSERT_TRUE(startSample());
    stsTakeBatchCount();
    stsDrawObjectGroup(3);   // the four stands: one batch
    EXPECT_EQ(stsTakeBatchCount(), 1u);
    stsDrawObjectGroup(8);   // no object of group 8 in the sample
    EXPECT_EQ(stsTakeBatchCount(), 0u);
    stsSetObjectsVisible(8, 5, 0);
    stsDrawObjectGroup(3);
    EXPECT_EQ(stsTakeBatchCount(), 0u);
    stsShowAllObjects();
    EXPECT_TRUE(stsIsObjectVisible(8));
}

TEST_F(SceneObjects, PositionsAndNumbers) {
    ASSERT_TRUE(startSample());
    stsSetObjectPosition(5, 100, 50, -25);
    const f32* m = stsObjects()[5].matrix.m;
    EXPECT_FLOAT_EQ(m[12], -20);
    EXPECT_FLOAT_EQ(m[13], 10);
    EXPECT_FLOAT_EQ(m[14], -5);
    EXPECT_FLOAT_EQ(m[15], 1);
    // Out-of-range objects are ignored, a run is cut at the last object.
    stsSetObjectsVisible(20, 40, 0);
    stsSetObjectVisible(26, 1);
    stsSetObjectVisible(-1, 1);
    EXPECT_EQ(stsIsObjectVisible(26), 0);
    EXPECT_EQ(stsIsObjectVisible(21), 0);
    EXPECT_EQ(stsIsObjectVisible(18), 1);
    EXPECT_EQ(stsIsObjectVisible(12), 0);   // no model
    EXPECT_EQ(stsObjectVisible(12), 1);     // though its switch is on
    // Flags back from the load table; mip bytes of 14-17.
    stsClearObjectClip(18);
    stsSetObjectClip(8);
    stsResetObjectFlags();
    EXPECT_EQ(stsObjects()[18].flags, 3);
    EXPECT_EQ(stsObjects()[8].flags, 2);
    EXPECT_EQ(stsObjects()[14].mip, 254);
    EXPECT_EQ(stsObjects()[5].mip, 255);
}

}  // namespace
