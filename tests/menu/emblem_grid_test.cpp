// Emblem image cache and emblem grid over the sample image sets: keys by id
// range and size, sharing and release, the full set, cell placement with the
// shadow offset, fills, emptying and the fall-back emblem.
#include "support/emblem_rig.h"

#include "football/team_images.h"
#include "gfx2d/image_set.h"
#include "gfx2d/sprite.h"
#include "gfx2d_samples.h"
#include "menu/emblem_cache.h"
#include "menu/emblem_grid.h"
#include "menu/menu_list.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

struct Emblems : emblemrig::Rig {};

TEST_F(Emblems, KeysByRangeAndSize) {
    struct { EmblemId id; int flag, size; u32 key; } cases[] = {
        {5, 0, 0, imsImageKey(1, 5, 0)},     {5, 0, 1, imsImageKey(2, 5, 0)},   {200, 0, 1, imsImageKey(2, 56, 1)},
        {200, 1, 1, 0},                      {360, 2, 0, 29006},                 {360, 2, 1, 29156},
        {444, 2, 0, 29301},                  {445, 2, 1, 29304},                 {450, 0, 0, imsImageKey(1, 4, 2)},
        {458, 2, 0, 28990},                  {458, 2, 1, 29306},                 {459, 2, 0, 28991},
        {460, 0, 0, 0},                      {-1, 0, 0, 0},
    };
    for (auto c : cases) EXPECT_EQ(mnTeamImgFileId(c.id, c.flag, c.size), c.key) << c.id << "/" << c.size;
}

TEST_F(Emblems, SetsShareOneTextureAndReleaseIt) {
    MnTeamImgSet* a = mnTeamImgSetNew(2);
    MnTeamImgSet* b = mnTeamImgSetNew(1);
    const u32 ka = mnTeamImgAttach(a, 5, 0), kb = mnTeamImgAttach(b, 5, 0);
    ASSERT_NE(ka, 0u);
    EXPECT_EQ(ka, kb);
    EXPECT_EQ(mnTeamImgCacheCount(), 1);
    EXPECT_EQ(mnTeamImgAttach(b, 6, 0), 0u);   // all slots in use
    EXPECT_EQ(mnTeamImgDetach(a, 5, 0), 1);     // still held by b
    EXPECT_NE(mnTeamImgGetTex(b, 5, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(mnTeamImgAttach(a, 458, 0), 0u);   // no generated emblem registered
    EXPECT_EQ(mnTeamImgAttach(a, 460, 0), 0u);
    EXPECT_EQ(mnTeamImgAttach(a, -3, 0), 0u);
    EXPECT_EQ(mnTeamImgSetCount(a), 0);
    mnTeamImgSetFree(b);
    EXPECT_EQ(mnTeamImgCacheCount(), 0);
    mnTeamImgSetFree(a);
    const u8 colours[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    EXPECT_EQ(mnTeamImgSetEdit(460, 0, colours), 0);
    EXPECT_EQ(mnTeamImgSetEdit(3, 12, colours), 0);
    EXPECT_EQ(mnTeamImgSetEdit(3, 0, nullptr), 0);
}

TEST_F(Emblems, GridCellsShadowsFillsAndFallBack) {
    const f32 rect[4] = {0, 0, 50, 45};
    MnEmblemGrid* g = mnEmblemGridCreate(1, rect, 4, 3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cells[0].id, kEmblemFallback);   // every cell starts on emblem 102
    const MnEmblemCell* c = mnEmblemGridGetCell(g, 5);
    f32 e[4], s[4];
    sprGetPos(c->emblem, e);
    sprGetPos(c->shadow, s);
    EXPECT_EQ(e[0], 50.0f);
    EXPECT_EQ(e[1], 45.0f);
    EXPECT_EQ(s[0], 51.03125f);
    EXPECT_EQ(s[1], 45.890625f);
    f32 r[4];
    EXPECT_EQ(mnEmblemGridGetCellRect(g, r, 12), nullptr);   // outside the grid: nothing
    EXPECT_EQ(mnEmblemGridGetCellRect(g, r, -1), nullptr);
    ASSERT_NE(mnEmblemGridGetCellRect(g, r, 11), nullptr);
    EXPECT_EQ(r[2], 22.0f);
    mnEmblemGridFillNumbers(g, 10, 20);
    EXPECT_EQ(g->cells[11].id, 21);
    const u32 teams[5] = {68, 69, 70, 71, 500};
    mnEmblemGridSetTeams(g, teams, 5);
    EXPECT_EQ(g->cells[0].id, 1);
    EXPECT_EQ(g->cells[4].id, kEmblemFallback);   // a team without an emblem
    EXPECT_EQ(g->cells[5].id, 15);                // untouched
    // The same team again keeps its attachment; forcing re-attaches it.
    const int held = mnTeamImgSetCount(g->set);
    mnEmblemCellSetTeam(&g->cells[0], 68);
    EXPECT_EQ(mnTeamImgSetCount(g->set), held);
    mnEmblemCellSetTeamForce(&g->cells[0], 68);
    EXPECT_EQ(mnTeamImgSetCount(g->set), held);
    // Emptied by number 144, shown again without a shadow until it is switched on.
    MnEmblemCell* k = &g->cells[2];
    mnEmblemCellSetNumber(k, 144);
    EXPECT_FALSE(sprIsVisible(k->emblem));
    mnEmblemCellSetNumber(k, 7);
    EXPECT_TRUE(sprIsVisible(k->emblem));
    EXPECT_FALSE(sprIsVisible(k->shadow));
    mnEmblemCellSetShadow(k, 1);
    EXPECT_TRUE(sprIsVisible(k->shadow));
    mnEmblemGridDelete(g);
    EXPECT_EQ(mnTeamImgCacheCount(), 0);
    EXPECT_EQ(mnEmblemGridCreate(1, rect, 0, 3), nullptr);
}

}  // namespace
