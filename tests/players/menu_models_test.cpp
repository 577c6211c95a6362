// The menus' 3D players: slots over the match actors, their view nodes with
// clip and offset, the one-time texture load and the side's team.
#include "support/character_rig.h"

#include "gfx2d/render_queue.h"
#include "gfx3d/texture_manager.h"
#include "match/match_actors.h"
#include "players/menu_models.h"
#include "players/player_pose.h"
#include "runtime/file_loader.h"
#include "runtime/settings.h"
#include "screens/setup/setup_flow.h"

#include <gtest/gtest.h>

namespace {

class MenuModels : public ::testing::Test {
protected:
    void SetUp() override {
        rig::bootCharacters();
        rqInitScreen();
        pmdInit();
    }
    void TearDown() override { rig::haltCharacters(); }
};

TEST_F(MenuModels, IndicesAddressActorsButKeepTheirOwnNodes) {
    EXPECT_EQ(mmsActorOf(255), 1u);
    EXPECT_EQ(mmsActorOf(24), 1u);
    EXPECT_EQ(mmsActorOf(22), 22u);
    mmsShow(255);
    mmsShow(1);
    mmsShow(24);
    ASSERT_NE(mmsViewNode(255), nullptr);
    ASSERT_NE(mmsViewNode(1), nullptr);
    ASSERT_NE(mmsViewNode(24), nullptr);
    EXPECT_NE(mmsViewNode(255), mmsViewNode(1));
    EXPECT_EQ(chrByIndex(1)->shown, 1);
    EXPECT_EQ(chrByIndex(1)->alwaysVisible, 1);
    EXPECT_EQ(mchActor(1)->controller->shown, 1);
    // a second show keeps the one node
    MenuViewNode* first = mmsViewNode(1);
    mmsShow(1);
    EXPECT_EQ(mmsViewNode(1), first);
    int nodes = 0;
    for (u32 k : {255u, 1u, 24u}) nodes += mmsViewNode(k) ? 1 : 0;
    EXPECT_EQ(nodes, 3);
    mmsRelease(1);
    EXPECT_EQ(mmsViewNode(1), nullptr);
    EXPECT_NE(mmsViewNode(255), nullptr);
    EXPECT_EQ(chrByIndex(1)->shown, 0);
}

TEST_F(MenuModels, ClipRectanglesAreScreenCentredAndNeedANode) {
    const f32 rect[4] = {-100.5f, -50.2f, 200.9f, 100.0f};
    mmsSetViewClip(3, rect);
    EXPECT_EQ(mmsViewNode(3), nullptr);
    mmsShow(3);
    mmsSetViewClip(3, rect);
    const MenuViewNode* n = mmsViewNode(3);
    ASSERT_NE(n, nullptr);
    EXPECT_NE(n->clip, 0u);
    EXPECT_EQ(n->flags & 1, 1u);
    const s16 want[4] = {139, 85, 200, 100};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(n->rect[k], want[k]) << k;
    cfgSet(2, 1);
    mmsSetViewClip(3, rect);
    EXPECT_EQ(n->rect[1], 117);
    cfgSet(2, 0);
    const f32 offset[4] = {12, -8, 0, 0};
    mmsSetViewOffset(3, offset);
    EXPECT_EQ(n->flags, 3u);
    mmsClearViewClip(3);
    mmsClearViewOffset(3);
    EXPECT_EQ(n->flags, 0u);
    EXPECT_EQ(n->clip, 0u);
}

TEST_F(MenuModels, TheMenuTextureLoadsOnceUntilTheSceneIsReleased) {
    constexpr FileId kTexture = 0x103ED;
    EXPECT_EQ(fileIsDone(kTexture), 1);
    mmsAcquire(2, 1, 1);
    EXPECT_EQ(fileIsDone(kTexture), 0) << "requested";
    fileCancel(kTexture);
    mmsAcquire(3, 1, 1);
    EXPECT_EQ(fileIsDone(kTexture), 1) << "not again";
    mmsAcquire(3, 1, 0);
    mmsAcquire(3, 1, 2);
    EXPECT_EQ(fileIsDone(kTexture), 1);
    mmsReleaseAll();
    mmsAcquire(2, 1, 1);
    EXPECT_EQ(fileIsDone(kTexture), 0) << "again after the release";
    fileCancelAll();
}

// The slots' texture ids share the registry with glyph pages (font 1's
// first pages are 30000-30049) and other screens' textures: the release
// drops the scene's own texture and leaves every other.
TEST_F(MenuModels, TheReleaseDropsOnlyTheScenesOwnTexture) {
    const auto texture = [](u32 id) { return txmCreate(nullptr, id, kTexKindT4, 16, 16); };
    const auto arrive = [](TexImage* t) {
        FileLoadResult r{};
        r.fileId = 0x103ED;
        r.data = mem::addrOf(t);
        r.size = t->totalSize;
        mmsOnSceneTexture(&r);
    };
    TexImage* page = texture(30001);   // a glyph page of font 1
    ASSERT_EQ(txmRegister(page), 0);
    arrive(texture(30000));
    ASSERT_NE(txmFind(30000), nullptr);
    mmsShow(0);
    mmsRelease(0);   // drops texture 30001 of slot 0
    EXPECT_EQ(txmFind(30001), page);
    mmsReleaseAll();
    EXPECT_EQ(txmFind(30000), nullptr) << "the scene's texture goes with the scene";
    EXPECT_EQ(txmFind(30001), page);
    EXPECT_EQ(page->id, 30001u) << "not freed";

    // A scene texture whose id another texture holds is not registered and stays the other's.
    TexImage* other = texture(30000);
    ASSERT_EQ(txmRegister(other), 0);
    arrive(texture(30000));
    EXPECT_EQ(txmFind(30000), other);
    mmsReleaseAll();
    EXPECT_EQ(txmFind(30000), other);
}

TEST_F(MenuModels, SideTeamsAndTheSceneReset) {
    mmsSetSideTeam(0, 353);
    EXPECT_EQ(mstSetup()->teamId[0], 361);
    mmsSetSideTeam(1, 70);
    EXPECT_EQ(mstSetup()->teamId[1], 70);
    mstSetup()->sideKitChoice[0] = 5;
    mchActor(4)->facing = 7;
    mmsResetAll();
    EXPECT_EQ(mstSetup()->teamId[0], 0xFFFF);
    EXPECT_EQ(mstSetup()->teamId[1], 0xFFFF);
    EXPECT_EQ(mstSetup()->sideKitChoice[0], 0);
    EXPECT_EQ(mstSetup()->night, 1);
    EXPECT_EQ(mchActor(4)->facing, 0xC000);
}

}  // namespace
