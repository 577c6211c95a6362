// The players' scene object kinds: the shirt's model number, the pitch end
// turned for side 1, and the silhouette copied from a match player.
#include "console/kernel.h"
#include "console/memory.h"
#include "football/kits.h"
#include "football/match_conditions.h"
#include "football/match_team_data.h"
#include "gfx3d/model_instance.h"
#include "players/character_record.h"
#include "players/kit_scene_kinds.h"
#include "program/hooks.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/system.h"
#include "stadium/scene_instances.h"
#include "stadium/scene_kinds.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_settings.h"
#include "stadium/scene_blocks.h"
#include "gfx3d/model_data.h"
#include "character_samples.h"
#include "runtime/file_loader.h"
#include "scene_kind_samples.h"
#include <vector>
#include <cstring>
#include "support/character_rig.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

class KitSceneKinds : public ::testing::Test {
protected:
    void SetUp() override { rig::bootCharacters(); }
    void TearDown() override { rig::haltCharacters(); }
};

TEST_F(KitSceneKinds, ShirtVariantsBySpecialKitTeamAndCold) {
    const u8 side = 1;
    struct {
        u8 special;
        u16 team;
        f32 temperature;
        u8 expect;
    } cases[] = {{2, 0, 25.0f, 30}, {2, 0, 5.0f, 31}, {1, 0, 5.0f, 29}, {3, 0, 25.0f, 32}, {7, 0, 25.0f, side},
                 {0, 0, 5.0f, 12},  {0, 0, 25.0f, 5},  {0, 400, 5.0f, 8}};
    for (auto c : cases) {
        tkitSetSpecialKit(side, c.special);
        mtdLoadSideTactics(side, c.team);
        ASSERT_EQ(mtdSideTeamId(side), c.team);
        cndSetTemperature(c.temperature);
        EXPECT_EQ(chrSceneShirtVariant(&side), c.expect) << int(c.special) << " " << c.team << " " << c.temperature;
    }
    tkitSetSpecialKit(side, 0);
    EXPECT_EQ(chrShirtModelOfTeam(0), 5);
    EXPECT_EQ(chrShirtModelOfTeam(400), 1);
}

TEST_F(KitSceneKinds, ThePitchEndIsMirroredAndTurnedForSideOne) {
    constexpr f32 pi = std::numbers::pi_v<f32>;
    struct {
        u8 side;
        f32 x, angle;
    } cases[] = {{0, 2816.0f, 3 * pi / 4}, {1, -2816.0f, -pi / 4}};
    for (auto c : cases) {
        SceneKindObject o{};
        o.instance.set(mdiCreate(0, 0, 0, 0, 0));
        chrScenePitchEndSetup(&o, &c.side);
        const ModelInstance* in = o.instance.get();
        EXPECT_FLOAT_EQ(in->position.x, c.x);
        EXPECT_FLOAT_EQ(in->position.y, 0.0f);
        EXPECT_FLOAT_EQ(in->position.z, 2022.4f);
        EXPECT_FLOAT_EQ(in->euler.x, pi);
        EXPECT_NEAR(in->euler.y, c.angle, 1e-6f);
        EXPECT_FLOAT_EQ(in->euler.z, 0.0f);
    }
}

TEST_F(KitSceneKinds, TheSilhouetteCopiesMatchActorTwoWithoutArguments) {
    CharacterRecord* two = chrCreate(2);
    mdiDestroy(two->instance.get());
    two->instance.set(mdiCreate(1, 2, 1, 1, 2));
    SceneKindObject o{};
    o.cleared = 7;
    chrSceneSilhouetteSetup(&o, nullptr);
    const ModelInstance* in = o.instance.get();
    ASSERT_NE(in, nullptr);
    EXPECT_NE(in, two->instance.get());
    EXPECT_EQ(in->partCount, 2);
    EXPECT_EQ(o.cleared, 0u);
    EXPECT_EQ(in->enabled, 0);
    EXPECT_EQ(in->drawnPart.get(), in->parts.get() + 1);
    EXPECT_EQ(in->subs.get()[0].part, 16);
    EXPECT_NE(in->preDraw, 0u);
}

// The scene's kind table as the program fills it: the variant picks the
// kind's model, the set-up places the instance, and the objects go with the scene.
TEST_F(KitSceneKinds, TheScenesKindTableMakesThePlayersObjects) {
    CharacterRecord* two = chrCreate(2);
    mdiDestroy(two->instance.get());
    two->instance.set(mdiCreate(1, 2, 1, 1, 2));
    // kind 38's two models: dry and wet
    const std::vector<u8> bytes = mdlw::build(chrw::kitPart(0, 0, 2));
    u32* models = static_cast<u32*>(memAllocAny(8));
    for (int i = 0; i < 2; ++i) {
        void* m = memAllocAligned(1, 64, u32(bytes.size()));
        std::memcpy(m, bytes.data(), bytes.size());
        models[i] = mem::addrOf(m);
    }
    SceneObjectKind k = *stsObjectKind(38);
    ASSERT_NE(k.setup, 0u);
    k.models = mem::addrOf(models), k.modelCount = 2;
    stsSetObjectKind(38, k);
    // light data: the settings record at 12 allows rain on the pitch (byte 2)
    std::vector<u8> light(12 + kSceneSettingsBytes + kLightSetBytes, 0);
    const u32 at[3] = {12, 12 + kSceneSettingsBytes, 12 + kSceneSettingsBytes};
    std::memcpy(light.data(), at, sizeof at);
    light[12 + 2] = 1;
    stsSetLightData(SceneBlock{light.data(), u32(light.size())});
    for (int wet : {0, 1}) {
        stsReleaseKindObjects();
        stsSetConditions(0, wet, 0, 0);
        ASSERT_EQ(stsIsRainOnPitch(), wet);
        const u8 side = 1;
        SceneKindObject* o = stsCreateKindObject(38, &side, 0);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(stsKindObjectVariant(o), wet);
        const ModelInstance* in = o->instance.get();
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(mem::addrOf(in->parts.get()[0].model.get()), models[wet]);
        EXPECT_FLOAT_EQ(in->position.x, -2816.0f);
        EXPECT_EQ(in->inList, 1);
    }
    // the match list: the silhouette of actor 2, each side's shirt and pitch end
    const SceneKindPlacement list[] = {{36, 0, {0, 2, 0, 0}, {}}, {37, 0, {0, 0, 0, 0}, {}}, {38, 5, {1, 0, 0, 0}, {}}, {39, 0, {}, {}}};
    stsSetSceneKindList(list, 4);
    stsCreateSceneKindObjects();
    ASSERT_EQ(stsKindObjectCount(), 3);   // kind 39 has no set-up of its own
    const ModelInstance* silhouette = stsKindObject(0)->instance.get();
    ASSERT_NE(silhouette, nullptr);
    EXPECT_EQ(silhouette->partCount, 2);
    EXPECT_EQ(silhouette->enabled, 0);
    EXPECT_EQ(stsKindObject(1)->instance.get(), nullptr);   // kind 37 without models
    EXPECT_FLOAT_EQ(stsKindObject(2)->instance.get()->position.z, -2022.4f);
    stsReleaseKindObjects();
    stsSetLightData(SceneBlock{nullptr, 0});
    EXPECT_EQ(stsKindObjectCount(), 0);
    EXPECT_EQ(stsKindObject(0), nullptr);
    k.models = 0, k.modelCount = 0;
    stsSetObjectKind(38, k);
}

// The match's model block of kinds 37 and 38 (a count, the table's offset,
// one offset per entry): kept only whole, each entry a model; the kinds'
// lists then point into its table, the shirt's cold variants at the
// long-sleeved model.
TEST_F(KitSceneKinds, TheKindsModelBlockIsKeptOnlyWhole) {
    const std::vector<u8> sound = skindw::modelFile();
    ASSERT_EQ(rdU32(sound.data()), kSceneKindModels);
    ASSERT_EQ(rdU32(sound.data() + 4), 8u);
    struct {
        const char* what;
        u32 at, value;   // a word of the block changed first; at 0xFFFF: none
        bool kept;
    } cases[] = {
        {"sound", 0xFFFF, 0, true},
        {"too few entries", 0, kSceneKindModels - 1, false},
        {"an empty entry", 8 + 4 * 35, 0, false},
        {"an entry past the end", 8 + 4 * 20, u32(sound.size()) + 64, false},
        {"an entry on the table", 8 + 4 * 34, 8, false},
    };
    for (const auto& c : cases) {
        void* block = memAllocAligned(1, 64, u32(sound.size()));
        ASSERT_NE(block, nullptr);
        std::memcpy(block, sound.data(), sound.size());
        if (c.at != 0xFFFF) wrU32(static_cast<u8*>(block) + c.at, c.value);
        FileLoadResult r{};
        r.fileId = kSceneKindModelFile, r.data = mem::addrOf(block), r.size = u32(sound.size());
        chrSceneKindModelsOnLoaded(&r);
        EXPECT_EQ(chrSceneKindModelsInstall(), c.kept ? 1 : 0) << c.what;
        if (c.kept) {
            const SceneObjectKind* shirt = stsObjectKind(37);
            const SceneObjectKind* end = stsObjectKind(38);
            ASSERT_EQ(shirt->modelCount, kShirtModels);
            ASSERT_EQ(end->modelCount, kPitchEndModels);
            const u32* s = mem::ptr<const u32>(shirt->models);
            const u32* e = mem::ptr<const u32>(end->models);
            EXPECT_EQ(s[12], s[8]);    // cold club shirts
            EXPECT_NE(s[12], s[5]);    // a warm one
            EXPECT_EQ(s[33], s[8]);    // special kit 3, cold
            EXPECT_EQ(s[32], s[0]);
            EXPECT_NE(e[0], e[1]);     // dry and wet
            EXPECT_EQ(e[0], mem::addrOf(block) + rdU32(sound.data() + 8 + 4 * 34));
        }
        chrReleaseSceneKindModels();
        EXPECT_EQ(stsObjectKind(37)->modelCount, 0u) << c.what;
        EXPECT_EQ(stsObjectKind(38)->models, 0u) << c.what;
    }
}

}  // namespace
