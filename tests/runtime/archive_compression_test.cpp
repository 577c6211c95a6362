#include "archive_compressor.h"
#include "runtime/archive_compression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Bits written most significant first; stored reversed below the plain tail.
struct Bits {
    std::vector<u8> bytes;
    int n = 0;
    void put(u32 v, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (n % 8 == 0) bytes.push_back(0);
            if ((v >> i) & 1) bytes.back() |= u8(0x80 >> (n % 8));
            ++n;
        }
    }
};

// A member from its header fields, bit stream and plain head, byte by byte.
std::vector<u8> member(u32 coded, const Bits& b, const std::vector<u8>& head) {
    std::vector<u8> m = {'C', 'R', 'I', 'L', 'A', 'Y', 'L', 'A'};
    for (int i = 0; i < 4; ++i) m.push_back(u8(coded >> (8 * i)));
    for (int i = 0; i < 4; ++i) m.push_back(u8(b.bytes.size() >> (8 * i)));
    for (std::size_t i = 0; i < b.bytes.size(); ++i) m.push_back(b.bytes[b.bytes.size() - 1 - i]);
    m.insert(m.end(), head.begin(), head.end());
    return m;
}

std::vector<u8> plainHead() {
    std::vector<u8> h(256);
    for (int i = 0; i < 256; ++i) h[i] = u8(i * 7 + 1);
    return h;
}

// Expands m into a separate buffer of `size` bytes; returns the result count.
u32 expandApart(const std::vector<u8>& m, std::vector<u8>& out, u32 size) {
    out.assign(size, 0xEE);
    u8 work[kLaylaWorkSize];
    return laylaExpand(work, m.data(), u32(m.size()), out.data(), size);
}

TEST(LaylaFormat, SizeQueryAndSignature) {
    std::vector<u8> m = member(1, Bits{}, plainHead());
    EXPECT_EQ(laylaExpandedSize(m.data(), 16), 257);
    EXPECT_EQ(laylaExpandedSize(m.data(), 15), -1);
    // A coded size near 4 GB does not wrap.
    wrU32(&m[8], 0xFFFFFFF0u);
    EXPECT_EQ(laylaExpandedSize(m.data(), u32(m.size())), s64(0xFFFFFFF0u) + 256);
    EXPECT_EQ(laylaIsCompressed(m.data(), 8), 1);
    EXPECT_EQ(laylaIsCompressed(m.data(), 7), 0);
    m[7] = 'B';
    EXPECT_EQ(laylaIsCompressed(m.data(), u32(m.size())), 0);
}

TEST(LaylaFormat, OneLiteralAfterThePlainHead) {
    Bits b;
    b.put(0, 1);
    b.put(0x41, 8);
    std::vector<u8> m = member(1, b, plainHead()), out;
    ASSERT_EQ(expandApart(m, out, 257), 257u);
    EXPECT_EQ(0, std::memcmp(out.data(), plainHead().data(), 256));
    EXPECT_EQ(out[256], 0x41);
}

TEST(LaylaFormat, BackReferenceLengthChains) {
    // Lengths by chain: 3 (v=0), 5 (v=2), 6, 12, 13, 43, 44, 299 (255 + 0).
    struct Case { std::vector<std::pair<u32, int>> fields; u32 len; } cases[] = {
        {{{0, 2}}, 3},
        {{{2, 2}}, 5},
        {{{3, 2}, {0, 3}}, 6},
        {{{3, 2}, {6, 3}}, 12},
        {{{3, 2}, {7, 3}, {0, 5}}, 13},
        {{{3, 2}, {7, 3}, {30, 5}}, 43},
        {{{3, 2}, {7, 3}, {31, 5}, {0, 8}}, 44},
        {{{3, 2}, {7, 3}, {31, 5}, {255, 8}, {0, 8}}, 299},
    };
    for (const auto& c : cases) {
        // Three literals 'a' 'b' 'c' at the top, then a back-reference of
        // offset 0 (distance 3) repeating them downwards.
        Bits b;
        for (u8 ch : {u8('c'), u8('b'), u8('a')}) { b.put(0, 1); b.put(ch, 8); }
        b.put(1, 1);
        b.put(0, 13);
        for (auto [v, n] : c.fields) b.put(v, n);
        const u32 coded = 3 + c.len;
        std::vector<u8> m = member(coded, b, plainHead()), out;
        ASSERT_EQ(expandApart(m, out, 256 + coded), 256 + coded) << c.len;
        // Output top down is c b a c b a ...: out[end-1-k] = "cba"[k % 3].
        for (u32 k = 0; k < coded; ++k) ASSERT_EQ(out[256 + coded - 1 - k], "cba"[k % 3]) << c.len << " " << k;
    }
}

TEST(LaylaFormat, ShortBackReferencesCopyAsByteByByte) {
    // 20 distinct literals, one back-reference, then 16 more literals, for
    // distances below, at and above the length; the output is checked against
    // a byte-by-byte downward copy.
    auto putLength = [](Bits& b, u32 len) {
        if (len < 6) { b.put(len - 3, 2); return; }
        b.put(3, 2);
        if (len < 13) { b.put(len - 6, 3); return; }
        b.put(7, 3);
        b.put(len - 13, 5);
    };
    for (u32 d : {3u, 5u, 8u, 12u, 15u, 16u, 17u, 20u})
        for (u32 len : {3u, 5u, 6u, 8u, 12u, 13u, 16u, 20u}) {
            Bits b;
            std::vector<u8> want;
            for (u32 k = 0; k < 20; ++k) { b.put(0, 1); b.put(0x40 + k, 8); want.push_back(u8(0x40 + k)); }
            b.put(1, 1);
            b.put(d - 3, 13);
            putLength(b, len);
            for (u32 k = 0; k < len; ++k) want.push_back(want[want.size() - d]);
            for (u32 k = 0; k < 16; ++k) { b.put(0, 1); b.put(0xA0 + k, 8); want.push_back(u8(0xA0 + k)); }
            const u32 coded = u32(want.size());
            std::vector<u8> m = member(coded, b, plainHead()), out;
            ASSERT_EQ(expandApart(m, out, 256 + coded), 256 + coded) << d << " " << len;
            for (u32 k = 0; k < coded; ++k) ASSERT_EQ(out[256 + coded - 1 - k], want[k]) << d << " " << len << " " << k;
        }
}

TEST(LaylaFormat, FailuresReturnZero) {
    std::vector<u8> out;
    // Coded part of 0 bytes.
    {
        std::vector<u8> m = member(0, Bits{}, plainHead());
        EXPECT_EQ(expandApart(m, out, 256), 0u);
    }
    // Shorter than header + plain head.
    {
        std::vector<u8> m = member(1, Bits{}, plainHead());
        m.resize(271);
        EXPECT_EQ(expandApart(m, out, 257), 0u);
        EXPECT_EQ(out[0], 0xEE);  // nothing delivered
    }
    // Stream runs out: a literal wanted but no bits left.
    {
        Bits b;
        b.put(0, 1);
        b.put(0x41, 8);
        std::vector<u8> m = member(2, b, plainHead());
        EXPECT_EQ(expandApart(m, out, 258), 0u);
    }
    // A back-reference whose source lies beyond the output's end.
    {
        Bits b;
        b.put(0, 1); b.put('x', 8);
        b.put(1, 1); b.put(5, 13); b.put(0, 2);
        std::vector<u8> m = member(4, b, plainHead());
        EXPECT_EQ(expandApart(m, out, 260), 0u);
    }
    // A back-reference that would write below the output's start.
    {
        Bits b;
        for (int i = 0; i < 3; ++i) { b.put(0, 1); b.put('y', 8); }
        b.put(1, 1); b.put(0, 13); b.put(2, 2);  // length 5, only 1 byte left
        std::vector<u8> m = member(4, b, plainHead());
        EXPECT_EQ(expandApart(m, out, 260), 0u);
    }
}

TEST(LaylaFormat, InPlaceGuardStopsOvertakingOutput) {
    // Top: three literals and a 1000-byte back-reference (a few bytes of
    // stream); below: 2000 literals (9 bits each). In place, the long copy
    // would overwrite stream bytes not yet read.
    Bits b;
    for (u8 ch : {u8('c'), u8('b'), u8('a')}) { b.put(0, 1); b.put(ch, 8); }
    b.put(1, 1); b.put(0, 13);
    b.put(3, 2); b.put(7, 3); b.put(31, 5);
    for (u32 rest = 1000 - 44; ; rest -= 255) { b.put(rest < 255 ? rest : 255, 8); if (rest < 255) break; }
    for (int i = 0; i < 2000; ++i) { b.put(0, 1); b.put(u8(i * 5), 8); }
    const u32 coded = 3003, total = 256 + coded;
    std::vector<u8> m = member(coded, b, plainHead()), out;
    ASSERT_EQ(expandApart(m, out, total), total);
    EXPECT_EQ(out[total - 1], 'c');
    EXPECT_EQ(out[256], u8(1999 * 5));
    std::vector<u8> buf(std::max<std::size_t>(m.size(), total));
    std::memcpy(buf.data(), m.data(), m.size());
    u8 work[kLaylaWorkSize];
    EXPECT_EQ(laylaExpand(work, buf.data(), u32(m.size()), buf.data(), total), 0u);
}

std::vector<u8> sampleData(std::size_t n, u32 seed) {
    std::vector<u8> d(n);
    u32 s = seed;
    for (std::size_t i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        // Runs, repeats and noise.
        if ((i / 700) % 3 == 0) d[i] = u8(s >> 24);
        else if ((i / 700) % 3 == 1) d[i] = u8(i % 13);
        else d[i] = i >= 1000 ? d[i - 1000 + (s >> 30)] : u8(i);
    }
    return d;
}

TEST(LaylaCompressor, RoundTripsInPlace) {
    for (std::size_t n : {300u, 4096u, 70000u, 300000u}) {
        std::vector<u8> d = sampleData(n, u32(n));
        if (n <= 300) std::fill(d.begin(), d.end(), u8('Q'));
        std::vector<u8> m = laylaCompress(d);
        ASSERT_FALSE(m.empty()) << n;
        ASSERT_LT(m.size(), n);
        EXPECT_EQ(laylaExpandedSize(m.data(), u32(m.size())), s64(n));
        std::vector<u8> buf(n);
        std::memcpy(buf.data(), m.data(), m.size());
        u8 work[kLaylaWorkSize];
        ASSERT_EQ(laylaExpand(work, buf.data(), u32(m.size()), buf.data(), u32(n)), n);
        EXPECT_EQ(buf, d) << n;
    }
}

TEST(LaylaCompressor, DeclinesWhatDoesNotPay) {
    EXPECT_TRUE(laylaCompress(std::vector<u8>(256, 0)).empty());
    std::vector<u8> noise(5000);
    u32 s = 99;
    for (auto& b : noise) { s = s * 1664525u + 1013904223u; b = u8(s >> 24); }
    EXPECT_TRUE(laylaCompress(noise).empty());
}

}  // namespace
