/*
 * Checks glyph lookup, loading, locking and kerning of fonts, using font files built in memory.
 * Bytes from handMadeFont or boxFont go through attachFont into a numbered slot, and the font
 * calls then take either that number or the slot pointer. The fonts are given different advance
 * widths, so an advance alone tells which glyph or font answered a lookup. Within a test the
 * slots, aliases and kerning state carry over from one step to the next, so the order of
 * statements matters.
 */
#include "text_rig.h"

#include <zlib.h>

namespace {

using textrig::TextTest;

// Copies in host byte order and does not grow the buffer, so at + 4 must already lie inside it.
void le32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); }
void le16(std::vector<u8>& b, size_t at, u16 v) { std::memcpy(b.data() + at, &v, 2); }

// A 16-level font laid out by hand: table 1 holds 'A' and 'B', table 5 holds
// U+3042; the other 52 tables are empty.
std::vector<u8> handMadeFont() {
    // With these sizes the directory starts at 16, the palette at 448, the glyph records at 512
    // and the packed pixels at 560. DamagedFontFilesAreRefused repeats the same arithmetic, so a
    // layout change has to be made there too.
    const size_t dir = 16, pal = dir + 54 * 8, glyphs = pal + 16 * 4, pixels = glyphs + 3 * 16;
    // The zero fill is what makes the unused directory entries empty: count 0, offset 0.
    std::vector<u8> f(pixels, 0);
    f[2] = 8;     // cell width
    f[3] = 10;    // line height
    le32(f, 4, u32(dir));
    le32(f, 8, u32(pal));
    le16(f, 12, 16);
    // A directory entry is 8 bytes, with the glyph count at +0 and the file offset of its records
    // at +4. Table 1 gets records 0 and 1 at 512, table 5 gets record 2 at 544.
    le16(f, dir + 1 * 8, 2);
    le32(f, dir + 1 * 8 + 4, u32(glyphs));
    le16(f, dir + 5 * 8, 1);
    le32(f, dir + 5 * 8 + 4, u32(glyphs + 32));
    for (int i = 0; i < 16; ++i) f[pal + i * 4 + 3] = u8(i * 8);
    // The order must match the directory above, since record k is written at 512 + 16 * k.
    const u32 codes[3] = {0x41, 0x42, 0xE38182};
    for (int k = 0; k < 3; ++k) {
        std::vector<u8> raw(5 * 10, u8(0x11 * (k + 1)));   // 5 bytes x 10 rows
        // n goes in as the room available and comes back as the packed size, so only the first n
        // bytes of z are stored.
        uLongf n = compressBound(50);
        std::vector<u8> z(n);
        compress(z.data(), &n, raw.data(), 50);
        size_t rec = glyphs + size_t(k) * 16;
        le32(f, rec, codes[k]);
        le16(f, rec + 4, u16(n));
        f[rec + 6] = u8(7 + k);   // advance
        f[rec + 7] = 10;
        f[rec + 8] = 5;
        f[rec + 9] = 10;
        f[rec + 10] = 5;
        f[rec + 11] = 10;
        // Taken before the insert, so the offset is exactly where this glyph's packed bytes are
        // about to begin.
        le32(f, rec + 12, u32(f.size()));
        f.insert(f.end(), z.begin(), z.begin() + long(n));
    }
    return f;
}

TEST_F(TextTest, HandMadeFontFile) {
    ASSERT_EQ(fontIsLoaded(17), 0);
    EXPECT_EQ(fontGetCellHeight(17), 0);
    ASSERT_TRUE(textrig::attachFont(17, handMadeFont()));
    EXPECT_EQ(fontGetCellWidth(17), 8);
    EXPECT_EQ(fontGetCellHeight(17), 10);
    EXPECT_EQ(fontGetGreyLevels(17), 16);
    const FontSlot* s = fontGetSlot(17);
    EXPECT_EQ(fontFindGlyph(s, 0x42)->advance, 8);
    EXPECT_EQ(fontFindGlyph(s, 0xE38182)->advance, 9);
    EXPECT_EQ(fontFindGlyph(s, 0x43)->code, 0x41u);   // the last-resort glyph
    // fontFindGlyphIn has no last resort, so a missing code gives null here where fontFindGlyph
    // gave 'A'.
    EXPECT_EQ(fontFindGlyphIn(s, 0x43), nullptr);
    // The last of 16 palette entries, written above as 15 * 8.
    EXPECT_EQ(fontPaletteOf(s)[4 * 15 + 3], 120);
    // pixel data offsets became addresses inside the file
    const Glyph* g = fontFindGlyph(s, 0x41);
    EXPECT_GT(g->data, u32(uintptr_t(s->file.get())));
    EXPECT_LT(g->data, u32(uintptr_t(s->file.get())) + s->size);
}

TEST_F(TextTest, DamagedFontFilesAreRefused) {
    const auto good = handMadeFont();
    ASSERT_EQ(fontCheckFile(good.data(), u32(good.size())), 1);
    // Each row overwrites the first `bytes` bytes at file offset `at` in a fresh copy, so one
    // fault is tested at a time. For example 16 + 54 * 8 + 64 + 12 is 524, the pixel offset field
    // of the record for 'A' at 512.
    struct { size_t at; u32 value; int bytes; } damage[] = {
        {4, 0xFFFF0, 4},                     // directory beyond the file
        {8, u32(good.size()) - 8, 4},        // palette runs past the end
        {12, 8, 2},                          // grey levels
        {16 + 8, 0x7FFF, 2},                 // a table count beyond the file
        {16 + 54 * 8 + 64 + 12, 0xFFFFFF, 4},  // a glyph's pixel data outside
        {16 + 54 * 8 + 64 + 4, 0xFFFF, 2},   // a glyph's packed size
    };
    for (auto d : damage) {
        auto bad = good;
        std::memcpy(bad.data() + d.at, &d.value, size_t(d.bytes));
        EXPECT_EQ(fontCheckFile(bad.data(), u32(bad.size())), 0) << d.at;
        EXPECT_FALSE(textrig::attachFont(18, bad));
        EXPECT_EQ(fontIsLoaded(18), 0);
    }
    // Twelve bytes end just before the grey level field, so the header itself is cut short.
    EXPECT_EQ(fontCheckFile(good.data(), 12), 0);
    // two directory entries over one glyph table would relocate it twice
    auto shared = good;
    // Copies the count and offset of entry 1 over entry 2, so both point at the records at 512.
    std::memcpy(shared.data() + 16 + 2 * 8, shared.data() + 16 + 1 * 8, 8);
    EXPECT_EQ(fontCheckFile(shared.data(), u32(shared.size())), 0);
    auto odd = good;   // a table off its word boundary
    // Moves the offset of table 1 from 512 to 514.
    u32 at = rdU32(odd.data() + 16 + 8 + 4) + 2;
    wrU32(odd.data() + 16 + 8 + 4, at);
    EXPECT_EQ(fontCheckFile(odd.data(), u32(odd.size())), 0);
}

TEST_F(TextTest, GlyphLookUpWithFallbacks) {
    using textrig::boxFont;
    ASSERT_TRUE(textrig::attachFont(23, boxFont({0x41, 0x42}, 6, 12)));
    ASSERT_TRUE(textrig::attachFont(35, boxFont({0xE38182, 0xE38184}, 12, 12)));
    ASSERT_TRUE(textrig::attachFont(36, boxFont({0xE38182}, 11, 12)));
    ASSERT_TRUE(textrig::attachFont(25, boxFont({0xE38186, 0x5A}, 10, 12)));
    const FontSlot* s23 = fontGetSlot(23);
    // A font of -1 means that no font has the code: fontGlyphFont then answers 23 itself, while
    // fontFindGlyphSlot answers null. Font 36 also holds 0xE38182, but with advance 11, so the 12
    // expected here shows that 35 is preferred.
    struct { u32 code; u8 advance; int font; } cases[] = {
        {0x41, 6, 23},
        {0xE38182, 12, 35},   // 34 is not loaded: 35 comes first
        {0xE38184, 12, 35},
        {0xE38186, 10, 25},
        {0xE38188, 6, -1},    // nobody: the first glyph of font 23
    };
    for (auto c : cases) {
        const Glyph* g = fontFindGlyph(s23, c.code);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->advance, c.advance) << std::hex << c.code;
        EXPECT_EQ(fontGlyphFont(23, c.code), c.font < 0 ? 23 : c.font);
        EXPECT_EQ(fontFindGlyphSlot(23, c.code), c.font < 0 ? nullptr : fontGetSlot(c.font));
    }
    // Once loaded, 34 takes over a code that 35 answered before, so an earlier lookup must not fix
    // the result.
    ASSERT_TRUE(textrig::attachFont(34, boxFont({0xE38182}, 13, 12)));
    EXPECT_EQ(fontFindGlyph(s23, 0xE38182)->advance, 13);
    // without a fallback list a font provides every code itself
    EXPECT_EQ(fontFindGlyphSlot(25, 0x41), fontGetSlot(25));
    EXPECT_EQ(fontGlyphFont(25, 0x41), 25);
    // a font that is not loaded has no glyph at all
    EXPECT_EQ(fontFindGlyph(fontGetSlot(24), 0x41), nullptr);
}

TEST_F(TextTest, LockingAndLoading) {
    ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont({0x41}, 6, 12)));
    EXPECT_EQ(fontLock(23), 1);
    // The lock makes this unload do nothing; the same call after fontUnlock empties the slot.
    fontUnload(23);
    EXPECT_EQ(fontIsLoaded(23), 1);
    EXPECT_EQ(fontUnlock(23), 1);
    fontUnload(23);
    EXPECT_EQ(fontIsLoaded(23), 0);
    EXPECT_EQ(fontLock(23), 0);

    // Static so that the hook, a lambda without captures, can reach it. It outlives a run of the
    // test, hence the clear.
    static std::vector<u32> asked;
    asked.clear();
    fontSetLoadHook([](int, u32 fileId, FontSlot*) { asked.push_back(fileId); });
    const f32 small[2] = {0.8f, 0.8f};
    ASSERT_EQ(fontAliasAdd(23, 38, "vqs", small, 0), 1);
    fontLoad(38, nullptr);   // an alias loads the file of its target
    fontLoad(25, nullptr);
    fontLoad(0, nullptr);    // font 0 is never loaded
    fontLoad(99, nullptr);
    // Four loads leave two requests: fonts 0 and 99 never reach the hook.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], 0x1003Cu);
    EXPECT_EQ(asked[1], 0x1003Bu);
}

TEST_F(TextTest, EachKernedFaceHasItsOwnPairs) {
    struct { int font, pairs; } faces[] = {{23, 80}, {24, 32}, {10, 32}, {11, 28}, {12, 52}, {15, 65}, {16, 39}, {21, 76}, {22, 26}};
    int total = 0;
    for (auto f : faces) {
        const FontKernTable* t = fontKerningTableOf(f.font);
        ASSERT_NE(t, nullptr) << f.font;
        int n = 0;
        // A row may be null when a left character has no pairs; otherwise it runs up to an entry
        // whose right code is 0xFFFFFFFF.
        for (const KernPair* row : t->rows)
            for (const KernPair* p = row; p && p->right != 0xFFFFFFFFu; ++p) ++n;
        EXPECT_EQ(n, f.pairs) << f.font;
        total += n;
    }
    EXPECT_EQ(total, 430);
    EXPECT_NE(fontKerningTableOf(23), fontKerningTableOf(10));
    EXPECT_EQ(fontKerningTableOf(25), nullptr);
}

TEST_F(TextTest, Kerning) {
    for (int f : {23, 24, 10, 11, 12, 15, 16, 21, 22}) fontSetKerning(f, fontKerningTableOf(f));
    // Mode 0 means the font has no kerning, 1 that no left character is held, and 2 that one is
    // waiting for its right neighbour.
    KernState k{};
    fontKernBegin(&k, 23);
    EXPECT_EQ(k.mode, 1);
    fontKernSetLeft(&k, 'A');
    EXPECT_EQ(k.mode, 2);
    EXPECT_FLOAT_EQ(fontKernAdjust(&k, 'T'), -2.0f);
    EXPECT_EQ(k.mode, 1);
    // fontKernAdjust used up the left character and put the mode back to 1, so it has to be set
    // again before the next pair.
    fontKernSetLeft(&k, 'A');
    EXPECT_FLOAT_EQ(fontKernAdjust(&k, '1'), 0.0f);
    fontKernSetLeft(&k, '"');
    EXPECT_FLOAT_EQ(fontKernAdjust(&k, ','), -3.0f);
    // Codes above ASCII are the UTF-8 bytes packed into one number, here C2 BF for U+00BF.
    fontKernSetLeft(&k, 0xC2BF);
    EXPECT_FLOAT_EQ(fontKernAdjust(&k, 'T'), -2.0f);
    EXPECT_EQ(fontKernIsKernChar('1'), 0);
    fontKernBegin(&k, 24);
    fontKernSetLeft(&k, 'A');
    EXPECT_FLOAT_EQ(fontKernAdjust(&k, 'Y'), -5.0f);
    fontKernBegin(&k, 21);
    fontKernSetLeft(&k, 'i');
    EXPECT_FLOAT_EQ(fontKernAdjust(&k, 'b'), 1.0f);
    // an alias kerns with its target's table at its scale
    const f32 small[2] = {0.5f, 0.5f};
    // Font 23 gives A-T -2.0, so the alias at scale 0.5 must give -1.0.
    ASSERT_EQ(fontAliasAdd(23, 38, "vqs", small, 0), 1);
    fontKernBegin(&k, 38);
    fontKernSetLeft(&k, 'A');
    EXPECT_FLOAT_EQ(fontKernAdjust(&k, 'T'), -1.0f);
    fontKernBegin(&k, 5);   // no table
    EXPECT_EQ(k.mode, 0);
    fontKernBegin(&k, 99);
    EXPECT_EQ(k.mode, 0);
}

}  // namespace
