// The menus' kit previews: the team picture cache's choice of entry, design
// cells composed at their places with their index shifts, and the bank kits'
// pieces from the team's kit picture.
#include "football/db_rig.h"

#include "football/kits.h"
#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "kit_sheet_samples.h"
#include "players/kit_previews.h"
#include "players/kit_previews_page.h"
#include "runtime/file_loader.h"

#include <cstring>

#include <vector>

namespace {

using namespace dbrig;

class Previews : public Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        install();
        txmInit();
    }
    static TexImage* tex(u32 id, int w, int h, u8 fill) {
        TexImage* t = txmCreate(nullptr, id, kTexKindT8, w, h);
        EXPECT_EQ(txmRegister(t), 0);
        std::vector<u8> px(size_t(w) * size_t(h), fill);
        txmSetPixels(t, px.data());
        return t;
    }
    static void paint(TexImage* t, int x0, int y0, int w, int h, u8 v) {
        std::vector<u8> px(size_t(txmLinearBytes(t)));
        txmUnswizzle(px.data(), t);
        const u32 row = txmLevelRowBytes(t, 0);
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) px[size_t(y) * row + size_t(x)] = v;
        txmSetPixels(t, px.data());
    }
    static int pixel(u32 id, int x, int y) {
        TexImage* t = txmFind(id);
        std::vector<u8> px(size_t(txmLinearBytes(t)));
        txmUnswizzle(px.data(), t);
        return px[size_t(y) * txmLevelRowBytes(t, 0) + size_t(x)];
    }
};

TEST_F(Previews, TheOldestTeamPictureMakesRoomForTheTwentyFirst) {
    aprTeamPicturesInit(1, 0, nullptr, 0);
    ASSERT_NE(aprTeamPictures(), nullptr);
    for (u16 t = 67; t < 87; ++t) aprTeamPictureRequest(t);
    TeamPictureCache* c = aprTeamPictures();
    EXPECT_EQ(c->teams[0], 67);
    EXPECT_EQ(c->ages[0], 19);
    aprTeamPictureRequest(87);
    EXPECT_EQ(c->teams[0], 87) << "team 67's entry was the oldest";
    EXPECT_EQ(c->ages[0], 0);
    // a cached team is only made the newest
    aprTeamPictureRequest(70);
    EXPECT_EQ(c->ages[3], 0);
    EXPECT_EQ(c->ages[0], 1);
    EXPECT_EQ(c->teams[3], 70);
    // a team without a picture changes nothing
    aprTeamPictureRequest(5);
    EXPECT_EQ(c->ages[0], 1);
    fileCancelAll();
    EXPECT_EQ(aprTeamPicturesRelease(), 1);
    EXPECT_EQ(aprTeamPictures(), nullptr);
}

TEST_F(Previews, ShirtLayersShiftTheirIndicesIntoTheirRange) {
    TexImage* sheet = tex(20205, 256, 256, 50);
    paint(sheet, 64, 51, 64, 51, 80);   // cell 45: column 1, row 1
    paint(sheet, 64, 51, 2, 1, 120);    // outside 76-111: not written
    tex(20212, 64, 64, 0);
    aprComposeCell(20212, 20205, 0, 45, 2);
    EXPECT_EQ(pixel(20212, 10, 10), 80 + 36);
    EXPECT_EQ(pixel(20212, 0, 0), 0);
    // a plain copy clears first and takes every index but 0
    TexImage* shorts = tex(20209, 256, 256, 0);
    paint(shorts, 128, 153, 64, 51, 7);   // cell 34 of the second shorts sheet
    tex(20214, 64, 64, 9);
    aprComposeCell(20214, 20209, 1, 34, 5);
    EXPECT_EQ(pixel(20214, 5, 5), 7);
    EXPECT_EQ(pixel(20214, 5, 60), 0);
    aprComposeCell(20214, 20999, 1, 34, 5);   // no sheet: nothing
    EXPECT_EQ(pixel(20214, 5, 5), 7);
}

TEST_F(Previews, BankKitsShowThePiecesOfTheirTeamsPicture) {
    u8* r = tkitColourRecord(68, 3);
    ASSERT_NE(r, nullptr);
    r[80] = r[81] = 0;   // a design reference: the kit comes from the bank
    TexImage* pic = tex(aprTeamPictureTexture(68), 256, 128, 3);
    TexHandle* h = txhAcquire(pic);
    ASSERT_NE(h, nullptr);
    SpriteList* list = sprListNewManual();
    aprShowTeamSocks(list, 68, 3, 0);
    ASSERT_EQ(sprListGetCount(list), 1);
    const Sprite* s = static_cast<const Sprite*>(sprListGetAt(list, 0));
    EXPECT_EQ(sprGetTexture(s), h);
    EXPECT_EQ(s->visible, 1);
    EXPECT_EQ(aprShowTeamKit(list, 68, 3), 0);
    // a kit from parts shows the blank kit, which is not there: hidden
    r[80] = r[81] = 0xff;
    EXPECT_EQ(aprShowTeamKit(list, 68, 3), -1);
    EXPECT_EQ(s->visible, 0);
    sprListFree(list);
}

}  // namespace

namespace {

// The sample disc's design sheet file through the texture file load: nine
// 256 x 256 indexed sheets and the blank previews; a parts kit composed from
// them puts its base and layer colours where the design has them.
TEST_F(Previews, TheSampleSheetsLoadAndComposeAPartsKit) {
    const std::vector<u8> file = kitsheet::sheetFile();
    void* image = memAllocAligned(1, 16, u32(file.size()));
    ASSERT_NE(image, nullptr);
    std::memcpy(image, file.data(), file.size());
    FileLoadResult r{};
    const s32 heap = 1;
    std::memcpy(r.callerData, &heap, 4);
    r.fileId = kAprSheetFile;
    r.data = mem::addrOf(image);
    r.size = u32(file.size());
    txhFileOnLoaded(&r);
    for (u32 k = 0; k < kitsheet::kSheets; ++k) {
        TexHandle* h = txhFind(kitsheet::kFirstSheet + k);
        ASSERT_NE(h, nullptr) << k;
        EXPECT_EQ(txhGetWidth(h), 256);
        EXPECT_EQ(txhGetHeight(h), 256);
        EXPECT_EQ(txhGetPixelKind(h), 2);
    }
    for (u32 id : kitsheet::kPreviewIds) ASSERT_NE(txhFind(id), nullptr) << id;
    // base design 0 (cell 96) red, layers 1-4 of design 0 (stripes two wide) white
    u8 record[88] = {};
    const u16 red = 0x801F, white = 0xFFFF;
    std::memcpy(record, &red, 2);
    for (int e = 1; e <= 4; ++e) std::memcpy(record + 2 * e, &white, 2);
    aprComposeShirt(record, 0, 20212);
    const int base = pixel(20212, 32, 30), layer = pixel(20212, 34, 30);
    EXPECT_GE(base, 40);
    EXPECT_LT(base, 76);
    EXPECT_GE(layer, 76);
    EXPECT_LT(layer, 220);
    EXPECT_EQ(pixel(20212, 1, 30), 0) << "beside the shirt";
    const u8* clut = txmGetClut(txmFind(20212));
    EXPECT_GT(clut[4 * base], 150);       // red, shaded down the shirt
    EXPECT_LT(clut[4 * base + 1], 40);
    EXPECT_EQ(clut[4 * base + 3], 255);   // opaque
    EXPECT_GT(clut[4 * layer + 1], 150);  // white
}

}  // namespace
