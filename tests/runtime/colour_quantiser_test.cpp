/*
 * Runs the colour quantiser on small generated RGBA pictures and compares the palette and the
 * pixel indices it writes with the source pixels. Pictures are built in memory, go through a
 * reset, a choice of palette range and one run, and the results are read back four bytes at a
 * time. The quantiser keeps its boxes and pixel data between calls, so some checks query boxes
 * after a run, and each test starts with a reset so that nothing carries over.
 */
#include "runtime/colour_quantiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

using Rgba = std::array<u8, 4>;

struct Picture {
    s16 w, h;
    std::vector<u8> px;
    Rgba at(int i) const { return {px[4 * i], px[4 * i + 1], px[4 * i + 2], px[4 * i + 3]}; }
};

Picture ofColours(const std::vector<Rgba>& colours, s16 w, s16 h) {
    Picture p{w, h, {}};
    for (int i = 0; i < w * h; ++i) {
        // The i / 5 term shifts the sequence every five pixels, so the picture is not a plain
        // repeat. With eight colours the first picks are 0, 7, 6, 5, 4, 4, 3, 2, 1: all of them
        // appear, which the exact palette check relies on.
        const Rgba& c = colours[size_t(i * 7 + i / 5) % colours.size()];
        p.px.insert(p.px.end(), c.begin(), c.end());
    }
    return p;
}

void quantise(const Picture& p, std::vector<u8>& idx, std::vector<u8>& pal, u8 first = 0, u8 last = 255) {
    // The fill values 0xEE and 0xCC mark bytes that the run did not write. 1024 bytes are 256
    // palette entries of four bytes.
    idx.assign(size_t(p.w) * size_t(p.h), 0xEE);
    pal.assign(1024, 0xCC);
    cqzReset();
    const u8 range[2] = {first, last};
    cqzSetRange(range);
    CqzSize size{p.w, p.h};
    cqzQuantise(p.px.data(), idx.data(), pal.data(), &size);
}

Rgba entry(const std::vector<u8>& pal, int e) { return {pal[4 * e], pal[4 * e + 1], pal[4 * e + 2], pal[4 * e + 3]}; }

TEST(ColourQuantiser, KnownColoursGiveAnExactPalette) {
    const std::vector<Rgba> colours = {{250, 10, 10, 128}, {10, 250, 10, 128}, {10, 10, 250, 128}, {200, 200, 40, 64},
                                       {0, 0, 0, 0},       {128, 60, 200, 128}, {40, 120, 90, 100}, {255, 255, 255, 128}};
    const Picture p = ofColours(colours, 20, 12);
    std::vector<u8> idx, pal;
    // Each range has at least 16 entries for the eight colours, so no colour has to be merged with
    // another.
    for (auto range : {std::pair<u8, u8>{0, 255}, {0, 15}, {16, 31}}) {
        quantise(p, idx, pal, range.first, range.second);
        std::set<Rgba> inPalette;
        for (int e = range.first; e <= range.second; ++e) inPalette.insert(entry(pal, e));
        for (const Rgba& c : colours) EXPECT_TRUE(inPalette.count(c)) << int(c[0]) << " range " << int(range.first);
        for (int i = 0; i < p.w * p.h; ++i) {
            ASSERT_GE(idx[size_t(i)], range.first);
            ASSERT_LE(idx[size_t(i)], range.second);
            EXPECT_EQ(entry(pal, idx[size_t(i)]), p.at(i)) << i;
        }
        // Entries outside the range stay untouched.
        if (range.first > 0) {
            // Only the range 16 to 31 gets here; the other two start at entry 0 and may write it.
            EXPECT_EQ(entry(pal, 0), (Rgba{0xCC, 0xCC, 0xCC, 0xCC}));
        }
    }
}

TEST(ColourQuantiser, OneColourAndTiesAndOutOfRangeAlpha) {
    const Picture one = ofColours({{90, 80, 70, 60}}, 4, 4);
    std::vector<u8> idx, pal;
    quantise(one, idx, pal, 5, 20);
    // All 16 entries of the range are filled, although the picture has a single colour.
    for (int e = 5; e <= 20; ++e) EXPECT_EQ(entry(pal, e), (Rgba{90, 80, 70, 60}));
    for (u8 i : idx) EXPECT_EQ(i, 5);  // every entry ties: the lowest number wins
    EXPECT_EQ(cqzBox(0)->lo[0], 90);
    EXPECT_EQ(cqzBox(0)->hi[0], 90);

    // Alpha 200 lies outside every box but is still mapped to its nearest entry.
    Picture two = ofColours({{0, 0, 0, 0}, {200, 200, 200, 128}}, 2, 2);
    Picture withHigh = two;
    const Rgba high{190, 190, 190, 200};
    // Replaces pixel 0, which was {0, 0, 0, 0}. Pixel 2 still has that colour, so both palette
    // colours remain in the picture. The new pixel differs from the bright entry by 10, 10, 10 and
    // 72, and from the dark one by 190, 190, 190 and 200.
    std::copy(high.begin(), high.end(), withHigh.px.begin());
    quantise(withHigh, idx, pal, 0, 1);
    EXPECT_EQ(entry(pal, idx[0]), (Rgba{200, 200, 200, 128}));

    // Range last < first: every index is first.
    quantise(two, idx, pal, 9, 3);
    for (u8 i : idx) EXPECT_EQ(i, 9);
    // Negative size: nothing is read; null arguments change nothing.
    std::fill(idx.begin(), idx.end(), 0xEE);
    // One negative side is enough to make the run do nothing, so the index fill must survive.
    CqzSize neg{-2, 2};
    cqzQuantise(two.px.data(), idx.data(), pal.data(), &neg);
    EXPECT_EQ(idx[0], 0xEE);
    CqzSize size{2, 2};
    cqzQuantise(nullptr, idx.data(), pal.data(), &size);
    cqzQuantise(two.px.data(), idx.data(), pal.data(), nullptr);
    EXPECT_EQ(idx[0], 0xEE);
}

TEST(ColourQuantiser, MedianOfAHistogram) {
    // 10 pixels at red 10, 30 at 20, 5 at 40: half of the counts below 40 falls at 20.
    std::vector<u8> px;
    auto add = [&](u8 r, int n) {
        for (int i = 0; i < n; ++i) px.insert(px.end(), {r, 0, 0, 0});
    };
    add(10, 10);
    add(20, 30);
    add(40, 5);
    std::vector<u8> idx(px.size() / 4), pal(1024);
    cqzReset();
    CqzSize size{s16(px.size() / 4), 1};
    // This run hands the pixels to the quantiser; cqzBoxHistogram below takes none and works from
    // what was kept.
    cqzQuantise(px.data(), idx.data(), pal.data(), &size);
    CqzBox box{{10, 0, 0, 0}, {40, 0, 0, 0}};
    cqzBoxHistogram(&box, 0);
    EXPECT_EQ(cqzBoxMedian(&box, 0), 20);
    // No new histogram is built for this box or the next one: they reuse the counts of red made
    // for the first box.
    CqzBox narrow{{10, 0, 0, 0}, {11, 0, 0, 0}};
    EXPECT_EQ(cqzBoxMedian(&narrow, 0), 10);  // lo + 1 = hi goes back to lo
    CqzBox flat{{7, 0, 0, 0}, {7, 0, 0, 0}};
    EXPECT_EQ(cqzBoxMedian(&flat, 0), 7);
}

// The 3072 pixels all differ, since red and green encode x and y without wrapping (at most 252 and
// 235). They must share 256 entries, so an error is unavoidable and only its size is checked.
TEST(ColourQuantiser, GradientKeepsTheErrorBounded) {
    Picture p{64, 48, {}};
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            p.px.insert(p.px.end(), {u8(x * 4), u8(y * 5), u8((x + y) * 2), 128});
    std::vector<u8> idx, pal;
    quantise(p, idx, pal);
    long sum = 0;
    int worst = 0;
    for (int i = 0; i < p.w * p.h; ++i) {
        const Rgba got = entry(pal, idx[size_t(i)]), want = p.at(i);
        for (int c = 0; c < 4; ++c) {
            int d = std::abs(int(got[c]) - int(want[c]));
            sum += d;
            worst = std::max(worst, d);
        }
    }
    // Alpha is 128 in every source pixel, so the sum is spread over the three channels that vary.
    // An alpha error would still raise the mean.
    const double mean = double(sum) / (p.w * p.h * 3);
    EXPECT_LT(mean, 4.0);
    EXPECT_LE(worst, 16);
    std::printf("gradient: mean error %.2f, worst %d\n", mean, worst);
}

}  // namespace
