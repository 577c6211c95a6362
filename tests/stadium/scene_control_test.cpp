// The scene built from the sample files through the load callbacks, its file
// choice, its teardown, and damaged containers.
#include "stadium_rig.h"

#include "gfx3d/texture_manager.h"
#include "packed_writer.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_objects.h"
#include "stadium/scene_settings.h"
#include "stadium/stadium_scene.h"

namespace {

using strig::Rig;

struct SceneControl : Rig {};

TEST_F(SceneControl, BuildAndStopGiveEveryBlockBack) {
    // The baselines are read once, before either round, so a block left over from round 0 still
    // shows in round 1. Heap 5 is compared in bytes as well as in blocks, because an equal count
    // could hide one block exchanged for a larger one.
    const s32 live1 = memGetLiveCount(1), live5 = memGetLiveCount(5);
    const u32 free5 = memHeapFreeBytes(5);
    // The second round builds on whatever the first stop left behind, so a stop that leaves stale
    // state fails here even when its counts match.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(startSample({0, false, 0, {2, 3}}));
        EXPECT_TRUE(stsIsBuilt());
        EXPECT_GT(memGetLiveCount(5), live5);
        scnr::frame();
        EXPECT_GT(stsTakeDrawnObjectCount(), 10u);
        stsStop();
        stsStop();   // a second stop finds nothing to free
        EXPECT_FALSE(stsIsBuilt());
        EXPECT_EQ(memGetLiveCount(5), live5) << round;
        EXPECT_EQ(memGetLiveCount(1), live1) << round;
        EXPECT_EQ(memHeapFreeBytes(5), free5) << round;
        EXPECT_EQ(stsObjects(), nullptr);
        EXPECT_EQ(stsGetLightSet(), nullptr);
        EXPECT_EQ(txmFind(scnw::kTexGrass), nullptr);
    }
}

TEST_F(SceneControl, StopWithNothingLoadedFreesNothing) {
    const s32 live = memGetLiveCount(5);
    stsStop();
    EXPECT_EQ(memGetLiveCount(5), live);
    for (const SceneBlock* b : {&stsBlocks().commonTextures, &stsBlocks().objectModels, &stsBlocks().sceneModels})
        EXPECT_EQ(b->p, nullptr);
}

TEST_F(SceneControl, TheConditionsChooseWhatIsRegistered) {
    struct {
        scnr::Conditions c;
        bool cold, preset;
    } cases[] = {
        {{0, false, 0, {2, 3}}, true, true},
        {{0, false, 0, {0, 3}}, false, true},    // one end without a crowd: no cold-weather file
        {{0, false, 38, {1, 1}}, true, false},   // preset 38: no preset file
        {{1, true, 0, {0, 0}}, false, true},
    };
    // Each case stops its scene before the next starts; otherwise a texture registered by an
    // earlier case could answer txmFind in a later one that expects null.
    for (const auto& k : cases) {
        ASSERT_TRUE(startSample(k.c));
        EXPECT_EQ(txmFind(scnw::kTexCold) != nullptr, k.cold) << k.c.preset;
        EXPECT_EQ(stsBlocks().coldTextures.p != nullptr, k.cold);
        EXPECT_EQ(txmFind(scnw::kBoardPanel) != nullptr, k.preset);
        EXPECT_EQ(stsBlocks().swapTable.p != nullptr, k.preset);
        // The net and variant textures are expected under all four sets of conditions, unlike the
        // cold-weather and preset ones.
        EXPECT_NE(txmFind(scnw::kTexNet), nullptr);
        EXPECT_NE(txmFind(scnw::kTexVariantFile), nullptr);
        stsStop();
    }
}

TEST_F(SceneControl, TheSceneFileReplacesObjects3_7And18) {
    ASSERT_TRUE(startSample());
    const SceneBlock& m = stsBlocks().sceneModels;
    // A model's source is told by its address: a pointer within [p, p + size) of a block came from
    // that file. Object 5 is the control and must still point into the object models.
    for (int n : {3, 7, 18}) {
        const u8* model = reinterpret_cast<const u8*>(stsObjects()[n].model.get());
        EXPECT_TRUE(model >= m.p && model < m.p + m.size) << n;
    }
    const u8* pitch = reinterpret_cast<const u8*>(stsObjects()[5].model.get());
    EXPECT_TRUE(pitch >= stsBlocks().objectModels.p && pitch < stsBlocks().objectModels.p + stsBlocks().objectModels.size);
}

TEST_F(SceneControl, ADamagedMemberStaysEmpty) {
    const std::vector<u8> good = scnw::container({packw::packZlib(std::vector<u8>(100, 7)), packw::packZlib(std::vector<u8>(64, 1))});
    // The container's words start at byte 32: the member count, the table's offset, then member
    // 0's offset, itself counted from byte 32. The huge values also probe the arithmetic:
    // 0x40000000 entries of four bytes make 2^32, which is 0 in 32 bits.
    struct {
        const char* what;
        size_t at;
        u32 value;
    } cases[] = {
        {"member offset past the end", 32 + 8, 0x7fffffff},
        {"member table past the end", 32 + 4, 0x10000},
        {"stored size past the end", 0, 0},   // patched below: member 0's stored size
        {"count of members huge", 32, 0x40000000},
    };
    for (const auto& k : cases) {
        std::vector<u8> bad = good;
        // An `at` of 0 marks the case whose position depends on the packing: member 0's offset is
        // read from the good container, and its stored size lies 4 bytes into the member.
        if (k.at) strig::put32(bad, k.at, k.value);
        else strig::put32(bad, 32 + rdU32(good.data() + 32 + 8) + 4, 0x100000);
        const SceneBlock b = place(bad);
        SceneBlock m = stsExpandMember(b.p, b.size, 0, false);
        EXPECT_EQ(m.p, nullptr) << k.what;
        memFree(b.p);
    }
    // The undamaged container must expand, or a function that returned null for everything would
    // pass the loop above.
    const SceneBlock b = place(good);
    SceneBlock m0 = stsExpandMember(b.p, b.size, 0, false), m1 = stsExpandMember(b.p, b.size, 1, false);
    ASSERT_NE(m0.p, nullptr);
    EXPECT_EQ(m0.size, 100u);
    EXPECT_EQ(m0.p[99], 7);
    EXPECT_EQ(m1.size, 64u);
    EXPECT_EQ(stsExpandMember(b.p, b.size, 2, false).p, nullptr);   // no such member
    stsFreeBlock(m0);
    stsFreeBlock(m1);
}

TEST_F(SceneControl, ThePropSetTurnsItsItemTableIntoAddresses) {
    ASSERT_TRUE(startSample());
    stsLoadPropSet(0);
    const u8* a = static_cast<const u8*>(stsPropSetItem(0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(rdU32(a), 40u);   // the first shot's duration
    EXPECT_EQ(stsPropSetItem(3), nullptr);
    // Set 3 is loaded straight over set 0, with no free between them.
    stsLoadPropSet(3);
    ASSERT_NE(stsPropSetItem(1), nullptr);
    EXPECT_EQ(rdU32(static_cast<const u8*>(stsPropSetItem(1))), 40u);
    stsFreePropSet();
    EXPECT_EQ(stsPropSetItem(0), nullptr);
}

}  // namespace
