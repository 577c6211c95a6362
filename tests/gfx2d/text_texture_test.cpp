#include "gfx2d/text_texture.h"
#include "console/log.h"
#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "menu/sprite_tools.h"
#include "g2d_rig.h"
#include "text_rig.h"

#include <vector>

namespace {

struct TextTextures : textrig::TextTest {
    void SetUp() override {
        TextTest::SetUp();
        ttxReset();
        ttxSetLetterSpacing(0);
    }
};

TEST_F(TextTextures, IdsComeFromARotatingPool) {
    ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 12)));
    TextTexture* a = ttxCreate(23, 0, 0, "ab");
    TextTexture* b = ttxCreate(23, 0, 0, "ab");
    EXPECT_EQ(ttxGetTextureId(a), 26500);
    EXPECT_EQ(ttxGetTextureId(b), 26501);
    // each is a registered texture with a handle of its own, gone with the record
    ASSERT_NE(txmFind(26500), nullptr);
    EXPECT_EQ(txhFind(26500), ttxGetTexture(a));
    EXPECT_EQ(txmKindOf(txmFind(26500)), kTexKindT4);
    ttxFree(a);
    EXPECT_EQ(txmFind(26500), nullptr);
    EXPECT_EQ(txhFind(26500), nullptr);
    TextTexture* c = ttxCreate(23, 0, 0, "ab");
    EXPECT_EQ(ttxGetTextureId(c), 26502);   // the search goes on from the last id
    EXPECT_EQ(ttxGetTextureId(nullptr), 0);
    EXPECT_EQ(ttxCreate(23, 0, 0, nullptr), nullptr);
    EXPECT_EQ(ttxCreate(24, 0, 0, "x"), nullptr);
    ttxFree(b);
    ttxFree(c);
    ttxFree(nullptr);
}

TEST_F(TextTextures, SizesLinesAndSpacing) {
    // 37 pixels: a 256-level font gets 64 texels and u 0.57813
    std::vector<u32> codes = {'a', 'b'};
    ASSERT_TRUE(textrig::attachFont(24, textrig::boxFont(codes, 37, 10, 256)));
    TextTexture* t = ttxCreate(24, 0, 0, "a");
    EXPECT_EQ(t->width, 37);
    EXPECT_EQ(t->textureWidth, 64);
    EXPECT_FLOAT_EQ(t->uv[1][0], 0.57813f);
    ttxFree(t);
    ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(codes, 37, 10)));
    t = ttxCreate(23, 0, 0, "a\nb\nab");
    EXPECT_EQ(t->width, 37);            // 74 pixels, two to a byte
    EXPECT_EQ(t->texelWidth, 74);
    EXPECT_EQ(t->textureWidth, 64);
    EXPECT_EQ(t->height, 30);           // three lines
    EXPECT_EQ(t->textureHeight, 32);
    EXPECT_EQ(ttxPixel(t, 0, 0), 15);
    EXPECT_EQ(ttxPixel(t, 0, 10), 15);  // b one line lower
    EXPECT_EQ(ttxPixel(t, 73, 20), 15);
    EXPECT_EQ(ttxPixel(t, 40, 0), 0);
    ttxFree(t);
    ttxSetLetterSpacing(-3);            // the first glyph of a line stays at x 0
    t = ttxCreate(23, 0, 0, "ab");
    EXPECT_EQ(ttxPixel(t, 0, 0), 15);
    EXPECT_EQ(t->width, (37 + 34 + 1) / 2);
    ttxFree(t);
}

TEST_F(TextTextures, ScaledAndSlantedCopiesTakeANewId) {
    ASSERT_TRUE(textrig::attachFont(24, textrig::boxFont({'a'}, 10, 8, 256)));
    TextTexture* t = ttxCreate(24, 0, 0, "a");
    ASSERT_EQ(ttxGetTextureId(t), 26500);
    const f32 twice[2] = {2.0f, 1.5f};
    ttxScale(t, twice, memGetCurrentHeap());
    EXPECT_EQ(ttxGetTextureId(t), 26501);
    EXPECT_EQ(txmFind(26500), nullptr);   // the old texture went with its id
    EXPECT_EQ(txmFind(26501), ttxGetTexture(t)->texture);
    EXPECT_EQ(t->width, 20);
    EXPECT_EQ(t->height, 12);
    EXPECT_EQ(t->textureWidth, 32);
    EXPECT_EQ(ttxPixel(t, 19, 11), 255);
    EXPECT_EQ(ttxPixel(t, 20, 0), 0);
    ttxSlant(t, 4, memGetCurrentHeap());
    EXPECT_EQ(ttxGetTextureId(t), 26502);
    EXPECT_EQ(t->width, 24);
    EXPECT_EQ(ttxPixel(t, 3, 0), 0);     // the top row leans by the full amount
    EXPECT_EQ(ttxPixel(t, 4, 0), 255);
    EXPECT_EQ(ttxPixel(t, 0, 11), 255);  // the bottom row hardly
    ttxSlant(t, 0, memGetCurrentHeap());
    EXPECT_EQ(ttxGetTextureId(t), 26502);
    ttxFree(t);
    // the ids a copy gave up are free again
    TextTexture* u = ttxCreate(24, 0, 0, "a");
    EXPECT_EQ(ttxGetTextureId(u), 26503);
    ttxFree(u);
}

// The texture freed by someone else and its id taken again: the text texture
// hands out nothing, tells it once, and leaves the newcomer alone when freed.
TEST_F(TextTextures, ATextureFreedElsewhereIsNotHandedOut) {
    ASSERT_TRUE(textrig::attachFont(24, textrig::boxFont({'a'}, 10, 8, 256)));
    TextTexture* t = ttxCreate(24, 0, 0, "a");
    ASSERT_EQ(ttxGetTextureId(t), 26500);
    SpriteList* list = sprListNewManual();
    Sprite* s = sprListAdd(list);
    mnSpriteFitTextTexture(s, nullptr, t, 0, 0);
    ASSERT_EQ(sprGetTexture(s), ttxGetTexture(t));
    logCapture(true);
    logClearCaptured();
    EXPECT_EQ(txhReleaseById(26500), 1);
    const std::vector<u32> px(16 * 16, 0xff00ff00u);
    const TxhRect r{0, 0, 16, 16};
    TexHandle* newcomer = txhCreateFromPixels(26500, 4, &r, px.data(), nullptr);
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(ttxGetTexture(t), nullptr);
    EXPECT_EQ(ttxGetTextureId(t), 0);
    EXPECT_EQ(ttxPixel(t, 0, 0), -1);
    mnSpriteFitTextTexture(s, nullptr, t, 0, 0);
    EXPECT_EQ(sprGetTexture(s), nullptr);
    const f32 twice[2] = {2.0f, 2.0f};
    ttxScale(t, twice, memGetCurrentHeap());   // nothing to copy
    EXPECT_EQ(t->width, 10);
    EXPECT_EQ(g2d::logLinesWith("text texture 26500: its texture was freed, not drawn"), 1);
    ttxFree(t);
    EXPECT_EQ(txhFind(26500), newcomer);
    txhRelease(newcomer);
    sprListFree(list);
    logCapture(false);
}

TEST_F(TextTextures, CharactersOnlyTheIconFontHoldsAreSpaces) {
    fontw::FontIn f;
    f.lineHeight = 8;
    f.palette = fontw::greyPalette(16);
    f.glyphs.push_back({0x20, 8, 8, 8, 8, std::vector<u8>(64, 0)});
    f.glyphs.push_back({'a', 8, 8, 8, 8, std::vector<u8>(64, 15)});
    ASSERT_TRUE(textrig::attachFont(23, fontw::writeFont(f)));
    ASSERT_TRUE(textrig::attachFont(25, textrig::boxFont({0xE38182}, 8, 8)));
    TextTexture* t = ttxCreate(23, 0, 0, "\xE3\x81\x82" "a");
    EXPECT_EQ(ttxPixel(t, 0, 0), 0);    // a space, not the box
    EXPECT_EQ(ttxPixel(t, 8, 0), 15);
    ttxFree(t);
}

}  // namespace
