// Texture records: headers against the format's table, sizes, the swizzled
// layout, the checks of loaded blocks and texture sets.
#include "texture_test_support.h"

#include "packed_writer.h"
#include "runtime/reloc_block.h"

#include <cstring>

using namespace textest;

namespace {

u32 w32(const u8* p, int at) { return rdU32(p + at); }
u32 w16(const u8* p, int at) { return rdU16(p + at); }

// A 16 x 8 T4 texture block laid out by hand from the header table: palette
// entry i = (i, 2i, 3i, 255), pixel (x, y) = (x + y) & 15.
std::vector<u8> handMadeT4() {
    std::vector<u8> b(64 + 64 + 128, 0);
    auto put16 = [&](int at, u32 v) { b[size_t(at)] = u8(v); b[size_t(at) + 1] = u8(v >> 8); };
    auto put32 = [&](int at, u32 v) { for (int i = 0; i < 4; ++i) b[size_t(at + i)] = u8(v >> (8 * i)); };
    put32(0, 0x29857294);
    put32(4, 1);
    put32(8, 256);        // total bytes
    put32(12, 0x4444);    // id
    put16(16, 128);       // pixel offset
    put16(18, 64);        // palette offset
    put16(20, 16);
    put16(22, 8);
    b[24] = 2;            // (16 + 127) / 128 x 2
    b[25] = 4;            // T4
    b[26] = 4;            // exponents
    b[27] = 3;
    b[28] = 1;
    b[29] = 3;
    b[30] = 8;
    b[31] = 2;
    put32(32, 128 / 16);
    put32(36, 64 / 16);
    put16(40, 16);
    put16(42, 8);
    b[44] = 3;            // the width is not a multiple of 64
    b[45] = 4;
    put16(46, (128 / 16 + 31) >> 5);
    b[60] = 1;
    for (int i = 0; i < 16; ++i) put32(64 + 4 * i, u32(i) | u32(2 * i) << 8 | u32(3 * i) << 16 | 0xFF000000u);
    // 8 bytes a row, padded to 16; one band of 8 rows.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; x += 2)
            b[size_t(128 + y * 16 + x / 2)] = u8(((x + y) & 15) | (((x + 1 + y) & 15) << 4));
    return b;
}

}  // namespace

using TexImageTest = TextureTest;

TEST_F(TexImageTest, HeadersOfTheTableCases) {
    struct Case {
        int kind, w, h, extra, clut;
        u32 pixelOff, clutOff, total, bw, we, he, flag, at46;
        std::vector<u16> levels;
    } cases[] = {
        {kTexKindT8, 128, 64, 0, 1, 1088, 64, 9280, 2, 7, 6, 1, 16, {}},
        {kTexKind5551, 32, 32, 0, 0, 64, 0, 2112, 1, 5, 5, 0, 4, {}},
        {kTexKindT8, 64, 64, 3, 1, 1088, 64, 1088 + 4096 + 1024 + 256 + 128, 2, 6, 6, 1, 0x3000 | 11, {256, 320, 336}},
        {kTexKindDxt1, 32, 32, 0, 1, 64, 0, 64 + 512, 2, 5, 5, 1, 1, {}},
        {kTexKindT4, 1, 1, 0, 1, 128, 64, 128, 2, 1, 1, 1, 0, {}},   // half a byte a row: no pixel bytes
        {kTexKind8888, 0, 8, 0, 0, 64, 0, 64, 0, 0, 3, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " " << c.w << "x" << c.h);
        TexImage* t = txmBuildHeader(nullptr, 77, c.kind, c.w, c.h, c.extra, c.clut);
        ASSERT_NE(t, nullptr);
        const u8* b = reinterpret_cast<const u8*>(t);
        EXPECT_EQ(w32(b, 0), 0x29857294u);
        EXPECT_EQ(w32(b, 4), 1u);
        EXPECT_EQ(w32(b, 8), c.total);
        EXPECT_EQ(w32(b, 12), 77u);
        EXPECT_EQ(w16(b, 16), c.pixelOff);
        EXPECT_EQ(w16(b, 18), c.clutOff);
        EXPECT_EQ(w16(b, 20), u32(c.w));
        EXPECT_EQ(b[24], c.bw);
        EXPECT_EQ(b[25], u32(kTexKindTable[c.kind].guFormat));
        EXPECT_EQ(b[26], c.we);
        EXPECT_EQ(b[27], c.he);
        EXPECT_EQ(b[28], c.flag);
        EXPECT_EQ(w16(b, 40), u32(c.w));
        EXPECT_EQ(b[44], c.bw + (c.w % 64 ? 1u : 0u));
        EXPECT_EQ(w16(b, 46), c.at46);
        for (size_t i = 0; i < c.levels.size(); ++i) EXPECT_EQ(w16(b, 48 + int(i) * 2), c.levels[i]);
        EXPECT_EQ(b[60], c.kind == kTexKindDxt1 ? 0u : 1u);
        EXPECT_EQ(txmCheckImage(t, t->totalSize), 1);
        memFree(t);
    }
    EXPECT_EQ(txmBuildHeader(nullptr, 1, 0, 8, 8, 0, 1), nullptr);
    EXPECT_EQ(txmBuildHeader(nullptr, 1, 6, 8, 8, 0, 1), nullptr);
}

TEST_F(TexImageTest, ABufferKeepsWhatTheKindDoesNotSet) {
    std::vector<u8> buf(64 + 2048, 0xAB);
    TexImage* t = txmCreateNoClut(buf.data(), 5, kTexKind5551, 32, 32);
    EXPECT_EQ(t, reinterpret_cast<TexImage*>(buf.data()));
    EXPECT_EQ(buf[29], 0xAB);   // palette entry format
    EXPECT_EQ(buf[61], 0xAB);
    EXPECT_EQ(w16(buf.data(), 48), 0xABABu);   // level table beyond the last level
    EXPECT_EQ(buf[64], 0xAB);   // the pixels are the caller's
}

TEST_F(TexImageTest, SizesOfImagesAndKinds) {
    EXPECT_EQ(txmImageBytes(4, 24, 8, 0), 96u);
    EXPECT_EQ(txmImageBytes(4, 24, 8, 1), 128u);   // 12 row bytes padded to 16
    EXPECT_EQ(txmImageBytes(1, 5, 3, 1), 16u * 8);
    EXPECT_EQ(txmImageBytes(3, 0, 8, 1), 0u);
    EXPECT_EQ(txmBytesWithClut(kTexKindT8, 16, 16), 64u + 1024 + 256);
    EXPECT_EQ(txmBytesWithClut(kTexKindT4, 0, 16), 64u + 64);
    EXPECT_EQ(txmBytesNoClut(kTexKindT8, 0, 16), 64u);
    // The sides of a header reach past 4 GB: sizes do not wrap.
    EXPECT_EQ(txmImageBytes(3, 32768, 32768, 1), u64(1) << 32);
    EXPECT_EQ(txmBytesWithClut(kTexKind8888, 0xFFFF, 0xFFFF), 64 + u64(262144) * 0x10000);   // rows padded to 16 bytes
    EXPECT_EQ(txmCreate(nullptr, 1, kTexKind8888, 0xFFFF, 0xFFFF), nullptr);
    EXPECT_EQ(txmAllocForKind(kTexKind8888, 0xFFFF, 0xFFFF, 1), nullptr);
    TexImage* a = txmAllocForKind(kTexKindT4, 32, 32, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_GE(memUsableSize(a), 64u + 64 + 512);
    EXPECT_EQ(rdU32(a), 0u);
}

TEST_F(TexImageTest, SwizzledLayoutOfLevels) {
    // T4, 24 wide: 12 row bytes padded to 16, so 8 rows fill one band of 128 bytes.
    TexImage* t = txmCreate(nullptr, 1, kTexKindT4, 24, 8);
    std::vector<u8> lin(12 * 8);
    for (size_t i = 0; i < lin.size(); ++i) lin[i] = u8(i + 1);
    txmSetPixels(t, lin.data());
    const u8* px = txmGetPixels(t);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(px[y * 16 + x], lin[size_t(y * 12 + x)]) << x << "," << y;
    EXPECT_EQ(linearOf(t), lin);

    // 8888, 10 wide, 10 rows: S = 48; byte x of row y at (y>>3)*8*S + (x>>4)*128 + (y&7)*16 + (x&15).
    TexImage* c = txmCreate(nullptr, 2, kTexKind8888, 10, 10);
    std::vector<u8> l2(40 * 10);
    for (size_t i = 0; i < l2.size(); ++i) l2[i] = u8(i * 7 + 3);
    txmSetPixels(c, l2.data());
    for (auto [x, y] : {std::pair{20, 9}, {39, 0}, {0, 8}, {33, 7}})
        EXPECT_EQ(txmGetPixels(c)[(y >> 3) * 8 * 48 + (x >> 4) * 128 + (y & 7) * 16 + (x & 15)], l2[size_t(y * 40 + x)]);
    EXPECT_EQ(linearOf(c), l2);

    // Levels one after another in the linear form, at the level table's starts in the record.
    TexImage* m = txmCreateMip(nullptr, 3, kTexKindT8, 32, 16, 2);
    std::vector<u8> l3(32 * 16 + 16 * 8 + 8 * 4);
    for (size_t i = 0; i < l3.size(); ++i) l3[i] = u8(i * 13);
    m->levelTable[0] = m->levelTable[1] = 0;   // the swizzle writes them again
    txmSetPixels(m, l3.data());
    EXPECT_EQ(m->levelTable[0], 512 / 16);
    EXPECT_EQ(m->levelTable[1], (512 + 128) / 16);
    EXPECT_EQ(txmGetPixels(m)[512], l3[512]);                  // level 1, byte 0
    EXPECT_EQ(txmGetPixels(m)[512 + 128 + 16 * 3 + 5], l3[640 + 3 * 8 + 5]);   // level 2, row 3
    EXPECT_EQ(linearOf(m), l3);
}

TEST_F(TexImageTest, UnswizzleIntoNewOrGivenBuffers) {
    TexImage* t = make(1, kTexKindT8, 16, 16, std::vector<u8>(256, 9));
    s32 live = memGetLiveCount(1);
    u8* out = static_cast<u8*>(txmUnswizzleAll(t, nullptr));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[255], 9);
    EXPECT_EQ(memFree(out), 0);   // the caller's block
    EXPECT_EQ(memGetLiveCount(1), live);
    std::vector<u8> given(256);
    EXPECT_EQ(txmUnswizzleTo(t, given.data()), given.data());
    EXPECT_EQ(txmUnswizzleTo(nullptr, given.data()), nullptr);
    EXPECT_EQ(txmUnswizzleTo(t, nullptr), nullptr);
    EXPECT_EQ(txmGetClut(txmCreateNoClut(nullptr, 2, kTexKindT8, 4, 4)), nullptr);
}

TEST_F(TexImageTest, ColourKindsMadeWithAPaletteHaveItAt64) {
    for (int kind : {kTexKind5551, kTexKind8888}) {
        TexImage* t = txmCreate(nullptr, 1, kind, 8, 8);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->clutOffset, 64);
        EXPECT_EQ(t->pixelOffset, 64);   // the palette takes no bytes
        EXPECT_EQ(txmCreateNoClut(nullptr, 2, kind, 8, 8)->clutOffset, 0);
    }
    EXPECT_EQ(txmCreate(nullptr, 3, kTexKindDxt1, 8, 8)->clutOffset, 0);   // never a palette
}

TEST_F(TexImageTest, AHeaderClaimingMoreThanItsBlockIsRefused) {
    // 128 bytes whose header says 32768 x 32768 8888: exactly 4 GB of pixels.
    std::vector<u8> b(128, 0);
    auto put16 = [&](size_t o, u32 v) { b[o] = u8(v); b[o + 1] = u8(v >> 8); };
    auto put32 = [&](size_t o, u32 v) { put16(o, v & 0xFFFF); put16(o + 2, v >> 16); };
    put32(0, kTexMagic);
    put32(4, 1);
    put32(8, 128);              // total bytes
    put32(12, 7);               // id
    put16(16, 64);              // pixel offset
    put16(20, 32768);
    put16(22, 32768);
    b[25] = 3;                  // 8888
    b[26] = b[27] = 15;         // exponents
    u8* at = mem::ptr<u8>(0x09000000);
    std::memcpy(at, b.data(), b.size());
    EXPECT_EQ(txmCheckImage(reinterpret_cast<TexImage*>(at), 128), 0);
}

TEST_F(TexImageTest, AHandMadeBlockReadsAsLaidOut) {
    std::vector<u8> b = handMadeT4();
    u8* at = mem::ptr<u8>(0x09000000);
    std::memcpy(at, b.data(), b.size());
    auto* t = reinterpret_cast<TexImage*>(at);
    ASSERT_EQ(txmCheckImage(t, u32(b.size())), 1);
    EXPECT_EQ(txmKindOf(t), kTexKindT4);
    EXPECT_EQ(txmGetClut(t), at + 64);
    std::vector<u8> rgba(16 * 8 * 4);
    ASSERT_TRUE(txmDecodeLevel(t, 0, rgba.data()));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const u32 i = u32((x + y) & 15);
            ASSERT_EQ(rdU32(&rgba[size_t(y * 16 + x) * 4]), i | (2 * i) << 8 | (3 * i) << 16 | 0xFF000000u) << x << "," << y;
        }
    // Our builder writes the same header for the same texture.
    TexImage* built = txmCreate(nullptr, 0x4444, kTexKindT4, 16, 8);
    EXPECT_EQ(std::memcmp(built, at, 64), 0);
}

TEST_F(TexImageTest, DamagedBlocksAreRefused) {
    const std::vector<u8> good = handMadeT4();
    struct Case { const char* what; int at; u32 value; int width; u32 size; } cases[] = {
        {"total beyond the loaded bytes", 8, 257, 4, 256},
        {"loaded bytes short of the total", 8, 256, 4, 255},
        {"total below a header", 8, 32, 4, 256},
        {"unknown format", 25, 2, 1, 256},
        {"palette past the end", 18, 200, 2, 256},
        {"palette inside the header", 18, 16, 2, 256},
        {"pixels past the end", 16, 240, 2, 256},
        {"width exponent not the width's", 26, 7, 1, 256},
        {"seven extra levels", 46, 0x7000, 2, 256},
        {"level table beyond the data", 48, 200, 2, 256},
        {"no room for one header", 8, 256, 4, 40},
    };
    for (const Case& c : cases) {
        std::vector<u8> b = good;
        if (c.what == std::string("level table beyond the data")) { b[46] = 0x00; b[47] = 0x10; }   // one extra level
        for (int i = 0; i < c.width; ++i) b[size_t(c.at + i)] = u8(c.value >> (8 * i));
        EXPECT_EQ(txmCheckImage(reinterpret_cast<const TexImage*>(b.data()), c.size), 0) << c.what;
    }
    EXPECT_EQ(txmCheckImage(reinterpret_cast<const TexImage*>(good.data()), 256), 1);
    std::vector<u8> shifted(16 + good.size());
    std::memcpy(&shifted[4], good.data(), good.size());   // a record off its 16-byte alignment
    EXPECT_EQ(txmCheckImage(reinterpret_cast<const TexImage*>(&shifted[4]), 256), 0);
}

TEST_F(TexImageTest, SetsRegisterTheirMembers) {
    // Members: id 10, an empty slot, id 11, id 10 again (refused), id 0 (refused).
    std::vector<std::vector<u8>> recs;
    for (u32 id : {10u, 0xFFFFu, 11u, 10u, 0u}) {
        TexImage* t = txmCreate(nullptr, id, kTexKindT4, 8, 8);
        recs.emplace_back(reinterpret_cast<u8*>(t), reinterpret_cast<u8*>(t) + t->totalSize);
    }
    packw::RelocBlockWriter w(5);
    for (u32 i : {0u, 2u, 3u, 4u}) w.add(i, recs[i].data(), recs[i].size(), 16);
    const std::vector<u8> file = w.finish();
    u8* at = mem::ptr<u8>(0x09100000);
    std::memcpy(at, file.data(), file.size());
    ASSERT_EQ(fileRelocateBlock(at, u32(file.size())), 1);
    txmRegisterSet(at);
    const auto* set = reinterpret_cast<const TexSet*>(at);
    const u8* table = mem::ptr<const u8>(set->table);
    EXPECT_EQ(txmFind(10), mem::ptr<TexImage>(rdU32(table)));
    EXPECT_EQ(txmFind(11), mem::ptr<TexImage>(rdU32(table + 8)));
    txmUnregisterSet(at);
    EXPECT_EQ(txmFind(10), nullptr);
    EXPECT_EQ(txmFind(11), nullptr);

    // The loader's form leaves a damaged member out and registers the rest.
    auto* second = mem::ptr<TexImage>(rdU32(table + 8));
    second->totalSize = 0x100000;
    txmRegisterLoadedSet(at, u32(file.size()));
    EXPECT_NE(txmFind(10), nullptr);
    EXPECT_EQ(txmFind(11), nullptr);
    // A block cut short leaves out the members beyond its end.
    txmUnregisterSet(at);
    txmRegisterLoadedSet(at, 40);
    EXPECT_EQ(txmFind(10), nullptr);
}
