#include "gfx2d/char_flags.h"
#include "gfx2d/gs_state.h"
#include "gfx2d/layout.h"
#include "gfx2d/widget.h"
#include "gfx2d/text_layout.h"
#include "gfx2d/text_object.h"
#include "gfx3d/texture_manager.h"
#include "text_rig.h"

#include <cfloat>

namespace {

using textrig::boxFont;

struct TextObjects : textrig::TextTest {
    void SetUp() override {
        TextTest::SetUp();
        rqInit();
        fontSetLangMode(0);
    }
    // Font 23: every printable ASCII code (and U+3042) a box of `advance` x 12.
    void latin(u8 advance = 10) {
        std::vector<u32> codes = textrig::asciiCodes();
        codes.push_back(0xEE8080);
        ASSERT_TRUE(textrig::attachFont(23, boxFont(codes, advance, 12)));
    }
    void cjk() {
        ASSERT_TRUE(textrig::attachFont(34, boxFont({0xE38182, 0xE38184, 0xE38186, 0xE38082}, 12, 12)));
    }
    static f32 left(const TextGlyph* g) { return g->corners[0][0]; }
    static f32 top(const TextGlyph* g) { return g->corners[0][1]; }
    static const TextGlyph* nth(const TextObj* t, int n) {
        const TextGlyph* g = t->firstGlyph;
        while (n-- && g) g = g->next;
        return g;
    }
};

const u8 kEdge[8] = {255, 255, 255, 255, 255, 0, 0, 255};

TEST_F(TextObjects, GlyphCacheSharesCellsAndFreesPages) {
    latin();
    GlyphCell* a = txtGlyphGet(23, 'A', 0, nullptr);
    GlyphCell* b = txtGlyphGet(23, 'A', 0, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->useCount, 2);
    EXPECT_EQ(a->page->useCount, 2);
    EXPECT_EQ(a->page->textureId, 33300u);
    // the page is a 4-bit texture of the registry while a glyph on it is used
    const TexImage* tex = txmFind(33300);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex, a->page->texture);
    EXPECT_EQ(txmKindOf(tex), kTexKindT4);
    EXPECT_EQ(tex->width, 128);
    EXPECT_EQ(tex->height, 128);
    txtFreeGlyphRun(a);
    EXPECT_EQ(txtGlyphPageCount(23, 0), 1);
    txtFreeGlyphRun(b);
    EXPECT_EQ(txtGlyphPageCount(23, 0), 0);
    EXPECT_EQ(txmFind(33300), nullptr);
    txtFreeGlyphRun(nullptr);

    // icons never take an edge; edge colours keep their own pages
    GlyphCell* icon = txtGlyphGet(23, 0xEE8080, 2, kEdge);
    EXPECT_EQ(icon->page->list->cellWidth, (10 + 2) / 2);
    EXPECT_EQ(txtGlyphPageCount(23, 0), 1);
    const u8 other[8] = {255, 255, 255, 255, 0, 0, 255, 255};
    GlyphCell* r = txtGlyphGet(23, 'B', 2, kEdge);
    GlyphCell* g = txtGlyphGet(23, 'B', 2, other);
    EXPECT_NE(r->page, g->page);
    EXPECT_EQ(txtGlyphPageCount(23, 2), 2);
    EXPECT_EQ(r->page->textureId, 33400u);
    EXPECT_EQ(g->page->textureId, 33401u);
    EXPECT_EQ(r->boxWidth, 5 + 2);
    EXPECT_EQ(r->boxRows, 12 + 4);
    // a Japanese character is cached with the font that provides it
    cjk();
    GlyphCell* kana = txtGlyphGet(23, 0xE38182, 0, nullptr);
    ASSERT_NE(kana, nullptr);
    EXPECT_EQ(txtGlyphPageCount(34, 0), 1);
    EXPECT_EQ(kana->page->textureId, 29850u + 150 * 34);
}

TEST_F(TextObjects, FullPagesGetTheNextIdAndFreedCellsAreReused) {
    // boxes of 60 x 60: two cells a row, two rows: four glyphs a page
    ASSERT_TRUE(textrig::attachFont(23, boxFont({'A', 'B', 'C', 'D', 'E'}, 60, 60)));
    GlyphCell* c[5];
    for (int i = 0; i < 5; ++i) c[i] = txtGlyphGet(23, u32('A' + i), 0, nullptr);
    EXPECT_EQ(c[0]->page->textureId, 33300u);
    EXPECT_EQ(c[4]->page->textureId, 33301u);
    EXPECT_EQ(c[1]->uv[0] & 0x3FFF, u64(31 * 2 * 16));   // the second cell, in 1/16 texel
    txtFreeGlyphRun(c[1]);
    // a released glyph is found again while its cell is free
    EXPECT_EQ(txtGlyphGet(23, 'B', 0, nullptr), c[1]);
    txtFreeGlyphRun(c[1]);
    ASSERT_TRUE(textrig::attachFont(24, boxFont({'Z'}, 60, 60)));
    EXPECT_EQ(txtGlyphPageCount(23, 0), 2);
}

// Pages are bound by id: an id of the range another texture holds is passed over.
TEST_F(TextObjects, APageIdAnotherTextureHoldsIsPassedOver) {
    latin();
    TexImage* other = txmCreate(nullptr, 33300, kTexKindT4, 16, 16);
    ASSERT_EQ(txmRegister(other), 0);
    GlyphCell* a = txtGlyphGet(23, 'A', 0, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->page->textureId, 33301u);
    EXPECT_EQ(txmFind(33301), a->page->texture);
    EXPECT_EQ(txmFind(33300), other);
    txtFreeGlyphRun(a);
    EXPECT_EQ(txmFind(33300), other);
}

TEST_F(TextObjects, AGlyphWhosePictureOverrunsItsFootprintTakesNoCells) {
    // Cells of (10 + 2) / 2 = 6 bytes; X, Y and Z take one each, W a block of three.
    fontw::FontIn f;
    f.cellWidth = 10;
    f.lineHeight = 12;
    f.palette = fontw::greyPalette(16);
    for (u32 code : {u32('X'), u32('Y'), u32('Z')}) f.glyphs.push_back({code, 10, 12, 10, 12, std::vector<u8>(120, 5)});
    f.glyphs.push_back({'W', 30, 12, 30, 12, std::vector<u8>(360, 9)});
    ASSERT_TRUE(textrig::attachFont(23, fontw::writeFont(f)));
    GlyphCell* x = txtGlyphGet(23, 'X', 0, nullptr);
    GlyphCell* y = txtGlyphGet(23, 'Y', 0, nullptr);
    GlyphCell* z = txtGlyphGet(23, 'Z', 0, nullptr);
    ASSERT_TRUE(x && y && z);
    txtFreeGlyphRun(y);   // cell 1 is free again, between X and Z
    // Damage W: a footprint of one byte by one row for its 15-byte rows.
    auto* w = const_cast<Glyph*>(fontFindGlyph(fontGlyphFontSlot(23, 'W'), 'W'));
    ASSERT_NE(w, nullptr);
    w->footWidth = 1;
    w->footHeight = 1;
    auto zPixels = [&] {
        std::vector<int> v;
        for (int py = 0; py < 12; ++py)
            for (int px = 24; px < 36; ++px) v.push_back(txtGlyphPagePixel(z->page, px, py));
        return v;
    };
    const std::vector<int> before = zPixels();
    EXPECT_EQ(txtGlyphGet(23, 'W', 0, nullptr), nullptr);
    EXPECT_EQ(zPixels(), before);   // Z's cell keeps its picture
    txtFreeGlyphRun(x);
    txtFreeGlyphRun(z);
}

TEST_F(TextObjects, EdgePicturesAndPalettes) {
    // one glyph pixel in the middle of a 4 x 4 box
    fontw::FontIn f;
    f.greyLevels = 16;
    f.lineHeight = 4;
    f.palette = fontw::greyPalette(16);
    fontw::GlyphIn g{'x', 4, 4, 4, 4, std::vector<u8>(16, 0)};
    g.pixels[1 * 4 + 1] = 7;
    f.glyphs.push_back(g);
    ASSERT_TRUE(textrig::attachFont(23, fontw::writeFont(f)));
    for (int mode : {1, 2}) {
        GlyphCell* c = txtGlyphGet(23, 'x', mode, kEdge);
        ASSERT_NE(c, nullptr);
        const int ox = int((c->uv[0] & 0x3FFF) / 16), oy = int(((c->uv[0] >> 16) & 0x3FFF) / 16);
        auto at = [&](int dx, int dy) { return txtGlyphPagePixel(c->page, ox + 2 + 1 + dx, oy + 2 + 1 + dy); };
        EXPECT_EQ(at(0, 0), 7);
        if (mode == 1) {
            EXPECT_EQ(at(1, 0), 8);
            EXPECT_EQ(at(1, 2), 8);
            EXPECT_EQ(at(2, 2), 0);
            EXPECT_EQ(at(-1, 0), 0);
            EXPECT_EQ(at(0, -1), 0);
        } else {
            EXPECT_EQ(at(-2, 0), 8);
            EXPECT_EQ(at(2, 1), 8);
            EXPECT_EQ(at(-1, -1), 8);
            EXPECT_EQ(at(2, 2), 0);    // the corners stay out
            EXPECT_EQ(at(-2, -2), 0);
            EXPECT_EQ(at(3, 0), 0);
        }
        // entry 8 is the edge colour; entries below 8 the body tinted
        EXPECT_EQ(txtGlyphPageColour(c->page, 8), 0xFF0000FFu);
        EXPECT_EQ(txtGlyphPageColour(c->page, 0) >> 24, 0u);
    }
}

TEST_F(TextObjects, CreationSettersAndGetters) {
    latin();
    EXPECT_EQ(txtNew(24, nullptr, "x"), nullptr);   // not loaded
    EXPECT_EQ(txtNew(23, nullptr, nullptr), nullptr);
    const f32 small[2] = {0.5f, 0.5f};
    ASSERT_EQ(fontAliasAdd(23, 38, "vqs", small, 0), 1);
    TextObj* t = txtNew(38, nullptr, "Hi");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(txtGetAliasId(t), 38);
    EXPECT_EQ(t->fontId, 23);
    EXPECT_FLOAT_EQ(t->scaleX, 0.5f);
    EXPECT_EQ(t->glyphCount, 2);
    s16 cell[2];
    txtGetCellSize(t, cell);
    EXPECT_EQ(cell[1], 6);
    t->dirty = 0;
    txtSetString(t, "Hi");   // unchanged: nothing dirty
    EXPECT_EQ(t->dirty, 0);
    txtSetString(t, "Hey");
    EXPECT_EQ(t->glyphCount, 3);
    EXPECT_EQ(t->dirty, 255);
    EXPECT_EQ(txtGetEdge(nullptr), 3);
    txtSetOpacity(t, 3.0f);
    EXPECT_FLOAT_EQ(t->opacity, 1.0f);
    txtFree(t);
    // a 256-level font keeps edge mode 0
    ASSERT_TRUE(textrig::attachFont(24, boxFont({'A'}, 10, 12, 256)));
    TextObj* e = txtNewEdged(24, nullptr, "A", 1, kEdge);
    EXPECT_EQ(txtGetEdge(e), 0);
    EXPECT_EQ(txtSetEdge(e, 1, kEdge), nullptr);
    txtFree(e);
    // replacements are expanded into the copy
    TextObj* r = txtNew(23, nullptr, "a\x11" "rcb");
    EXPECT_STREQ(txtGetString(r), "aPSP\xE2\x84\xA2" "b");
    u8 w;
    EXPECT_EQ(txtCharWidth(23, "\x11" "rc", &w), 3);
    EXPECT_EQ(w, 40);   // P, S, P and the trade mark sign
    EXPECT_EQ(txtCharAdvance(23, "A", &w), 1);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(txtCharAdvance(23, "", &w), 0);
    EXPECT_EQ(txtCharLength("\x11" "cff0000ff"), 10);
    txtFree(r);
}

TEST_F(TextObjects, ColoursOpacityAndWhiteFlags) {
    latin();
    cflgSet(23, 'W', 'W', 0);
    TextObj* t = txtNew(23, nullptr, "aW\x11" "c00ff00ffb");
    const u8 red[4] = {255, 0, 0, 255};
    txtSetColor(t, red);
    txtSetOpacity(t, 0.5f);
    txtRefresh(t);
    const TextGlyph* a = nth(t, 0);
    const TextGlyph* w = nth(t, 1);
    const TextGlyph* b = nth(t, 2);
    EXPECT_EQ(a->colour[0], 255);
    EXPECT_EQ(a->colour[1], 0);
    EXPECT_EQ(a->colour[3], 127);
    EXPECT_EQ(a->colourHalf[0], 128);
    EXPECT_EQ(w->colour[1], 255);   // white, the alpha still the text's
    EXPECT_EQ(w->colour[3], 127);
    EXPECT_EQ(b->colour[0], 0);     // after the escape: its colour
    EXPECT_EQ(b->colour[1], 255);
    txtFree(t);
}

TEST_F(TextObjects, Typewriter) {
    latin();
    TextObj* t = txtNew(23, nullptr, "ab");
    txtSetString(t, "ab");
    txtSetTypewriter(t, 1, 4);
    std::vector<int> seen;
    for (int f = 0; f < 9; ++f) {
        txtRefresh(t);
        seen.push_back(nth(t, 0)->colour[3]);
        seen.push_back(nth(t, 1)->colour[3]);
    }
    const std::vector<int> want = {0, 0, 63, 0, 126, 0, 255, 0, 255, 0, 255, 63, 255, 126, 255, 255, 255, 255};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(t->twOn, 0);
    txtSetTypewriter(t, 1, 0);   // 0 frames behaves as 1
    EXPECT_EQ(t->twFrames, 1);
    txtSetString(t, "other");    // refused while revealing
    EXPECT_STREQ(txtGetString(t), "ab");
    txtFree(t);
}

TEST_F(TextObjects, WordWrapWidthsJustifyAndShrink) {
    latin();
    TextObj* t = txtNew(23, nullptr, "Hello world");
    txtSetBox(t, 100, FLT_MAX);
    txtLayout(t);
    EXPECT_EQ(gLayoutResult.lineCount, 2);
    EXPECT_FLOAT_EQ(gLayoutResult.maxWidth, 60.0f);
    EXPECT_FLOAT_EQ(top(nth(t, 6)), 12.0f);   // "world" on the second line
    txtSetHAlign(t, 2);
    txtLayout(t);
    EXPECT_FLOAT_EQ(left(nth(t, 0)), 50.0f);   // the first line is 50 wide for alignment
    EXPECT_FLOAT_EQ(left(nth(t, 6)), 50.0f);

    txtSetString(t, "aaa bbb cc");             // 80 of words, two space runs
    txtSetBox(t, 120, FLT_MAX);
    txtSetHAlign(t, 3);
    txtLayout(t);
    EXPECT_EQ(gLayoutResult.lineCount, 1);
    EXPECT_FLOAT_EQ(left(nth(t, 4)), 50.0f);    // each space run 20 wide
    EXPECT_FLOAT_EQ(nth(t, 9)->corners[1][0], 120.0f);   // ends at the box edge

    txtSetString(t, "abcdefghijkl mn");
    txtSetBox(t, 100, FLT_MAX);
    txtSetHAlign(t, 0x12);
    txtLayout(t);
    EXPECT_EQ(gLayoutResult.lineCount, 1);   // shrink: nothing breaks
    EXPECT_FLOAT_EQ(nth(t, 14)->corners[1][0], 100.0f);
    txtSetString(t, "abc");
    txtLayout(t);
    EXPECT_FLOAT_EQ(left(nth(t, 0)), 70.0f);   // narrower: right-aligned

    txtSetHAlign(t, 0);
    txtSetString(t, "ab\n");
    txtLayout(t);
    EXPECT_EQ(gLayoutResult.lineCount, 2);
    txtSetString(t, "abcdefghijklmnop");       // one word wider than the box
    txtLayout(t);
    EXPECT_EQ(gLayoutResult.lineCount, 1);
    txtFree(t);
}

TEST_F(TextObjects, CharacterWrapAndTheNoStartRule) {
    latin();
    cjk();
    fontSetLangMode(5);
    TextObj* t = txtNew(23, nullptr, "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x80\x82");   // あいう。
    txtSetBox(t, 36, FLT_MAX);
    txtLayout(t);
    EXPECT_EQ(gLayoutResult.lineCount, 2);
    EXPECT_FLOAT_EQ(top(nth(t, 2)), 12.0f);   // う moves down with the full stop
    EXPECT_FLOAT_EQ(left(nth(t, 2)), 0.0f);
    EXPECT_FLOAT_EQ(left(nth(t, 3)), 12.0f);
    txtFree(t);

    TextObj* w = txtNew(23, nullptr, "abcdefghij");
    txtSetBox(w, 45, FLT_MAX);
    txtLayout(w);
    EXPECT_EQ(gLayoutResult.lineCount, 3);    // language 5 breaks between characters
    fontSetLangMode(0);
    txtSetBox(w, 44, FLT_MAX);
    txtLayout(w);
    EXPECT_EQ(gLayoutResult.lineCount, 1);
    txtSetWrapMode(w, 1);                     // any other wrap mode breaks characters
    txtLayout(w);
    EXPECT_EQ(gLayoutResult.lineCount, 3);
    txtSetBox(w, 1, FLT_MAX);                 // narrower than a character: one a line
    txtLayout(w);
    EXPECT_EQ(gLayoutResult.lineCount, 10);
    txtFree(w);
}

TEST_F(TextObjects, EdgeOffsetClipAndMeasures) {
    latin();
    TextObj* plain = txtNew(23, nullptr, "A");
    TextObj* edged = txtNewEdged(23, nullptr, "A", 1, kEdge);
    txtLayout(plain);
    txtLayout(edged);
    EXPECT_FLOAT_EQ(left(nth(edged, 0)), left(nth(plain, 0)) - 2.0f);
    EXPECT_FLOAT_EQ(top(nth(edged, 0)), top(nth(plain, 0)) - 2.0f);
    txtSetPos(plain, -240 - 60, 0);
    txtRefresh(plain);
    EXPECT_EQ(plain->visibleCount, 1);
    txtSetPos(plain, -240 - 70, 0);
    txtRefresh(plain);
    EXPECT_EQ(plain->visibleCount, 0);
    EXPECT_EQ(plain->drawn, 0);
    txtFree(plain);
    txtFree(edged);

    EXPECT_FLOAT_EQ(fontMeasureWidth("ab\nabcd", 23), 40.0f);
    EXPECT_FLOAT_EQ(fontMeasureHeight("aa bb cc", 23, 50), 24.0f);
    EXPECT_EQ(fontCountLines("aa bb cc", 23, 50), 2);
    EXPECT_EQ(fontCountLines("", 23, 50), 0);
    char line[16];
    EXPECT_STREQ(fontGetLine("aa bb cc", line, sizeof line, 23, 1, 50), "cc");
    EXPECT_EQ(fontGetLine("aa bb cc", line, sizeof line, 23, 5, 50), nullptr);
    EXPECT_EQ(fontMeasureWidth("ab", 24), 0.0f);   // not loaded
}

TEST_F(TextObjects, KerningMovesThePen) {
    latin();
    for (int f : {23, 24, 10, 11, 12, 15, 16, 21, 22}) fontSetKerning(f, fontKerningTableOf(f));
    TextObj* t = txtNew(23, nullptr, "AT A1 A T");
    txtLayout(t);
    EXPECT_FLOAT_EQ(left(nth(t, 1)), 8.0f);    // T pulled 2 pixels left
    EXPECT_FLOAT_EQ(left(nth(t, 4)), 38.0f);   // no pair with a digit
    EXPECT_FLOAT_EQ(left(nth(t, 8)), 78.0f);   // a space breaks the pair
    txtFree(t);
}

TEST_F(TextObjects, AutoObjectsQueueThemselves) {
    latin();
    TextObj* t = txtNewAuto(23, nullptr, "A");
    rqRunFrameNodes();
    EXPECT_EQ(rqLayerCount(0), 1);
    rqDrawLayerNow(0);   // no display list open: draws nothing, empties the layer
    EXPECT_EQ(rqLayerCount(0), 0);
    txtSetVisible(t, 0);
    rqRunFrameNodes();
    EXPECT_EQ(rqLayerCount(0), 0);
    txtSetVisible(t, 1);
    txtSetLayer(t, 7);
    rqRunFrameNodes();
    EXPECT_EQ(rqLayerCount(4), 1);
    txtFree(t);   // leaves the layer too
    EXPECT_EQ(rqLayerCount(4), 0);
    // the layer passes empty their layer even when no display list is open
    TextObj* u = txtNewAuto(23, nullptr, "B");
    for (int f = 0; f < 3; ++f) {
        rqRunFrameNodes();
        rqDrawLayer0();
    }
    EXPECT_EQ(rqLayerCount(0), 0);
    txtSetLayer(u, 4);
    rqRunFrameNodes();
    rqRunFrameNodes();
    EXPECT_EQ(rqLayerCount(4), 1);
    txtFree(u);
}

}  // namespace

namespace {

TEST_F(TextObjects, TextAndStateWidgetsUpdateToTheirSizes) {
    latin();
    wgtSysInit();
    Widget* root = wgtNewRoot();
    const f32 box[4] = {0, 0, 200, 40}, none[2] = {0, 0}, origin[3] = {0, 0, 0};
    wgtSetRect(root, box, nullptr);
    Widget* text = wgtNewText(root, 23, none, "ABC");
    ASSERT_NE(text, nullptr);
    wgtSetVisible(text, 1);
    Widget* state = wgtNewState(root);
    ASSERT_NE(state, nullptr);
    rqSetFrameFlags(RQ_FRAME_NODES | RQ_FRAME_GEOMETRY);
    EXPECT_EQ(text->update(text, origin), 16u);            // the text object's size value
    EXPECT_EQ(state->update(state, origin), kGsnEntrySize);
    EXPECT_FLOAT_EQ(wgtTextGetWidth(text), 30.0f);          // three 10-pixel boxes
    // Spacing restyles only when it changes; an edge change marks everything.
    const f32 spacing[2] = {2, 6};
    wgtTextSetSpacing(text, spacing);
    EXPECT_EQ(text->dirty, WGT_RESTYLED);
    f32 now[2];
    txtGetSpacing(static_cast<WgtText*>(text)->text, now);
    EXPECT_EQ(now[1], 6.0f);
    text->dirty = 0;
    wgtTextSetSpacing(text, spacing);
    EXPECT_EQ(text->dirty, 0);
    wgtTextSetEdge(text, 2, kEdge);
    EXPECT_EQ(text->dirty, 0xff);
    text->dirty = 0;
    wgtTextSetEdge(text, 2, kEdge);   // the same edge: nothing changes
    EXPECT_EQ(text->dirty, 0);
    EXPECT_EQ(wgtTextGetWidth(nullptr), 0.0f);
    wgtFreeRoot(root);
    EXPECT_EQ(lytAttachGetKind(nullptr), 3u);
}

}  // namespace
