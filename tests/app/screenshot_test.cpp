/*
 * Checks that console framebuffers in four pixel formats become the right RGB pictures, and that
 * silent WAV files have the right size and header. The picture tests poke raw pixels into console
 * memory, convert them to packed RGB and compare single pixels, two of them after a trip through a
 * PNG file on disk. Each test starts from freshly reset memory and a temporary folder of its own,
 * so pixels it has not written are expected to be black.
 */
#include "app/screenshot.h"
#include "app/wav_file.h"
#include "console/memory.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr u32 kFb = mem::kEdramBase;

struct Rgb {
    u8 r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Decodes a PNG to packed RGB, or answers an empty vector on failure and leaves w and h as they
// were. The format is set after the header is read, because that call fills in the file's own
// format, and before PNG_IMAGE_SIZE, which depends on it.
std::vector<u8> readPng(const std::string& path, png_uint_32& w, png_uint_32& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<u8> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {};
    w = image.width;
    h = image.height;
    return px;
}

// There is no range check, and rows are 480 pixels wide here, not the framebuffer's 512: pixel (1,
// 2) starts at byte (2 * 480 + 1) * 3 = 2883.
Rgb at(const std::vector<u8>& px, int x, int y) {
    const u8* p = &px[(std::size_t(y) * kShotWidth + x) * 3];
    return {p[0], p[1], p[2]};
}

class ShotTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        mem::init();
        mem::reset();
        char tmpl[] = "/tmp/qal_shot_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Writes, reads back and checks the given pixels.
    void roundTrip(int format, const std::vector<std::pair<std::pair<int, int>, Rgb>>& probes) {
        std::vector<u8> rgb;
        ASSERT_TRUE(shotConvert(kFb, 512, format, rgb));
        std::string err, path = shotFileName(dir.string(), 7);
        ASSERT_TRUE(shotWritePng(path, rgb, kShotWidth, kShotHeight, err)) << err;
        EXPECT_EQ(fs::path(path).filename(), "shot_00007.png");
        png_uint_32 w = 0, h = 0;
        std::vector<u8> back = readPng(path, w, h);
        // The size is asserted before any probe, since a failed read leaves w at 0 and the vector
        // empty, which at() must not index.
        ASSERT_EQ(w, 480u);
        ASSERT_EQ(h, 272u);
        for (auto& [xy, want] : probes) {
            SCOPED_TRACE(::testing::Message() << xy.first << "," << xy.second);
            Rgb got = at(back, xy.first, xy.second);
            EXPECT_EQ(got.r, want.r);
            EXPECT_EQ(got.g, want.g);
            EXPECT_EQ(got.b, want.b);
        }
    }
};

TEST_F(ShotTest, Format5551RoundTripsThroughPng) {
    auto px = [](int x, int y) { return mem::ptr<u16>(kFb) + y * 512 + x; };
    *px(0, 0) = 0x001F;             // red
    *px(1, 0) = 0x03E0;             // green
    *px(479, 0) = 0xFC00;           // blue, alpha bit set
    *px(0, 271) = 0x7FFF;           // white without alpha
    *px(479, 271) = 0x0421;         // 1,1,1 -> 8
    *px(200, 100) = 0x2108 | 0x8000;  // 8,8,8 -> 66
    *px(480, 0) = 0x7FFF;           // beyond the visible width: not shown
    // Five bits widen to eight by repeating the top bits below: 8 gives 8 << 3 | 8 >> 2 = 66, and
    // 31 gives 255, so full intensity stays full.
    roundTrip(1, {{{0, 0}, {255, 0, 0}}, {{1, 0}, {0, 255, 0}}, {{479, 0}, {0, 0, 255}}, {{0, 271}, {255, 255, 255}},
                  {{479, 271}, {8, 8, 8}}, {{200, 100}, {66, 66, 66}}, {{2, 0}, {0, 0, 0}}});
}

TEST_F(ShotTest, Format8888RoundTripsThroughPng) {
    auto px = [](int x, int y) { return mem::ptr<u8>(kFb) + (y * 512 + x) * 4; };
    auto set = [&](int x, int y, u8 r, u8 g, u8 b, u8 a) {
        u8* p = px(x, y);
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    set(0, 0, 255, 0, 0, 0);
    set(479, 271, 1, 2, 3, 255);
    set(100, 200, 0x80, 0x40, 0x20, 0x10);
    roundTrip(3, {{{0, 0}, {255, 0, 0}}, {{479, 271}, {1, 2, 3}}, {{100, 200}, {0x80, 0x40, 0x20}}, {{1, 1}, {0, 0, 0}}});
}

TEST_F(ShotTest, OtherFormatsAndBadBuffers) {
    u16* fb = mem::ptr<u16>(kFb);
    fb[0] = 0xF800;  // 5650: blue 31;  4444: blue 8 and alpha 15
    fb[1] = 0x07E0;  // 5650: green 63; 4444: green 14, blue 7
    std::vector<u8> rgb;
    ASSERT_TRUE(shotConvert(kFb, 512, 0, rgb));
    EXPECT_EQ(at(rgb, 0, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(at(rgb, 1, 0), (Rgb{0, 255, 0}));
    ASSERT_TRUE(shotConvert(kFb, 512, 2, rgb));
    EXPECT_EQ(at(rgb, 0, 0), (Rgb{0, 0, 136}));
    // Four bits widen by repeating the digit, a factor of 17: 14 gives 238 and 7 gives 119.
    EXPECT_EQ(at(rgb, 1, 0), (Rgb{0, 238, 119}));

    // The display switched off shows black; buffers outside console memory are refused.
    ASSERT_TRUE(shotConvert(0, 512, 1, rgb));
    EXPECT_EQ(at(rgb, 0, 0), (Rgb{0, 0, 0}));
    // In turn: two unknown formats, a stride below the visible 480, a buffer running past the end
    // of video memory, one that is a single 16-bit pixel too long for main memory, an unmapped
    // address, and a stride that carries the later rows out of memory.
    struct { u32 addr; int stride, format; } bad[] = {
        {kFb, 512, 4}, {kFb, 512, -1}, {kFb, 100, 1}, {mem::kEdramEnd - 4096, 512, 1},
        {mem::kMainEnd - (512 * 271 + 480) * 2 + 2, 512, 1}, {0x00010000, 512, 3}, {kFb, 1 << 20, 3},
    };
    for (auto b : bad) {
        SCOPED_TRACE(b.addr);
        EXPECT_FALSE(shotConvert(b.addr, b.stride, b.format, rgb));
        EXPECT_EQ(rgb.size(), 480u * 272 * 3);
    }
    // The last row counts only its 480 visible pixels, so the buffer needs (512 * 271 + 480) * 2 =
    // 278464 bytes, not 512 * 272 * 2.
    ASSERT_TRUE(shotConvert(mem::kMainEnd - (512 * 271 + 480) * 2, 512, 1, rgb));  // ends right at the edge
}

TEST_F(ShotTest, SilentWavHasTheRunsLength) {
    EXPECT_EQ(wavSamplesForFrames(60), 44144u);  // 60 frames at 59.94 Hz
    std::string err, path = (dir / "s.wav").string();
    ASSERT_TRUE(wavWriteSilence(path, 1000, err)) << err;
    std::ifstream f(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), {});
    // A sample here is a stereo pair of 16-bit values, 4 bytes, so 1000 samples make 4000 bytes
    // after the 44-byte header. The RIFF size leaves out its first 8 bytes, hence 36 + 4000.
    ASSERT_EQ(all.size(), 44u + 4000);
    EXPECT_EQ(all.substr(0, 4), "RIFF");
    EXPECT_EQ(rdU32(&all[4]), 36u + 4000);
    EXPECT_EQ(all.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(rdU16(&all[22]), 2);
    EXPECT_EQ(rdU32(&all[24]), 44100u);
    EXPECT_EQ(rdU16(&all[34]), 16);
    EXPECT_EQ(all.substr(36, 4), "data");
    EXPECT_EQ(rdU32(&all[40]), 4000u);
    EXPECT_EQ(all.find_first_not_of('\0', 44), std::string::npos);
    EXPECT_FALSE(wavWriteSilence((dir / "no/such/dir.wav").string(), 1, err));
}

}  // namespace
