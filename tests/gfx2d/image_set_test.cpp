// Image sets: keys, lookup, the picture cache, moves, damaged files, image
// sprites drawn, and the two picture writers.
#include "g2d_rig.h"

#include "gfx2d/image_set.h"
#include "gfx2d/picture_writer.h"
#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"
#include "gfx2d_samples.h"
#include "gfx2d_writer.h"
#include "runtime/heap.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

struct ImageSets : g2d::Rig {
    void SetUp() override {
        g2d::Rig::SetUp();
        static const u32 sizes[3] = {144, 210, 12};
        imsReset();
        imsInitTable(3, imsBootFileTable());
        imsSetCategorySizesFrom(sizes);
        imsInitByteMaps(96);
    }
};
using g2d::near;

void put16(std::vector<u8>& b, size_t at, u16 v) { std::memcpy(&b[at], &v, 2); }
void put32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(&b[at], &v, 4); }

std::vector<u8> zlibOf(const std::vector<u8>& raw) {
    uLongf n = compressBound(uLong(raw.size()));
    std::vector<u8> z(n);
    compress(z.data(), &n, raw.data(), uLong(raw.size()));
    z.resize(n);
    return z;
}

// A palette (alpha on the 0..128 scale) whose entry 1 is `colour`.
std::vector<u8> paletteWith(u8 r, u8 g, u8 b) {
    std::vector<u8> p(1024, 0);
    p[4] = r;
    p[5] = g;
    p[6] = b;
    p[7] = 128;
    return p;
}

// 16 x 16 pictures in 16 x 16 textures laid out by hand: category 0 holds ids
// 3, 7 and 9 (picture id n filled with index 1, its first row with index 0 n
// times), category 1 id 5; palettes per picture when `own` is set.
std::vector<u8> handMadeSet(bool own, int damage = 0) {
    std::vector<u8> b(16 + 24, 0);
    put32(b, 0, 256);
    b[4] = b[5] = b[6] = b[7] = 16;
    b[10] = own ? 1 : 0;
    put32(b, 12, 16);
    const u16 ids0[3] = {3, 7, 9};
    const u8 colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const size_t rec0 = b.size();
    b.resize(rec0 + 16 * 4, 0);
    put16(b, 16, 3);
    put32(b, 20, u32(rec0));
    put16(b, 24, 1);
    put32(b, 28, u32(rec0 + 48));
    for (int i = 0; i < 4; ++i) {
        const u16 id = i < 3 ? ids0[i] : 5;
        std::vector<u8> raw(damage == 1 && i == 0 ? 100 : 256, 1);
        for (int x = 0; x < id; ++x) raw[size_t(x)] = 0;
        const auto z = zlibOf(raw);
        const size_t rec = rec0 + 16 * size_t(i);
        put16(b, rec, id);
        put16(b, rec + 4, u16(z.size()));
        put32(b, rec + 8, u32(b.size()));
        b.insert(b.end(), z.begin(), z.end());
        while (b.size() % 16) b.push_back(0);
        const auto pal = paletteWith(colours[i % 3][0], colours[i % 3][1], colours[i % 3][2]);
        put32(b, rec + 12, u32(b.size()));
        b.insert(b.end(), pal.begin(), pal.end());
    }
    if (damage == 2) put16(b, 16, 200);                       // more records than the file holds
    if (damage == 3) put32(b, rec0 + 8, u32(b.size()) - 2);   // packed data past the end
    if (damage == 4) put32(b, 12, u32(b.size()));             // category table outside
    if (damage == 5) put32(b, 28, u32(rec0 + 32));            // category 1's records over category 0's
    return b;
}

using g2d::loadSet;

TEST_F(ImageSets, KeysFromSetAndCategoryBases) {
    struct { int set, id, cat; u32 key; } cases[] = {
        {2, 5, 1, 27699}, {1, 0, 0, 27000}, {2, 0, 0, 27550}, {0, 4, 2, 358}, {1, 11, 3, 27377}};
    for (auto c : cases) EXPECT_EQ(imsKeyOf(c.set, c.id, c.cat), c.key) << c.set << " " << c.id;
    EXPECT_EQ(imsImageKey0(2, 1), 27551u);
    // A set without a file takes base 0 and does not move the next set's base.
    static const ImageSetFileEntry table[3] = {{0x10243, 0}, {0xffffffffu, 0}, {0x10247, 0}};
    imsInitTable(3, table);
    EXPECT_EQ(imsKeyOf(1, 0, 0), 0u);
    EXPECT_EQ(imsKeyOf(2, 0, 0), 27550u);
    EXPECT_EQ(imsKeyOf(2, 0, 1), 27550u);   // bases are cleared with the table
}

TEST_F(ImageSets, LookupFallsBackToTheCategorysFirstPicture) {
    loadSet(1, handMadeSet(true));
    ASSERT_EQ(imsIsLoaded(1), 1);
    struct { int id; u16 found; } cases[] = {{7, 7}, {8, 3}, {3, 3}, {9, 9}, {100, 3}};
    for (auto c : cases) EXPECT_EQ(imsFindImage(1, c.id, 0)->id, c.found) << c.id;
    EXPECT_EQ(imsFindImage(1, 3, 2), nullptr);   // an empty category
    EXPECT_EQ(imsFindImage(2, 3, 0), nullptr);   // a set not loaded
    const ImageSetEntry* e = imsGetEntry(1);
    EXPECT_EQ(e->uvNorm[3][0], 1.0f);
    EXPECT_EQ(e->uvTexel[3][1], 16);
}

TEST_F(ImageSets, TwoSpritesShareOneReferenceUntilThePurge) {
    loadSet(1, handMadeSet(true));
    ImageSprite* a = imsSpriteNew(1, 7, 0);
    ImageSprite* b = imsSpriteNew(1, 7, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ref, b->ref);
    EXPECT_EQ(a->ref->users, 2);
    const u32 key = imsKeyOf(1, 7, 0);
    EXPECT_NE(txmFind(key), nullptr);
    imsSpriteFree(a);
    imsRefPurge();
    EXPECT_NE(txmFind(key), nullptr);
    imsSpriteFree(b);
    rqRunFrameNodes();   // the frame-node pass purges
    EXPECT_EQ(txmFind(key), nullptr);
    EXPECT_EQ(imsRefFirst(), nullptr);
}

TEST_F(ImageSets, SharedPalettesComeFromTheFirstPicture) {
    for (bool own : {true, false}) {
        loadSet(1, handMadeSet(own));
        ImageRef* r = imsRefNew(1, 9, 0);
        ASSERT_NE(r, nullptr);
        const u8* entry1 = txmClutEntry(r->handle->texture, 1);
        EXPECT_EQ(entry1[0], own ? 0 : 255) << own;
        EXPECT_EQ(entry1[2], own ? 255 : 0) << own;
        EXPECT_EQ(entry1[3], 255);
        imsRefFree(r);
        imsUnload(1);
    }
}

TEST_F(ImageSets, MovingKeepsThePicturesAndShortMovesDoNothing) {
    loadSet(1, handMadeSet(true));
    ImageSprite* s = imsSpriteNew(1, 9, 0);
    void* old = imsGetData(1);
    const s32 size = imsGetDataSize(1);
    imsMoveData(1, static_cast<u8*>(old) + 8);
    EXPECT_EQ(imsGetData(1), old);
    void* to = memAlloc(1, u32(size));
    imsMoveData(1, to);
    memFree(old);
    EXPECT_EQ(imsGetData(1), to);
    EXPECT_EQ(imsFindImage(1, 9, 0)->id, 9);
    EXPECT_EQ(s->ref->record, imsFindImage(1, 9, 0));
    ImageRef* fresh = imsRefNew(1, 3, 0);
    EXPECT_NE(fresh, nullptr);
    imsRefFree(fresh);
    imsSpriteFree(s);
}

TEST_F(ImageSets, DamagedFilesAndShortPicturesAreRefused) {
    for (int d : {2, 3, 4, 5}) {
        loadSet(1, handMadeSet(true, d));
        EXPECT_EQ(imsIsLoaded(1), 0) << d;
    }
    // A picture that unpacks short is refused rather than drawn from stale memory.
    loadSet(1, handMadeSet(true, 1));
    ASSERT_EQ(imsIsLoaded(1), 1);
    EXPECT_EQ(imsRefNew(1, 3, 0), nullptr);
    EXPECT_EQ(txmFind(imsKeyOf(1, 3, 0)), nullptr);
    EXPECT_NE(imsSpriteNew(1, 7, 0), nullptr);
    // Our writer's files read back the same.
    g2dw::ImageSetSpec spec;
    spec.categories[0].push_back({3, std::vector<u8>(32 * 32, 1), paletteWith(1, 2, 3)});
    const auto w = g2dw::imageSetFile(spec);
    EXPECT_EQ(imsCheckFile(w.data(), u32(w.size())), 1);
    loadSet(2, w);
    EXPECT_NE(imsRefNew(2, 3, 0), nullptr);
}

TEST_F(ImageSets, AGroupDrawsItsPictures) {
    loadSet(1, handMadeSet(true));
    ImageSpriteGroup* g = imsGroupNew();
    ImageSprite* a = imsGroupAdd(g, 1, 3, 0);   // red body, first row clear for 3 texels
    ImageSprite* b = imsGroupAdd(g, 1, 7, 0);   // green
    ASSERT_NE(b, nullptr);
    const f32 pa[4] = {-40, -8, 0, 0}, pb[4] = {20, -8, 0, 0}, gp[4] = {0, 0, 100, 0};
    imsSpriteSetPos(a, pa);
    imsSpriteSetPos(b, pb);
    imsGroupSetPos(g, gp);
    imsSpriteSetVisible(a, 1);
    imsSpriteSetVisible(b, 1);
    const u32 shown = frame();
    EXPECT_TRUE(near(atCentred(shown, -30, 0), 255, 0, 0));
    EXPECT_TRUE(near(atCentred(shown, 30, 0), 0, 255, 0));
    EXPECT_TRUE(near(atCentred(shown, -40, -8), 0, 0, 0));   // index 0 is clear
    EXPECT_TRUE(near(atCentred(shown, 0, 0), 0, 0, 0));
    EXPECT_EQ(imsGroupRemove(g, a), b);
    EXPECT_EQ(g->count, 1);
    imsGroupFree(g);
}

// ---- picture writers

std::vector<u8> pictureRamp() {
    std::vector<u8> px(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) px[size_t(y * 64 + x)] = u8(x);
    return px;
}
std::vector<u8> rgbaPalette(int n) {
    std::vector<u8> p(size_t(n) * 4);
    for (int i = 0; i < n; ++i) {
        p[size_t(i * 4)] = u8(i * 4);
        p[size_t(i * 4 + 3)] = 255;
    }
    return p;
}

TEST_F(ImageSets, ThePlainWriterCropsAndStretchesTheMiddle) {
    const auto px = pictureRamp();
    const auto pal = rgbaPalette(256);
    ASSERT_EQ(imsWritePicture(px.data(), pal.data(), 2, 28990), 1);
    TexHandle* h = txhFind(28990);
    ASSERT_NE(h, nullptr);
    std::vector<u8> out(64 * 64);
    txhReadPixels(h, out.data(), nullptr);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[63], 61);
    EXPECT_EQ(out[47 * 64 + 32], 32);
    // A key with a texture already keeps it and gains a use.
    std::vector<u8> other(64 * 64, 7);
    EXPECT_EQ(imsWritePicture(other.data(), pal.data(), 2, 28990), 1);
    EXPECT_EQ(txhFind(28990), h);
    EXPECT_EQ(txhGetUseCount(h), 2);
    txhReadPixels(h, out.data(), nullptr);
    EXPECT_EQ(out[0], 2);   // the first picture stays
    txhRelease(h);
    EXPECT_EQ(imsWritePicture(nullptr, pal.data(), 2, 28991), 0);
    // 4-bit pictures unpack the low nibble first.
    PictureJob job{};
    std::vector<u8> four(32 * 64, 0);
    four[0] = 0x21;
    four[8 * 32 + 1] = 0x21;
    job.pixels = four.data();
    job.palette = pal.data();
    job.kind = 1;
    imsPrepareFull(&job);
    EXPECT_EQ(job.preparedPixels[0], 1);
    EXPECT_EQ(job.preparedPixels[1], 2);
    memFree(job.work);
    txhRelease(h);
}

TEST_F(ImageSets, TheFramedWriterBlendsThePictureOverTheFrame) {
    // A 64 x 64 set whose category 2 holds frame 1: index 1 on the left half, 2 on the right.
    g2dw::ImageSetSpec spec;
    spec.pictureWidth = spec.pictureHeight = spec.textureWidth = spec.textureHeight = 64;
    std::vector<u8> frameIdx(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) frameIdx[size_t(y * 64 + x)] = x < 32 ? 1 : 2;
    spec.categories[0].push_back({0, std::vector<u8>(64 * 64, 0), paletteWith(0, 0, 0)});
    spec.categories[2].push_back({1, frameIdx, paletteWith(0, 0, 0)});
    loadSet(2, g2dw::imageSetFile(spec));
    ASSERT_EQ(imsIsLoaded(2), 1);
    // The picture: index 1 (opaque white) in its top-left quarter, index 0 (clear) elsewhere.
    std::vector<u8> px(64 * 64, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) px[size_t(y * 64 + x)] = 1;
    std::vector<u8> pal(1024, 0);
    pal[4] = pal[5] = pal[6] = pal[7] = 255;
    const u8 colours[8] = {255, 0, 0, 255, 0, 0, 255, 1};   // A red, B blue with alpha 1
    ASSERT_EQ(imsWritePictureOnFrame(px.data(), pal.data(), 2, 2, 1, colours, 28991), 1);
    TexHandle* h = txhFind(28991);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(txhGetPixelKind(h), 3);
    std::vector<u16> out(64 * 64);
    txhReadPixels(h, out.data(), nullptr);
    EXPECT_EQ(out[10 * 64 + 10], 0xffffu);          // the picture replaces the frame
    EXPECT_EQ(out[40 * 64 + 4], 0x801fu);            // frame colour A, halved alpha still set
    EXPECT_EQ(out[40 * 64 + 60] & 0x8000u, 0u);      // colour B with alpha 1 becomes clear
    EXPECT_EQ(out[50 * 64 + 4], 0u);                 // rows 48 to 63 stay empty
    // Frames of a set whose pictures are not 64 x 64 are refused.
    loadSet(1, handMadeSet(true));
    EXPECT_EQ(imsWritePictureOnFrame(px.data(), pal.data(), 2, 1, 1, colours, 28992), 0);
    // The framed picture drawn as a sprite.
    SpriteList* l = sprListNew();
    sprListSetKind(l, SPR_TEXTURED);
    Sprite* s = sprListAdd(l);
    const f32 r[4] = {-32, -32, 64, 64};
    sprSetRect(s, r);
    sprSetTexture(s, h);
    const u32 shown = frame();
    EXPECT_TRUE(near(atCentred(shown, -22, -22), 255, 255, 255));
    EXPECT_TRUE(near(atCentred(shown, -28, 8), 255, 0, 0));
    EXPECT_TRUE(near(atCentred(shown, 28, 8), 0, 0, 0));
    sprListFree(l);
    txhRelease(h);
}

}  // namespace

namespace {

TEST_F(ImageSets, TheDiscSamplesLoadAndBindByName) {
    const auto menu = g2dw::sampleMenuTextureFile();
    void* block = memAlloc(1, u32(menu.size()));
    std::memcpy(block, menu.data(), menu.size());
    FileLoadResult r{};
    r.fileId = g2dw::kSampleMenuTexFile;
    r.data = mem::addrOf(block);
    r.size = u32(menu.size());
    txhFileOnLoadedKeep(&r);
    TexFile* f = txhFileFind(g2dw::kSampleMenuTexFile);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(txhFileCreateOne(f, txhIdByName("mn_parts"), 1), 1);
    EXPECT_EQ(txhGetWidth(txhFind(20047)), 128);
    // The position glyph sheet: each cell's white rim at its corner, its fill
    // inside, clear between the cells and in blank cell 23.
    ASSERT_EQ(txhFileCreateOne(f, txhIdByName("mn_posglyph"), 1), 1);
    TexHandle* sheet = txhFind(0x4e50);
    ASSERT_NE(sheet, nullptr);
    std::vector<u32> px(128 * 128);
    const TxhRect all{0, 0, 128, 128};
    ASSERT_NE(txhReadPixels(sheet, px.data(), &all), nullptr);
    auto texel = [&](int x, int y) { return px[size_t(y * 128 + x)]; };
    for (int n : {0, 5, 9, 22}) {
        const int x = (n / 8) * 29 + 1, y = (n % 8) * 16 + 1;
        SCOPED_TRACE(n);
        EXPECT_EQ(texel(x, y), 0xffffffffu);
        EXPECT_EQ(texel(x + 23, y + 12), 0xffffffffu);
        EXPECT_EQ(texel(x + 1, y + 2) >> 24, 0xffu);
        EXPECT_NE(texel(x + 1, y + 2), 0xffffffffu);
        EXPECT_EQ(texel(x + 24, y) >> 24, 0u);   // the gap to the next column
    }
    EXPECT_EQ(texel(2 * 29 + 1 + 5, 7 * 16 + 1 + 5) >> 24, 0u);   // cell 23
    txhFileUnload(g2dw::kSampleMenuTexFile);
    for (int set : {1, 2}) {
        loadSet(set, g2dw::sampleImageSet(set));
        ASSERT_EQ(imsIsLoaded(set), 1) << set;
        for (int c = 0; c < 3; ++c) {
            ImageRef* ref = imsRefNew(set, 0, c);
            ASSERT_NE(ref, nullptr) << set << " " << c;
            imsRefFree(ref);
        }
    }
}

}  // namespace
