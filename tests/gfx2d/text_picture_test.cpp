// Text objects drawn by the graphics engine, probed at known pixels.
#include "../console/ge_test_support.h"
#include "gfx2d/text_object.h"
#include "text_rig.h"

namespace {

struct TextPictures : textrig::TextTest {
    void SetUp() override {
        getest::freshConsole();   // before the heaps: it clears console memory
        // The GU as the display core leaves it between passes: the layer passes
        // set blending, tests and filters, but texturing and the depth test stay on.
        getest::runList([] {
            sceGuEnable(GU_TEXTURE_2D);
            sceGuEnable(GU_DEPTH_TEST);
            sceGuEnable(GU_SCISSOR_TEST);
        });
        TextTest::SetUp();
        rqInit();
    }
    // Boxes of index 7 in a palette whose first eight levels reach full alpha.
    static std::vector<u8> font(int levels, u8 advance, u8 rows, u8 index) {
        fontw::FontIn f;
        f.greyLevels = levels;
        f.lineHeight = rows;
        f.palette = fontw::greyPalette(levels);
        for (int i = 0; i < levels; ++i) f.palette[size_t(i) * 4 + 3] = u8(std::min(128, i * 128 / 7));
        for (u32 c : {u32('A'), u32('B')}) {
            fontw::GlyphIn g{c, advance, rows, advance, rows, std::vector<u8>(size_t(advance) * rows, index)};
            f.glyphs.push_back(g);
        }
        return fontw::writeFont(f);
    }
    static void draw(TextObj* t) {
        txtRefresh(t);
        rqEnqueue(t->entry, 0, t->sizeValue, t->depth);
        getest::runList([] { rqDrawLayerNow(0); });
    }
};

const getest::Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

TEST_F(TextPictures, OutlinedTextInA16LevelFont) {
    ASSERT_TRUE(textrig::attachFont(23, font(16, 8, 10, 7)));
    const u8 edge[8] = {255, 255, 255, 255, 255, 0, 0, 255};
    const f32 pos[3] = {20 - 240, 20 - 136, 0};
    TextObj* t = txtNewEdged(23, pos, "AB", 2, edge);
    ASSERT_NE(t, nullptr);
    draw(t);
    EXPECT_RGB(24, 25, kWhite, 16);    // the body of A
    EXPECT_RGB(31, 29, kWhite, 16);    // B, right behind it
    EXPECT_RGB(18, 25, kRed, 16);      // the outline left of A
    EXPECT_RGB(37, 25, kRed, 16);      // and right of B
    EXPECT_RGB(24, 31, kRed, 16);      // under
    EXPECT_RGB(17, 25, kBlack, 0);     // outside the outline
    EXPECT_RGB(18, 18, kBlack, 0);     // its corners stay out
    txtFree(t);
}

TEST_F(TextPictures, OddWidthsKeepTheirPixelOrder) {
    // 7 pixels: the last body pixel and the first edge pixel share a byte
    ASSERT_TRUE(textrig::attachFont(23, font(16, 7, 10, 7)));
    const u8 edge[8] = {255, 255, 255, 255, 255, 0, 0, 255};
    const f32 pos[3] = {20 - 240, 20 - 136, 0};
    TextObj* t = txtNewEdged(23, pos, "A", 2, edge);
    draw(t);
    EXPECT_RGB(20, 25, kWhite, 16);
    EXPECT_RGB(26, 25, kWhite, 16);
    EXPECT_RGB(27, 25, kRed, 16);
    EXPECT_RGB(28, 25, kRed, 16);
    EXPECT_RGB(29, 25, kBlack, 0);
    txtFree(t);
}

TEST_F(TextPictures, ShadowedAndColouredTextIn256LevelAnd16LevelFonts) {
    ASSERT_TRUE(textrig::attachFont(23, font(16, 8, 10, 7)));
    ASSERT_TRUE(textrig::attachFont(24, font(256, 6, 8, 7)));
    // the page palette carries the body and edge colours
    const u8 edge[8] = {0, 255, 0, 255, 0, 0, 255, 255};
    const f32 a[3] = {40 - 240, 40 - 136, 0};
    TextObj* shadow = txtNewEdged(23, a, "A", 1, edge);
    const f32 b[3] = {100 - 240, 40 - 136, 0};
    TextObj* big = txtNewEdged(24, b, "AB", 1, edge);   // 256 levels: no edge
    const u8 red[4] = {255, 0, 0, 255};
    txtSetColor(big, red);                               // the text colour modulates the texels
    draw(shadow);
    draw(big);
    EXPECT_RGB(44, 45, kGreen, 16);
    EXPECT_RGB(48, 50, kBlue, 16);     // the shadow, lower right
    EXPECT_RGB(49, 45, kBlue, 16);
    EXPECT_RGB(39, 45, kBlack, 0);     // nothing upper left
    EXPECT_RGB(44, 39, kBlack, 0);
    EXPECT_RGB(100, 40, kRed, 16);     // the 256-level boxes, plain
    EXPECT_RGB(111, 47, kRed, 16);
    EXPECT_RGB(112, 47, kBlack, 0);
    EXPECT_RGB(100, 48, kBlack, 0);
    txtFree(shadow);
    txtFree(big);
}

}  // namespace
