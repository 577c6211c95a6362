// Packed files and relocatable blocks: fixtures laid out byte by byte from the
// formats' tables, and through the writer.
#include "runtime/packed_file.h"
#include "runtime/reloc_block.h"

#include "console/kernel.h"
#include "console/memory.h"
#include "packed_writer.h"
#include "runtime/heap.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

constexpr u32 kHeapBase = 0x09000000;
constexpr u32 kHeapEnd = 0x09400000;
constexpr u32 kScratch = 0x09600000;  // plain console memory outside the heap

class PackedFile : public ::testing::Test {
protected:
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        memInit();
        memCreateHeap(1, kHeapBase, kHeapEnd);
        memSetCurrentHeap(1);
    }
    void TearDown() override {
        memShutdown();
        kernel::halt();
    }
    // Places bytes in console memory (where the loader's buffers live).
    u8* place(const std::vector<u8>& bytes, u32 at = kScratch) {
        std::memcpy(mem::ptr(at), bytes.data(), bytes.size());
        return mem::ptr(at);
    }
};

// "hello" as a zlib stream with one stored deflate block, and its Adler-32.
const std::vector<u8> kHelloZlib = {0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l',
                                    'l',  'o',  0x06, 0x2C, 0x02, 0x15};

std::vector<u8> header(u8 method, u32 stored, u32 unpacked) {
    return {0xAA, 0xBB, method, 0xCC,
            u8(stored), u8(stored >> 8), u8(stored >> 16), u8(stored >> 24),
            u8(unpacked), u8(unpacked >> 8), u8(unpacked >> 16), u8(unpacked >> 24),
            1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
}

std::vector<u8> concat(std::vector<u8> a, const std::vector<u8>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(PackedFile, ExpandsZlibFromExplicitBytes) {
    auto file = concat(header(1, 16, 5), kHelloZlib);
    ASSERT_EQ(file.size(), 48u);
    auto* h = reinterpret_cast<const PackedHeader*>(place(file));
    EXPECT_EQ(h->method, 1);
    EXPECT_EQ(h->storedSize, 16u);
    EXPECT_EQ(h->unpackedSize, 5u);
    char out[8] = {};
    EXPECT_EQ(packExpand(h, out), out);
    EXPECT_STREQ(out, "hello");
    EXPECT_EQ(packExpandInto(h, 48, out, 5), 5);
    // The writer lays out the same header.
    auto w = packw::packZlib("hello", 5);
    EXPECT_EQ(w[2], 1);
    EXPECT_EQ(rdU32(&w[8]), 5u);
    EXPECT_EQ(rdU32(&w[4]), w.size() - 32);
}

// Heaps cut into blocks smaller than the inflater's state: the stream still
// inflates, from its thread's reserve, and the heaps stay as they were.
TEST_F(PackedFile, ZlibInflatesWhenTheHeapsHoldNoBlockForItsState) {
    std::vector<u8> text(20000);
    for (size_t i = 0; i < text.size(); ++i) text[i] = u8("qalpitch"[i % 8] + i / 997);
    const auto* h = reinterpret_cast<const PackedHeader*>(place(packw::packZlib(text.data(), u32(text.size()))));
    std::vector<void*> fill;
    while (void* p = memAlloc(1, 2048)) fill.push_back(p);
    for (size_t i = 0; i < fill.size(); i += 2) memFree(fill[i]);   // 2 KB holes only
    const u32 before = memHeapFreeBytes(1);
    ASSERT_EQ(memCallocAny(1, 4096), nullptr);
    std::vector<u8> out(text.size());
    EXPECT_EQ(packExpandInto(h, h->storedSize + kPackedHeaderSize, out.data(), u32(out.size())), s64(text.size()));
    EXPECT_EQ(out, text);
    EXPECT_EQ(memHeapFreeBytes(1), before);
    for (size_t i = 1; i < fill.size(); i += 2) memFree(fill[i]);
}

TEST_F(PackedFile, StoredCopiesStoredSizeOnly) {
    std::vector<u8> payload(100);
    for (int i = 0; i < 100; i++) payload[i] = u8(i * 7);
    // Any method but 1 is stored; the unpacked size is not used.
    for (u8 method : {0, 2, 255}) {
        auto* h = reinterpret_cast<const PackedHeader*>(place(concat(header(method, 100, 9999), payload)));
        EXPECT_EQ(packOutputSize(h), 100u);
        u8* out = static_cast<u8*>(packExpandNew(h));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::memcmp(out, payload.data(), 100), 0);
        EXPECT_EQ(memFree(out), 0);
    }
}

TEST_F(PackedFile, LongerStreamFillsExactlyUnpackedSizeAndFails) {
    std::vector<u8> data(4000, 0x5A);
    auto file = packw::packZlib(data);
    wrU32(&file[8], 1000);  // the header claims less than the stream gives
    auto* h = reinterpret_cast<const PackedHeader*>(place(file));
    std::vector<u8> out(1100, 0);
    EXPECT_EQ(packExpand(h, out.data()), nullptr);
    EXPECT_EQ(out[999], 0x5A);
    EXPECT_EQ(out[1000], 0);
    EXPECT_EQ(packExpandInto(h, u32(file.size()), out.data(), 1100), -1);
}

TEST_F(PackedFile, DamagedStreamIsAnErrorAndFreesItsBlock) {
    std::vector<u8> data(5000);
    for (size_t i = 0; i < data.size(); i++) data[i] = u8(i * 31 + (i >> 5));
    auto file = packw::packZlib(data);
    file[40] ^= 0xFF;
    file[41] ^= 0x55;
    auto* h = reinterpret_cast<const PackedHeader*>(place(file));
    s32 live = memGetLiveCount(1);
    EXPECT_EQ(packExpandNew(h), nullptr);
    EXPECT_EQ(memGetLiveCount(1), live);
    std::vector<u8> out(5000);
    EXPECT_EQ(packExpandInto(h, u32(file.size()), out.data(), 5000), -1);
}

TEST_F(PackedFile, HeaderThatDoesNotFitIsRefused) {
    std::vector<u8> big(64, 1);
    auto* h = reinterpret_cast<const PackedHeader*>(place(concat(header(0, 64, 64), big)));
    std::vector<u8> out(256);
    struct { u32 available, capacity; s64 result; } cases[] = {
        {96, 64, 64},   // fits exactly
        {95, 64, -1},   // payload runs past the file
        {31, 256, -1},  // shorter than a header
        {96, 63, -1},   // output larger than the destination
    };
    for (auto c : cases) EXPECT_EQ(packExpandInto(h, c.available, out.data(), c.capacity), c.result) << c.available;
    // A huge size cannot be allocated: null, nothing expanded.
    auto* huge = reinterpret_cast<const PackedHeader*>(place(header(1, 16, 0xFFFFFF00u), kScratch + 0x1000));
    EXPECT_EQ(packExpandNew(huge), nullptr);
    EXPECT_EQ(packExpandOnHeap(huge, 1), nullptr);
}

TEST_F(PackedFile, InflateChecksItsArguments) {
    u8 out[16];
    u32 lengths[2] = {16, 0};
    EXPECT_EQ(packInflate(kHelloZlib.data(), out, 16, 0, lengths), 0);
    EXPECT_EQ(lengths[0], 5u);
    EXPECT_EQ(lengths[1], 0u);
    u32 bad[2] = {16, 1};
    EXPECT_EQ(packInflate(kHelloZlib.data(), out, 16, 0, bad), Z_BUF_ERROR);
    u32 ok[2] = {16, 0};
    EXPECT_EQ(packInflate(kHelloZlib.data(), out, 16, 7, ok), Z_BUF_ERROR);
    u32 small[2] = {4, 0};
    EXPECT_EQ(packInflate(kHelloZlib.data(), out, 16, 0, small), Z_BUF_ERROR);
    u32 cut[2] = {16, 0};
    EXPECT_EQ(packInflate(kHelloZlib.data(), out, 10, 0, cut), Z_BUF_ERROR);  // input ends early
    u8 junk[16] = {0x12, 0x34};
    u32 j[2] = {16, 0};
    EXPECT_EQ(packInflate(junk, out, 16, 0, j), Z_DATA_ERROR);
    u32 f[2] = {16, 0};
    EXPECT_EQ(packInflateFlush(kHelloZlib.data(), out, 16, 0, f), out);
    EXPECT_EQ(f[0], 5u);
}

// ---- relocatable blocks

std::vector<u8> words(std::initializer_list<u32> w) {
    std::vector<u8> b;
    for (u32 v : w) b.insert(b.end(), {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)});
    return b;
}

TEST_F(PackedFile, RelocatesFromExplicitBytes) {
    // count 3, table at 16; entries 24, 0 (empty), 28; data behind.
    auto bytes = words({3, 16, 0xDEAD, 0xBEEF, 24, 0, 28, 0x11, 0x22, 0x33});
    u8* b = place(bytes);
    ASSERT_EQ(fileRelocateBlock(b, u32(bytes.size())), 1);
    EXPECT_EQ(rdU32(b + 0), 3u);
    EXPECT_EQ(rdU32(b + 4), kScratch + 16);
    EXPECT_EQ(rdU32(b + 16), kScratch + 24);
    EXPECT_EQ(rdU32(b + 20), 0u);
    EXPECT_EQ(rdU32(b + 24), kScratch + 28);
    EXPECT_EQ(rdU32(b + 8), 0xDEADu);  // bytes outside the table stay
}

TEST_F(PackedFile, RelocateWithNoEntriesChangesOnlyTheTableWord) {
    for (u32 count : {0u, 0xFFFFFFFFu, 0x80000000u}) {  // 0 or less: no entries
        auto bytes = words({count, 8, 5, 6});
        u8* b = place(bytes);
        ASSERT_EQ(fileRelocateBlock(b, 16), 1);
        EXPECT_EQ(rdU32(b), count);
        EXPECT_EQ(rdU32(b + 4), kScratch + 8);
        EXPECT_EQ(rdU32(b + 8), 5u);
        EXPECT_EQ(rdU32(b + 12), 6u);
    }
}

TEST_F(PackedFile, RelocateRefusesOffsetsOutsideTheBlock) {
    struct { std::vector<u8> bytes; u32 size; } cases[] = {
        {words({2, 8, 12, 16, 0}), 20},                 // good: the control case
        {words({2, 16, 12, 16, 0}), 20},                // table runs past the end
        {words({1, 0xFFFFFFFC, 0, 0}), 16},             // table offset wraps
        {words({0x40000000, 8, 0, 0}), 16},             // count far beyond the block
        {words({2, 8, 12, 20, 0}), 20},                 // entry at the end
        {words({2, 8, 12, 0x7FFFFFFF, 0}), 20},         // entry far outside
        {words({0, 8}), 7},                             // smaller than the header
        {words({0, 9}), 8},                             // count 0, table outside
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        u8* b = place(cases[i].bytes);
        int ok = fileRelocateBlock(b, cases[i].size);
        EXPECT_EQ(ok, i == 0 ? 1 : 0) << i;
        if (!ok) {
            EXPECT_EQ(std::memcmp(b, cases[i].bytes.data(), cases[i].bytes.size()), 0) << i;
        }
    }
    EXPECT_EQ(fileRelocateBlock(nullptr, 16), 0);
    std::vector<u8> host = words({0, 8});
    EXPECT_EQ(fileRelocateBlock(host.data(), 8), 0);  // not in console memory
}

TEST_F(PackedFile, WriterBlocksRelocate) {
    packw::RelocBlockWriter w(3);
    u32 a = w.add(0, "AAAA", 4);
    u32 c = w.add(2, "CCCC", 4);
    auto bytes = w.finish();
    EXPECT_EQ(rdU32(&bytes[0]), 3u);
    EXPECT_EQ(rdU32(&bytes[4]), 8u);
    u8* b = place(bytes);
    ASSERT_EQ(fileRelocateBlock(b, u32(bytes.size())), 1);
    EXPECT_EQ(std::memcmp(mem::ptr(rdU32(b + 8)), "AAAA", 4), 0);
    EXPECT_EQ(rdU32(b + 12), 0u);
    EXPECT_EQ(rdU32(b + 16), kScratch + c);
    EXPECT_EQ(rdU32(b + 8), kScratch + a);
}

}  // namespace
