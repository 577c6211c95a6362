// The menu theme tint of texture 20047's last 16 palette entries.
#include "gfx2d/g2d_rig.h"

#include "gfx2d/tex_create.h"
#include "sound/misc/palette_tint.h"

#include <vector>

namespace {

using PaletteTint = g2d::Rig;

TexHandle* menuParts(u32 id, int kind, u32 entries) {
    std::vector<u8> pal(entries * 4);
    for (u32 i = 0; i < entries; ++i) {
        pal[i * 4] = pal[i * 4 + 1] = pal[i * 4 + 2] = 255;
        // Alpha 128 differs from the tint colour's 255, so the tests can tell that a tint keeps
        // the entry's own alpha.
        pal[i * 4 + 3] = 128;
    }
    // Lands on entry 241 of 256, inside the tinted range, and on entry 1 of 16.
    pal[241 % entries * 4] = 100;  // one reddish-grey entry
    std::vector<u8> px(16 * 16, 0);
    const TxhRect r{0, 0, 16, 16};
    return txhCreateFromPixels(id, kind, &r, px.data(), pal.data());
}

std::vector<u8> palette(TexHandle* h) {
    std::vector<u8> out(1024);
    txhGetPalette(h, out.data());
    return out;
}

}  // namespace

TEST_F(PaletteTint, TintsTheLastSixteenEntriesFromTheSavedCopy) {
    uiTintPalette(2);  // without the texture: nothing
    TexHandle* h = menuParts(kUiTintTexture, 2, 256);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(txhGetPaletteSize(h), 1024u);
    uiSavePalette();
    EXPECT_EQ(uiPaletteSaved(), 1);
    u8 c[4] = {};
    uiTintColor(2, c);
    EXPECT_EQ(std::vector<u8>(c, c + 4), (std::vector<u8>{244, 214, 1, 255}));
    uiTintPalette(2);
    auto p = palette(h);
    // White times the tint gives the tint colour itself.
    EXPECT_EQ(std::vector<u8>(p.begin() + 240 * 4, p.begin() + 241 * 4), (std::vector<u8>{244, 214, 1, 128}));
    // 100 * 244 / 255 is 95 after truncation, so entries are multiplied by the tint, not replaced.
    EXPECT_EQ(p[241 * 4], 100 * 244 / 255);
    // Entry 239 is the last one outside the tinted range.
    EXPECT_EQ(std::vector<u8>(p.begin() + 239 * 4, p.begin() + 240 * 4), (std::vector<u8>{255, 255, 255, 128}));
    // Tinting again starts from the saved copy, not the tinted one.
    uiTintPalette(0);
    uiTintPalette(1);
    p = palette(h);
    // Had theme 1 been laid over theme 0's result, white would no longer come out as exactly 31,
    // 181, 255.
    EXPECT_EQ(std::vector<u8>(p.begin() + 255 * 4, p.begin() + 256 * 4), (std::vector<u8>{31, 181, 255, 128}));
    uiTintPalette(3);  // no such theme
    EXPECT_EQ(palette(h)[255 * 4], 31);
    txhRelease(h);
}

TEST_F(PaletteTint, A16ColourTextureIsLeftAlone) {
    TexHandle* h = menuParts(kUiTintTexture, 1, 16);
    ASSERT_NE(h, nullptr);
    // 16 entries of 4 bytes: the whole palette is compared.
    std::vector<u8> before(64), after(64);
    txhGetPalette(h, before.data());
    uiTintPalette(2);
    txhGetPalette(h, after.data());
    EXPECT_EQ(before, after);
    txhRelease(h);
}
