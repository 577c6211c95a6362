// Textures of every kind bound with gfxBindTexture and drawn through the GE as
// sprites at one pixel per texel, probed at known texels.
#include "console/ge_test_support.h"

#include "console/kernel.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"

#include <functional>
#include <vector>

using namespace getest;

namespace {

struct TSV { u16 u, v; s16 x, y, z; };

u32 gNext = kData;

void texSprite(int x, int y, int w, int h) {
    gNext = (gNext + 15) & ~15u;
    auto* v = mem::ptr<TSV>(gNext);
    v[0] = {0, 0, s16(x), s16(y), 0};
    v[1] = {u16(w), u16(h), s16(x + w), s16(y + h), 0};
    gNext += 2 * sizeof(TSV);
    sceGuDrawArray(GU_SPRITES, GU_TEXTURE_16BIT | GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, v);
}

// Draws texture texId (with paletteId's palette) at (x, y), texel for pixel.
void draw(u32 texId, u32 paletteId, int x, int y) {
    runList([&] {
        sceGuEnable(GU_TEXTURE_2D);
        const TexImage* t = gfxBindTexture(texId, paletteId);
        ASSERT_NE(t, nullptr);
        sceGuTexFunc(3, 1);   // replace: the texel as it is
        sceGuTexFilter(0, 0);
        sceGuTexWrap(0, 0);
        texSprite(x, y, t->width, t->height);
    });
}

Rgb rgbOf(u32 c) { return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)}; }

class TexPicture : public ::testing::Test {
protected:
    void SetUp() override {
        freshConsole();
        gNext = kData + 0x100000;
        kernel::boot();
        memInit();
        memCreateHeap(1, 0x09400000, 0x09C00000);
        memSetCurrentHeap(1);
        txmInit();
    }
    void TearDown() override {
        txmShutdown();
        memShutdown();
        kernel::halt();
    }

    // A registered record whose texel (x, y) has the colour `at` gives (indexed
    // kinds: the index, with the palette `clut`).
    TexImage* make(u32 id, int kind, int w, int h, const std::function<u32(int, int)>& at,
                   const std::function<u32(int)>& clut = {}) {
        TexImage* t = txmCreate(nullptr, id, kind, w, h);
        std::vector<u8> lin(txmLinearBytes(t), 0);
        const u32 r = txmLevelRowBytes(t, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                u8* row = &lin[size_t(y) * r];
                const u32 v = at(x, y);
                switch (kind) {
                case kTexKindT4: row[x / 2] |= u8((x & 1) ? v << 4 : v); break;
                case kTexKindT8: row[x] = u8(v); break;
                case kTexKind5551: wrU16(row + 2 * x, u16(v)); break;
                default: wrU32(row + 4 * x, v); break;
                }
            }
        txmSetPixels(t, lin.data());
        if (clut)
            for (int i = 0; i < txmClutEntryCount(t); ++i) wrU32(txmClutEntry(t, i), clut(i));
        EXPECT_EQ(txmRegister(t), 0);
        return t;
    }
};

u32 rgba(int r, int g, int b, int a = 255) { return u32(r) | u32(g) << 8 | u32(b) << 16 | u32(a) << 24; }
u16 c5551(int r, int g, int b) { return u16((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10 | 0x8000); }

}  // namespace

TEST_F(TexPicture, EveryKindAtKnownTexels) {
    auto t8clut = [](int i) { return rgba(i, 255 - i, (i * 7) & 255); };
    auto t4clut = [](int i) { return rgba(i * 16, 40, 255 - i * 16); };
    make(1, kTexKindT8, 32, 32, [](int x, int y) { return u32(x + 3 * y) & 255; }, t8clut);
    make(2, kTexKindT4, 24, 16, [](int x, int y) { return u32(x ^ y) & 15; }, t4clut);
    make(3, kTexKind5551, 40, 16, [](int x, int y) { return c5551(x * 6, y * 15, 128); });
    make(4, kTexKind8888, 48, 32, [](int x, int y) { return rgba(x * 5, y * 8, 200); });
    // DXT1, 8 x 8: four single-colour blocks (index 0 everywhere, c0 > c1).
    TexImage* d = txmCreate(nullptr, 5, kTexKindDxt1, 8, 8);
    const u16 colours[4] = {0x001F, 0x07E0, 0xF800, 0xFFFF};   // red, green, blue, white
    std::vector<u8> blocks;
    for (u16 c : colours) {
        for (int i = 0; i < 4; ++i) blocks.push_back(0);
        blocks.push_back(u8(c)), blocks.push_back(u8(c >> 8)), blocks.push_back(0), blocks.push_back(0);
    }
    txmSetPixels(d, blocks.data());
    ASSERT_EQ(txmRegister(d), 0);

    draw(1, 1, 10, 10);
    draw(2, 2, 60, 10);
    draw(3, 3, 100, 10);
    draw(4, 4, 160, 10);
    draw(5, 5, 220, 10);
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {5, 9}, {17, 31}, {30, 29}})
        EXPECT_RGB(10 + x, 10 + y, rgbOf(t8clut((x + 3 * y) & 255)), 8);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {23, 3}, {12, 15}, {7, 8}})
        EXPECT_RGB(60 + x, 10 + y, rgbOf(t4clut((x ^ y) & 15)), 8);
    // The two widths that are not powers of two step rows by their own stride.
    for (auto [x, y] : {std::pair{0, 0}, {39, 1}, {20, 9}, {33, 15}})
        EXPECT_RGB(100 + x, 10 + y, (Rgb{x * 6, y * 15, 128}), 8);
    for (auto [x, y] : {std::pair{0, 0}, {47, 1}, {30, 17}, {45, 31}})
        EXPECT_RGB(160 + x, 10 + y, (Rgb{x * 5, y * 8, 200}), 8);
    const Rgb dxt[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int b = 0; b < 4; ++b) EXPECT_RGB(220 + (b & 1) * 4 + 1, 10 + (b >> 1) * 4 + 2, dxt[b], 8);
}

TEST_F(TexPicture, ThePaletteComesFromTheRecordsGiven) {
    const u32 red = rgba(255, 0, 0), green = rgba(0, 255, 0), blue = rgba(0, 0, 255);
    auto one = [](int, int) { return 1u; };
    make(1, kTexKindT8, 8, 8, one, [&](int) { return red; });
    make(3, kTexKindT8, 8, 8, one, [&](int) { return green; });
    make(4, kTexKindT4, 8, 8, one, [&](int) { return blue; });
    // Texture 2 has no palette of its own.
    TexImage* bare = txmCreateNoClut(nullptr, 2, kTexKindT8, 8, 8);
    std::vector<u8> ones(64, 1);
    txmSetPixels(bare, ones.data());
    ASSERT_EQ(txmRegister(bare), 0);

    draw(1, 1, 10, 10);    // red loaded
    draw(2, 3, 30, 10);    // the palette record's colours
    draw(1, 1, 10, 30);
    draw(2, 2, 30, 30);    // no palette anywhere: black, not the red loaded before
    draw(3, 3, 10, 50);
    draw(1, 99, 30, 50);   // an unknown palette id: the texture's own red, not the green before
    draw(1, 4, 50, 50);    // a T4 record's palette for a T8 texture: its 16 entries
    EXPECT_RGB(12, 12, (Rgb{255, 0, 0}), 8);
    EXPECT_RGB(32, 12, (Rgb{0, 255, 0}), 8);
    EXPECT_RGB(32, 32, (Rgb{0, 0, 0}), 8);
    EXPECT_RGB(32, 52, (Rgb{255, 0, 0}), 8);
    EXPECT_RGB(52, 52, (Rgb{0, 0, 255}), 8);
}
