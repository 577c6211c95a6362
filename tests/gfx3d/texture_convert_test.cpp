// Conversions between kinds checked pixel by pixel, copies, read-back,
// reduction and the indexed blits.
#include "texture_test_support.h"

#include <cstring>

using namespace textest;

namespace {

// Pixel (x, y) of level 0 as the conversions see it: palette entries as
// stored, 5551 widened with alpha 128 for the alpha bit, 8888 as stored.
u32 colourOf(const TexImage* t, int x, int y) {
    const std::vector<u8> lin = linearOf(t);
    const u32 r = txmLevelRowBytes(t, 0);
    const u8* row = &lin[size_t(y) * r];
    switch (t->format) {
    case 4: return clutAt(t, (x & 1) ? row[x / 2] >> 4 : row[x / 2] & 15);
    case 5: return clutAt(t, row[x]);
    case 1: {
        const u32 c = rdU16(row + 2 * x);
        return ((c & 31) << 3) | ((c >> 5 & 31) << 11) | ((c >> 10 & 31) << 19) | ((c & 0x8000) ? 128u << 24 : 0);
    }
    default: return rdU32(row + 4 * x);
    }
}

int indexOf(const TexImage* t, int x, int y) {
    const std::vector<u8> lin = linearOf(t);
    const u8* row = &lin[size_t(y) * txmLevelRowBytes(t, 0)];
    return t->format == 4 ? ((x & 1) ? row[x / 2] >> 4 : row[x / 2] & 15) : row[x];
}

u16 to5551(u32 c) {
    return u16((c & 0xFF) >> 3 | ((c >> 8 & 0xFF) >> 3) << 5 | ((c >> 16 & 0xFF) >> 3) << 10 | ((c >> 24) ? 0x8000 : 0));
}

// 4 x 2 sources of each kind over the same four colours.
const std::vector<u32> kColours = {rgba(8, 16, 24), rgba(248, 0, 0, 0), rgba(0, 248, 8), rgba(80, 88, 96, 64)};
const std::vector<u8> kIdx = {0, 1, 2, 3, 3, 2, 1, 0};

TexImage* source(u32 id, int kind) {
    std::vector<u8> lin;
    switch (kind) {
    case kTexKindT4:
        for (size_t i = 0; i < 8; i += 2) lin.push_back(u8(kIdx[i] | kIdx[i + 1] << 4));
        break;
    case kTexKindT8: lin = kIdx; break;
    case kTexKind5551:
        for (u8 i : kIdx) { const u16 c = to5551(kColours[i]); lin.push_back(u8(c)); lin.push_back(u8(c >> 8)); }
        break;
    default:
        for (u8 i : kIdx) for (int b = 0; b < 4; ++b) lin.push_back(u8(kColours[i] >> (8 * b)));
    }
    TexImage* t = make(id, kind, 4, 2, lin, kColours);
    EXPECT_EQ(txmRegister(t), 0);
    return t;
}

}  // namespace

using TexConvertTest = TextureTest;

TEST_F(TexConvertTest, EveryPairOfKindsPixelByPixel) {
    u32 nextId = 100;
    for (int from = 1; from <= 4; ++from) {
        TexImage* src = source(u32(from), from);
        for (int to = 1; to <= 4; ++to) {
            SCOPED_TRACE(testing::Message() << "kind " << from << " to " << to);
            TexImage* out = txmConvert(u32(from), nextId, to);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->id, nextId++);
            EXPECT_EQ(txmKindOf(out), to);
            EXPECT_EQ(out->width, 4);
            EXPECT_EQ(out->height, 2);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x) {
                    const u32 want = colourOf(src, x, y);
                    if (to == kTexKind5551) {
                        EXPECT_EQ(rdU16(txmGetPixels(out) + y * 16 + x * 2), to5551(want)) << x << "," << y;
                    } else {
                        EXPECT_EQ(colourOf(out, x, y), want) << x << "," << y;
                    }
                }
            if ((to == 1 || to == 2) && (from == 1 || from == 2)) {
                // Between indexed kinds the indices stay and the palette is the first 16 entries.
                for (int i = 0; i < 8; ++i) EXPECT_EQ(indexOf(out, i % 4, i / 4), kIdx[size_t(i)]);
                if (to == 2) { EXPECT_EQ(clutAt(out, 16), 0u); }
            } else if (to == 1 || to == 2) {
                // A built palette: colours in the order they are met from the top left.
                EXPECT_EQ(indexOf(out, 0, 0), 0);
                EXPECT_EQ(indexOf(out, 1, 0), 1);
                EXPECT_EQ(indexOf(out, 3, 1), 0);
                EXPECT_EQ(clutAt(out, 4), 0u);
            }
        }
    }
    // Refusals: an unknown source, a taken id, a kind without a converter.
    EXPECT_EQ(txmConvert(77, 500, kTexKindT8), nullptr);
    EXPECT_EQ(txmConvert(1, 2, kTexKindT8), nullptr);
    EXPECT_EQ(txmConvert(1, 500, kTexKindDxt1), nullptr);
    EXPECT_EQ(txmConvert(1, 500, 0), nullptr);
}

TEST_F(TexConvertTest, ThePaletteLimits) {
    // 16 distinct colours make a 4-bit image; a 17th makes none and leaves nothing allocated.
    std::vector<u8> lin;
    for (u32 i = 0; i < 32; ++i) for (int b = 0; b < 4; ++b) lin.push_back(u8(rgba(i * 8, 3, 5) >> (8 * b)));
    TexImage* t = make(1, kTexKind8888, 16, 2, lin);
    txmRegister(t);
    std::vector<u8> sixteen(lin);
    for (size_t p = 16; p < 32; ++p) std::memcpy(&sixteen[p * 4], &lin[(p - 16) * 4], 4);
    TexImage* u = make(2, kTexKind8888, 16, 2, sixteen);
    txmRegister(u);
    const s32 live = memGetLiveCount(1);
    EXPECT_EQ(txmConvert(1, 10, kTexKindT4), nullptr);
    EXPECT_EQ(memGetLiveCount(1), live);
    TexImage* ok = txmConvert(2, 11, kTexKindT4);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(clutAt(ok, 15), rgba(120, 3, 5));
    EXPECT_EQ(indexOf(ok, 3, 1), 3);

    // 8-bit to 4-bit with indices of 16 and more goes through 32-bit colours.
    std::vector<u8> idx = {20, 200, 20, 7, 7, 200, 20, 20};
    std::vector<u32> clut(256, 0);
    clut[20] = rgba(1, 2, 3), clut[200] = rgba(4, 5, 6), clut[7] = rgba(7, 8, 9);
    TexImage* wide = make(3, kTexKindT8, 4, 2, idx, clut);
    txmRegister(wide);
    TexImage* narrow = txmConvert(3, 12, kTexKindT4);
    ASSERT_NE(narrow, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(colourOf(narrow, i % 4, i / 4), clut[idx[size_t(i)]]);
}

TEST_F(TexConvertTest, TheAlphaBitRoundTrip) {
    TexImage* t = make(1, kTexKind5551, 4, 1, {0x1F, 0x80, 0, 0, 0xE0, 0x03, 0, 0});
    txmRegister(t);
    TexImage* c = txmConvert(1, 2, kTexKind8888);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(rdU32(txmGetPixels(c)), rgba(248, 0, 0, 128));
    EXPECT_EQ(rdU32(txmGetPixels(c) + 8), rgba(0, 248, 0, 0));
    txmRegister(c);
    TexImage* back = txmConvert(2, 3, kTexKind5551);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(rdU16(txmGetPixels(back)), 0x801Fu);
    EXPECT_EQ(rdU16(txmGetPixels(back) + 4), 0x03E0u);
}

TEST_F(TexConvertTest, CloneAndCopies) {
    std::vector<u8> lin(16 * 16 + 8 * 8);
    for (size_t i = 0; i < lin.size(); ++i) lin[i] = u8(i * 3 + 1);
    TexImage* src = make(1, kTexKindT8, 16, 16, lin, {rgba(1, 2, 3), rgba(4, 5, 6)}, 1);
    txmRegister(src);
    TexImage* same = txmConvert(1, 2, kTexKindT8);   // the same kind: a clone of level 0 and the palette
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(txmExtraLevels(same), 0);
    EXPECT_EQ(std::vector<u8>(linearOf(same)), std::vector<u8>(lin.begin(), lin.begin() + 256));
    EXPECT_EQ(clutAt(same, 1), rgba(4, 5, 6));

    // From a level: level 1 of the source becomes dst's level 0, then the palette.
    TexImage* small = make(3, kTexKindT8, 8, 8);
    txmCopyFromLevel(small, src, 1);
    EXPECT_EQ(linearOf(small), std::vector<u8>(lin.begin() + 256, lin.end()));
    EXPECT_EQ(clutAt(small, 0), rgba(1, 2, 3));

    // Pixels only: the palette stays; a smaller source is copied as far as it goes.
    TexImage* dst = make(4, kTexKindT8, 16, 16, {}, {rgba(9, 9, 9)});
    txmCopyPixels(dst, small);
    EXPECT_EQ(linearOf(dst)[0], lin[256]);
    EXPECT_EQ(clutAt(dst, 0), rgba(9, 9, 9));
    txmCopyImage(dst, src);
    EXPECT_EQ(linearOf(dst), std::vector<u8>(lin.begin(), lin.begin() + 256));
    EXPECT_EQ(clutAt(dst, 0), rgba(1, 2, 3));
    // A source without a palette gives none.
    txmCopyClut(dst, txmCreateNoClut(nullptr, 5, kTexKindT8, 4, 4));
    EXPECT_EQ(clutAt(dst, 0), rgba(1, 2, 3));
    txmCopyPixelData(dst, txmGetPixels(src));
    EXPECT_EQ(linearOf(dst)[17], lin[17]);
    txmClearPixels(dst);
    EXPECT_EQ(linearOf(dst), std::vector<u8>(256, 0));
}

TEST_F(TexConvertTest, ReadPixelsKeepsTheImageRowNumbering) {
    std::vector<u8> lin(32 * 8);
    for (size_t i = 0; i < lin.size(); ++i) lin[i] = u8(i);
    TexImage* t = make(1, kTexKindT8, 32, 8, lin);
    std::vector<u8> out(256, 0xEE);
    TexRect r{4, 2, 8, 5};
    ASSERT_EQ(txmReadPixels(t, out.data(), &r), out.data());
    for (int i = 0; i < 256; ++i) {
        const bool row = i >= 16 && i < 40;
        EXPECT_EQ(out[size_t(i)], row ? lin[size_t(68 + (i - 16) / 8 * 32 + (i - 16) % 8)] : 0xEE) << i;
    }
    // A rectangle reaching out of the image reads only what lies inside.
    std::vector<u8> out2(16 * 20, 0xEE);
    TexRect off{28, 6, 8, 20};
    txmReadPixels(t, out2.data(), &off);
    EXPECT_EQ(out2[6 * 8 + 0], lin[6 * 32 + 28]);
    EXPECT_EQ(out2[7 * 8 + 3], lin[7 * 32 + 31]);
    EXPECT_EQ(out2[7 * 8 + 4], 0xEE);
    EXPECT_EQ(out2[8 * 8], 0xEE);
    // 4-bit: x made even, an odd width raised by one.
    std::vector<u8> l4(8 * 4);
    for (size_t i = 0; i < l4.size(); ++i) l4[i] = u8(0x10 + i);
    TexImage* f = make(2, kTexKindT4, 16, 4, l4);
    std::vector<u8> o4(16, 0);
    TexRect r4{3, 1, 3, 2};
    txmReadPixels(f, o4.data(), &r4);
    EXPECT_EQ(o4[2], l4[8 + 1]);
    EXPECT_EQ(o4[3], l4[8 + 2]);
    EXPECT_EQ(o4[4], 0);
    // Whole texture without a rectangle; null for null arguments.
    std::vector<u8> all(256);
    EXPECT_EQ(txmReadPixels(t, all.data(), nullptr), all.data());
    EXPECT_EQ(all, lin);
    EXPECT_EQ(txmReadPixels(nullptr, all.data(), &r), nullptr);
    EXPECT_EQ(txmReadPixels(t, nullptr, &r), nullptr);
}

TEST_F(TexConvertTest, ResampleTakesEveryFthPixel) {
    std::vector<u8> lin(128 * 16);
    for (int y = 0; y < 16; ++y) for (int x = 0; x < 128; ++x) lin[size_t(y * 128 + x)] = u8(x + y * 7);
    TexImage* src = make(1, kTexKindT8, 128, 16, lin);
    TexImage* dst = make(2, kTexKindT8, 32, 4, std::vector<u8>(128 + 16 * 2, 0x55), {}, 1);
    txmResampleIndexed(dst, src);
    const std::vector<u8> got = linearOf(dst);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 32; ++j) ASSERT_EQ(got[size_t(i * 32 + j)], u8(2 + 4 * j + 4 * i * 7)) << i << "," << j;
    EXPECT_EQ(got[128], 0x55);   // level 1 untouched
    // 4-bit: the nibble in the destination's position of the byte holding the source pixel.
    std::vector<u8> l4(8 * 2);
    for (size_t i = 0; i < l4.size(); ++i) l4[i] = u8(0xA0 | i);
    TexImage* s4 = make(3, kTexKindT4, 16, 2, l4);
    TexImage* d4 = make(4, kTexKindT4, 4, 1);
    txmResampleIndexed(d4, s4);   // f = 4, half = 2: source pixels 2, 6, 10, 14
    const std::vector<u8> g4 = linearOf(d4);
    EXPECT_EQ(g4[0], u8((0xA1 & 15) | (0xA3 >> 4) << 4));
    EXPECT_EQ(g4[1], u8((0xA5 & 15) | (0xA7 >> 4) << 4));
    TexImage* empty = make(5, kTexKindT8, 0, 4);
    txmResampleIndexed(empty, src);   // a width of 0 does nothing
}

TEST_F(TexConvertTest, IndexedBlits) {
    std::vector<u8> s(4 * 4, 0);
    s[1] = 3, s[5] = 1, s[15] = 9;
    TexImage* src = make(1, kTexKindT8, 4, 4, s, std::vector<u32>(256, rgba(1, 1, 1)));
    wrU32(txmClutEntry(src, 3), rgba(1, 1, 1, 0));   // index 3 is clear by its palette
    TexImage* dst = make(2, kTexKindT8, 8, 8, std::vector<u8>(64, 0x44));
    txmBlitIndexed(dst, src, 2, 6, 16);
    std::vector<u8> d = linearOf(dst);
    EXPECT_EQ(d[6 * 8 + 3], 19);    // index 3 + 16
    EXPECT_EQ(d[7 * 8 + 3], 17);
    EXPECT_EQ(d[6 * 8 + 2], 0x44);  // index 0: the destination stays
    EXPECT_EQ(d[7 * 8 + 2], 0x44);
    // A negative offset copies every index, 0 included; rows past the bottom are clipped.
    txmBlitIndexed(dst, src, 6, 6, -1);
    d = linearOf(dst);
    EXPECT_EQ(d[6 * 8 + 6], 0);
    EXPECT_EQ(d[6 * 8 + 7], 3);
    // By palette alpha: index 3 is skipped, index 0 is written.
    TexImage* dst2 = make(3, kTexKindT8, 4, 4, std::vector<u8>(16, 0x44));
    txmBlitIndexedAlpha(dst2, src, 0, 0, 1);
    d = linearOf(dst2);
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 0x44);
    EXPECT_EQ(d[15], 10);
    // 4-bit into 4-bit: a sum past 15 stays inside its nibble.
    TexImage* s4 = make(4, kTexKindT4, 2, 1, {0xF1});
    TexImage* d4 = make(5, kTexKindT4, 4, 1, {0x00, 0x77});
    txmBlitIndexed(d4, s4, 2, 0, 2);
    EXPECT_EQ(linearOf(d4)[1], u8(0x13));
    EXPECT_EQ(linearOf(d4)[0], 0x00);
}

TEST_F(TexConvertTest, RectangleBlits) {
    std::vector<u8> s(16 * 4);
    for (size_t i = 0; i < s.size(); ++i) s[i] = u8(i % 16 + 1);
    TexImage* src = make(1, kTexKindT8, 16, 4, s);
    TexImage* dst = make(2, kTexKindT8, 16, 4, std::vector<u8>(64, 0));
    // Width -4 copies columns rx..rx+3 to x-1..x-4.
    TexRect r{2, 1, -4, 1};
    txmBlitRectIndexed(dst, src, 0, 0, 10, 0, &r);
    std::vector<u8> d = linearOf(dst);
    EXPECT_EQ(d[9], s[16 + 2]);
    EXPECT_EQ(d[6], s[16 + 5]);
    EXPECT_EQ(d[5], 0);
    EXPECT_EQ(d[10], 0);
    // An index range: only 5..6 are written, with the offset.
    TexRect r2{0, 0, 16, 1};
    txmBlitRectIndexed(dst, src, 100, 5 | 6 << 8, 0, 3, &r2);
    d = linearOf(dst);
    EXPECT_EQ(d[48 + 4], 105);
    EXPECT_EQ(d[48 + 5], 106);
    EXPECT_EQ(d[48 + 6], 0);
    // A rectangle partly outside both images copies its inside part only.
    TexRect r3{12, 2, 8, 8};
    txmBlitRect(dst, src, -1, 14, 2, &r3);
    d = linearOf(dst);
    EXPECT_EQ(d[2 * 16 + 14], s[2 * 16 + 12]);
    EXPECT_EQ(d[3 * 16 + 15], s[3 * 16 + 13]);
    // 4-bit images go by pixel pairs; a mirror reverses the pairs, not the pixels in them.
    TexImage* a = make(3, kTexKindT4, 8, 1, {0x21, 0x43, 0x65, 0x87});
    TexImage* b = make(4, kTexKindT4, 8, 1, {0, 0, 0, 0});
    TexRect m{0, 0, -4, 1};
    txmBlitRectIndexed(b, a, 0, 0, 4, 0, &m);
    EXPECT_EQ(linearOf(b), (std::vector<u8>{0x43, 0x21, 0, 0}));
    // Different kinds are not mixed.
    TexImage* c = make(5, kTexKindT8, 8, 1, std::vector<u8>(8, 0));
    txmBlitRect(c, a, -1, 0, 0, &m);
    EXPECT_EQ(linearOf(c), std::vector<u8>(8, 0));
}

// A kit sheet's blit during the match, when the heaps have no room for linear
// copies: it still lands, on every level of a swizzled image; a refusal says so.
TEST_F(TexConvertTest, ARectangleBlitNeedsNoRoomOnTheHeaps) {
    std::vector<u8> s(256 * 256 + 128 * 128);
    for (size_t i = 0; i < s.size(); ++i) s[i] = u8(1 + (i * 7) % 200);
    TexImage* src = make(1, kTexKindT8, 256, 256, s, {}, 1);
    TexImage* dst = make(2, kTexKindT8, 256, 256, std::vector<u8>(256 * 256 + 128 * 128, 0), {}, 1);
    ASSERT_TRUE(src && dst);
    std::vector<u8> before = linearOf(src);
    std::vector<void*> held;
    for (u32 size = 1u << 20; size >= 16; size /= 2)
        while (void* p = memAllocAny(size)) held.push_back(p);
    const TexRect r{16, 40, 200, 100};
    const int done = txmBlitRect(dst, src, 3, 30, 50, &r);
    for (void* p : held) memFree(p);
    ASSERT_EQ(done, 1);
    EXPECT_TRUE(dst->swizzled);
    const std::vector<u8> d = linearOf(dst);
    for (int y : {50, 99, 149})
        for (int x : {30, 131, 229}) EXPECT_EQ(d[size_t(y) * 256 + size_t(x)], before[size_t(y - 10) * 256 + size_t(x - 14)] + 3);
    EXPECT_EQ(d[49 * 256 + 30], 0);
    EXPECT_EQ(d[50 * 256 + 230], 0);
    // level 1 takes the halved rectangle
    const size_t l1At = 256 * 256;
    EXPECT_EQ(d[l1At + 25 * 128 + 15], before[l1At + 20 * 128 + 8] + 3);
    // images of two kinds: refused, the destination as it was
    TexImage* t4 = make(3, kTexKindT4, 16, 16);
    EXPECT_EQ(txmBlitRect(t4, src, 0, 0, 0, &r), 0);
    EXPECT_EQ(txmBlitRect(dst, src, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(linearOf(dst), d);
}
