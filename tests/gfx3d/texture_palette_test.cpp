// Palette operations on whole palettes, ranges and by texture id.
#include "texture_test_support.h"

using namespace textest;

namespace {

// Registers the record as well, so the calls that take a texture id can find it. The uniform fill
// makes a changed entry stand out from its neighbours.
TexImage* indexed(u32 id, int kind, u32 fill) {
    TexImage* t = make(id, kind, 8, 8, {}, std::vector<u32>(256, fill));
    EXPECT_EQ(txmRegister(t), 0);
    return t;
}

}  // namespace

using TexPaletteTest = TextureTest;

TEST_F(TexPaletteTest, WholePalettes) {
    TexImage* t8 = indexed(1, kTexKindT8, 0);
    TexImage* t4 = indexed(2, kTexKindT4, 0);
    TexImage* c = make(3, kTexKind5551, 8, 8);
    EXPECT_EQ(txmClutEntryCount(t8), 256);
    EXPECT_EQ(txmClutEntryCount(t4), 16);
    EXPECT_EQ(txmClutEntryCount(c), 0);
    EXPECT_EQ(txmClutBytes(t8), 1024u);
    EXPECT_EQ(txmClutBytes(t4), 64u);
    std::vector<u32> in(256);
    // Red and alpha both hold the index, so a moved entry shows where it came from.
    for (u32 i = 0; i < 256; ++i) in[i] = rgba(i, 255 - i, i / 2, i);
    txmWriteClut(t4, in.data());
    EXPECT_EQ(clutAt(t4, 15), in[15]);
    // A T4 palette is directly followed by the pixels, so a 17th entry written would turn this
    // first pixel word non-zero.
    EXPECT_EQ(rdU32(reinterpret_cast<u8*>(t4) + t4->pixelOffset), 0u);   // 16 entries only
    // The 7s are a marker: out[16] keeping its 7 shows that the read stopped after 16 entries.
    std::vector<u32> out(256, 7);
    EXPECT_EQ(txmReadClut(t4, out.data()), out.data());
    EXPECT_EQ(out[15], in[15]);
    EXPECT_EQ(out[16], 7u);
    EXPECT_EQ(txmReadClut(c, out.data()), nullptr);
    txmWriteClut(c, in.data());   // nothing for a kind without a palette

    // The earlier console's form: alpha doubled (128 and up: 255), groups 8-15 and 16-23 swapped.
    txmSetClutPs2(t8, in.data());
    // Entry 16 takes in[8], whose alpha 8 doubles to 16.
    EXPECT_EQ(clutAt(t8, 16), (in[8] & 0xFFFFFF) | 16u << 24);
    EXPECT_EQ(clutAt(t8, 8), (in[16] & 0xFFFFFF) | 32u << 24);
    EXPECT_EQ(clutAt(t8, 7), (in[7] & 0xFFFFFF) | 14u << 24);
    // The swap repeats in every 32 entries: entry 55 takes in[47], and alpha 47 becomes 94.
    EXPECT_EQ(clutAt(t8, 32 + 23), (in[32 + 15] & 0xFFFFFF) | 94u << 24);
    EXPECT_EQ(clutAt(t8, 224), (in[224] & 0xFFFFFF) | 255u << 24);
    // A T4 palette gets the alpha doubling but no swap, so entry 8 keeps in[8].
    txmSetClutPs2(t4, in.data());
    EXPECT_EQ(clutAt(t4, 8), (in[8] & 0xFFFFFF) | 16u << 24);
}

TEST_F(TexPaletteTest, Ranges) {
    TexImage* d = indexed(1, kTexKindT8, rgba(1, 1, 1, 1));
    TexImage* s = indexed(2, kTexKindT8, rgba(10, 200, 30, 255));
    TexImage* b = indexed(3, kTexKindT8, rgba(200, 200, 200, 200));
    TexImage* a = indexed(4, kTexKindT8, rgba(100, 100, 100, 100));
    // The last two arguments are first entry and count. Fill doubles the alpha it is given and
    // caps it at 255, so 128 gives 255 and 64 below gives 128.
    txmClutFill(d, rgba(5, 6, 7, 128), 3, 2);
    EXPECT_EQ(clutAt(d, 3), rgba(5, 6, 7, 255));
    EXPECT_EQ(clutAt(d, 4), rgba(5, 6, 7, 255));
    EXPECT_EQ(clutAt(d, 5), rgba(1, 1, 1, 1));
    txmClutFill(d, rgba(5, 6, 7, 64), 3, 1);
    EXPECT_EQ(clutAt(d, 3), rgba(5, 6, 7, 128));

    // Each channel stops at 0 instead of wrapping: red 10 - 20 gives 0, green 200 - 20 gives 180.
    txmClutSubtract(d, s, rgba(20, 20, 20, 0), 10, 1);
    EXPECT_EQ(clutAt(d, 10), rgba(0, 180, 10, 255));
    // Here 255 means unchanged: 200 x 128 / 255 is cut to 100, and 200 x 255 / 255 stays 200.
    txmClutModulate(d, b, rgba(128, 255, 0, 128), 11, 1);
    EXPECT_EQ(clutAt(d, 11), rgba(100, 200, 0, 100));
    // One part in four of the way from a to b: 100 + (200 - 100) x 1 / 4 = 125.
    txmClutBlend(d, a, b, 1, 4, 12, 1);
    EXPECT_EQ(clutAt(d, 12), rgba(125, 125, 125, 125));
    txmClutBlend(d, a, b, 1, 0, 13, 1);   // a total of 0 takes a
    EXPECT_EQ(clutAt(d, 13), rgba(100, 100, 100, 100));
    txmClutCopyAlpha(d, b, 14, 1);
    EXPECT_EQ(clutAt(d, 14), rgba(1, 1, 1, 200));
    // Makes entry 40 differ from 41, so the copy shows that both the source start and the order
    // are kept.
    wrU32(txmClutEntry(s, 40), rgba(9, 8, 7, 6));
    txmClutCopyEntries(d, 100, s, 40, 2);
    EXPECT_EQ(clutAt(d, 100), rgba(9, 8, 7, 6));
    EXPECT_EQ(clutAt(d, 101), rgba(10, 200, 30, 255));

    // Ranges are clipped to the palettes they touch.
    TexImage* small = indexed(5, kTexKindT4, 0);
    txmClutFill(small, rgba(1, 2, 3, 128), 14, 100);
    EXPECT_EQ(clutAt(small, 15), rgba(1, 2, 3, 255));
    EXPECT_EQ(rdU32(txmGetPixels(small)), 0u);
    // Both ends allow six entries, 250-255 in the source and 10-15 in the target, so entry 15
    // receives source entry 255.
    txmClutCopyEntries(small, 10, s, 250, 20);
    EXPECT_EQ(clutAt(small, 15), rgba(10, 200, 30, 255));
    // A negative start uses up part of the count: -5 to 0 is six entries, of which only entry 0
    // exists.
    txmClutFill(d, rgba(0, 0, 0, 0), -5, 6);
    EXPECT_EQ(clutAt(d, 0), 0u);
    EXPECT_EQ(clutAt(d, 1), rgba(1, 1, 1, 1));
    txmClutModulate(small, s, rgba(255, 255, 255, 255), 0, 256);
    EXPECT_EQ(clutAt(small, 0), rgba(10, 200, 30, 255));
}

TEST_F(TexPaletteTest, ByIdTintsAndRotation) {
    TexImage* d = indexed(1, kTexKindT8, 0);
    indexed(2, kTexKindT8, rgba(255, 255, 255, 255));
    indexed(3, kTexKindT8, rgba(100, 100, 100, 100));
    indexed(4, kTexKindT8, rgba(200, 200, 200, 200));
    // Five-bit red 31 becomes 31 x 8 = 248, and the white source entry leaves it unchanged. The
    // set top bit gives alpha 255.
    txmClutTint5551ById(1, 2, 0x801F, 0, 1);   // red 31, alpha bit
    EXPECT_EQ(clutAt(d, 0), rgba(248, 0, 0, 255));
    // The top bit is clear here, so alpha comes out 0.
    txmClutTintBrightById(1, 2, 0x7C00, 1, 1);   // blue 31 only: m = 0
    EXPECT_EQ(clutAt(d, 1), rgba(0, 0, 248, 0));
    txmClutTintBrightById(1, 2, 0x8000, 2, 1);   // black: m = 49
    EXPECT_EQ(clutAt(d, 2), rgba(49, 49, 49, 255));
    txmClutBlendById(1, 3, 4, 1, 4, 3, 1);
    EXPECT_EQ(clutAt(d, 3), rgba(125, 125, 125, 125));
    txmClutSubtractById(1, 2, rgba(5, 5, 5, 5), 4, 1);
    EXPECT_EQ(clutAt(d, 4), rgba(250, 250, 250, 250));
    txmClutModulateById(1, 4, rgba(255, 0, 255, 255), 5, 1);
    EXPECT_EQ(clutAt(d, 5), rgba(200, 0, 200, 200));
    txmClutCopyAlphaById(1, 4, 6, 1);
    EXPECT_EQ(clutAt(d, 6), rgba(0, 0, 0, 200));
    txmClutCopyEntriesById(1, 7, 3, 0, 1);
    EXPECT_EQ(clutAt(d, 7), rgba(100, 100, 100, 100));
    // The range covers entry 7, whose 100s would drop to 0 if either call with an unknown id wrote
    // anything.
    txmClutModulateById(1, 99, rgba(1, 1, 1, 1), 0, 256);   // an unknown id: nothing
    txmClutModulateById(99, 2, rgba(1, 1, 1, 1), 0, 256);
    EXPECT_EQ(clutAt(d, 7), rgba(100, 100, 100, 100));

    // The busy symbol: entries 1-8 turn by two; four turns bring the palette back.
    TexImage* sym = make(10, kTexKindT4, 8, 8);
    for (int i = 0; i < 16; ++i) wrU32(txmClutEntry(sym, i), u32(i + 1));
    txmRegister(sym);
    txmRotateClut8(10);
    // Each colour moves up two places and the last two wrap round: entry 3 gets the old entry 1,
    // entry 1 the old entry 7. Entries 0 and 9-15 stay.
    const u32 once[16] = {1, 8, 9, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(clutAt(sym, i), once[i]) << i;
    for (int n = 0; n < 3; ++n) txmRotateClut8(10);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(clutAt(sym, i), u32(i + 1)) << i;
    // A turn here would replace entry 7 with entry 5, which holds a different colour.
    txmRotateClut8(1);    // a T8 texture: nothing
    txmRotateClut8(77);   // not registered
    EXPECT_EQ(clutAt(d, 7), rgba(100, 100, 100, 100));
}

TEST_F(TexPaletteTest, ScaleColours) {
    std::vector<u32> e = {rgba(200, 100, 50, 77), rgba(255, 255, 255, 1)};
    // The multipliers are red, green and blue with 128 as unchanged: 200 x 64 / 128 = 100, and 255
    // x 64 / 128 is cut to 127. Alpha is left alone.
    txmScaleColours(e.data(), 2, 64, 128, 0);
    EXPECT_EQ(e[0], rgba(100, 100, 0, 77));
    EXPECT_EQ(e[1], rgba(127, 255, 0, 1));
    // With zero multipliers, touching even one entry would blacken e[0], so its kept colour proves
    // that counts of 0 and below do nothing.
    txmClutScaleRgb(e.data(), 0, 0, 0, 0);
    txmClutScaleRgb(e.data(), -3, 0, 0, 0);
    EXPECT_EQ(e[0], rgba(100, 100, 0, 77));
}
