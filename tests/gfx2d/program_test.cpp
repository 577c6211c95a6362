// The 2D layer inside the running program on the sample disc: texture files
// and an image set load through the file loader during the game flow, and a
// sprite list and an image group are drawn by the frame's layer passes.
#include "gfx2d/image_set.h"
#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/texture_names.h"
#include "backdrop_art.h"
#include "gfx2d_samples.h"
#include "support/program_rig.h"

#include <gtest/gtest.h>

namespace {

struct Seen {
    int titleTex = 0, menuFileKept = 0, menuTexMade = 0, setLoaded = 0, groupMade = 0;
    u16 spritePixel = 0, groupPixel = 0;
};
Seen gSeen;
SpriteList* gList = nullptr;
ImageSpriteGroup* gGroup = nullptr;

using rig::shownPixel;

void hook(u32 frame) {
    if (frame == 40) {
        txhFileLoadCur(g2dw::kSampleTitleTexFile);
        txhFileLoadKeep(g2dw::kSampleMenuTexFile, nullptr);
        imsLoadCur(1);
    }
    if (frame == 100) {
        gSeen.titleTex = txhFind(g2dw::kSampleTitleTexId) != nullptr;
        TexFile* menu = txhFileFind(g2dw::kSampleMenuTexFile);
        gSeen.menuFileKept = menu && menu->image;
        gSeen.menuTexMade = txhFileCreateOne(menu, txhIdByName("mn_parts"), -1);
        gSeen.setLoaded = imsIsLoaded(1);
        // Layer 1 lies over the fades and indicators.
        gList = sprListNew();
        sprListSetKind(gList, SPR_TEXTURED);
        sprListSetLayer(gList, 1);
        Sprite* s = sprListAdd(gList);
        const f32 r[4] = {-200, -100, 64, 64};
        sprSetRect(s, r);
        sprSetTexture(s, txhFind(g2dw::kSampleTitleTexId));
        gGroup = imsGroupNew();
        ImageSprite* is = imsGroupAdd(gGroup, 1, 0, 0);
        gSeen.groupMade = is != nullptr;
        imsSpriteSetVisible(is, 1);
        const f32 gp[4] = {100, -16, 100, 0};
        imsGroupSetPos(gGroup, gp);
    }
    if (frame == 102) {
        gSeen.spritePixel = shownPixel(240 - 200 + 40, 136 - 100 + 40);
        gSeen.groupPixel = shownPixel(240 + 100 + 16, 136);
        sprListFree(gList);
        imsGroupFree(gGroup);
        txhFileUnload(g2dw::kSampleMenuTexFile);
        txhFileUnload(g2dw::kSampleTitleTexFile);
        imsUnload(1);
    }
}

TEST(Program, TheFrameLoadsAndDrawsTheTwoDSamples) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    EXPECT_EQ(rig::runProgram(disc, 110, hook), 0);
    EXPECT_EQ(gSeen.titleTex, 1);
    EXPECT_EQ(gSeen.menuFileKept, 1);
    EXPECT_EQ(gSeen.menuTexMade, 1);
    EXPECT_EQ(gSeen.setLoaded, 1);
    EXPECT_EQ(gSeen.groupMade, 1);
    // The title texture, 512 x 256 over the 64 x 64 sprite: its pixel (40, 40)
    // shows the backdrop's texels about (324, 162), filtered and dithered.
    const texw::Picture back = artw::indexedPicture(artw::nightStadium, 512, 256);
    int want[3] = {0, 0, 0};
    for (int y = 161; y <= 162; ++y)
        for (int x = 323; x <= 324; ++x)
            for (int c = 0; c < 3; ++c) want[c] += int(back.at(x, y) >> (8 * c) & 255) / 4;
    const int r = (gSeen.spritePixel & 31) << 3, g = ((gSeen.spritePixel >> 5) & 31) << 3, b = ((gSeen.spritePixel >> 10) & 31) << 3;
    EXPECT_NEAR(r, want[0], 12);
    EXPECT_NEAR(g, want[1], 12);
    EXPECT_NEAR(b, want[2], 12);
    EXPECT_GT(g, r + 40) << "the pitch, green";
    EXPECT_NE(gSeen.groupPixel & 0x7fff, 0u);
}

}  // namespace
