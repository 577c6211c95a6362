// The stream facts of an MP3's first frame, over frame headers built bit by
// bit: sync, version, layer, bit rate and rate indices, channel mode; then
// the side information and the Xing header.
#include "sound/mp3_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Header: 11 sync bits, version (3 MPEG-1, 2 MPEG-2), layer 1 (III), no CRC;
// bit-rate index, rate index, padding 0; channel mode (3 mono, 0 stereo).
std::vector<u8> frame(u8 version, u8 bitIndex, u8 rateIndex, bool mono, const char* xing = nullptr, u32 flags = 0,
                      u32 frames = 0) {
    std::vector<u8> f(200, 0);
    f[0] = 0xff;
    f[1] = u8(0xe0 | version << 3 | 1 << 1 | 1);
    f[2] = u8(bitIndex << 4 | rateIndex << 2);
    f[3] = u8((mono ? 3 : 0) << 6);
    if (xing) {
        const size_t at = 4 + (version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17));
        std::memcpy(&f[at], xing, 4);
        const u8 w[8] = {u8(flags >> 24), u8(flags >> 16), u8(flags >> 8), u8(flags),
                         u8(frames >> 24), u8(frames >> 16), u8(frames >> 8), u8(frames)};
        std::memcpy(&f[at + 4], w, 8);
    }
    return f;
}

}  // namespace

TEST(Mp3Info, RatesXingAndDurationByTheirRules) {
    struct Case {
        const char* what;
        std::vector<u8> f;
        u64 bytes;
        const char* format;
        s32 rate, bitRate, channels, xing;
        u32 frames, duration;
    } cases[] = {
        // 128 kbit/s for 1,600,000 bytes: 100 s
        {"CBR stereo", frame(3, 9, 0, false), 1600000, "MPEG1 Layer3", 44100, 128, 2, 0, 0, 100},
        // 2,297 frames of 1,152 samples at 44.1 kHz: 60 s
        {"Xing with frames", frame(3, 9, 0, false, "Xing", 0xf, 2297), 1600000, "MPEG1 Layer3", 44100, 128, 2, 1, 2297, 60},
        {"Xing without frames", frame(3, 9, 0, false, "Xing", 0xe), 1600000, "MPEG1 Layer3", 44100, 128, 2, -1, 0, 0},
        // mono: the header after 17 bytes of side information
        {"Xing mono", frame(3, 5, 1, true, "Xing", 1, 1500), 10, "MPEG1 Layer3", 48000, 64, 1, 1, 1500, 36},
        {"CBR mono", frame(3, 5, 1, true), 80000, "MPEG1 Layer3", 48000, 64, 1, 0, 0, 10},
        // MPEG-2: 576 samples a frame, 9 bytes of mono side information
        {"MPEG-2 mono", frame(2, 8, 0, true, "Xing", 1, 2000), 10, "MPEG2 Layer3", 22050, 64, 1, 1, 2000, 52},
        // free format: no bit rate, no duration (and no division by it)
        {"free format", frame(3, 0, 0, false), 100000, "MPEG1 Layer3", 44100, 0, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Mp3Info i{};
        ASSERT_EQ(mp3ReadInfo(c.f.data(), u32(c.f.size()), 100, 100 + c.bytes, &i), 0) << c.what;
        EXPECT_STREQ(i.format, c.format) << c.what;
        EXPECT_EQ(i.samplingRate, c.rate) << c.what;
        EXPECT_EQ(i.bitRate, c.bitRate) << c.what;
        EXPECT_EQ(i.channels, c.channels) << c.what;
        EXPECT_EQ(i.xing, c.xing) << c.what;
        EXPECT_EQ(i.frames, c.frames) << c.what;
        EXPECT_EQ(i.duration, c.duration) << c.what;
    }
    // a stereo frame's Xing at the mono place is not found
    std::vector<u8> misplaced = frame(3, 9, 0, true, "Xing", 1, 5);
    misplaced[3] = 0;   // now stereo: the header sits 15 bytes early
    Mp3Info i{};
    ASSERT_EQ(mp3ReadInfo(misplaced.data(), u32(misplaced.size()), 0, 1000, &i), 0);
    EXPECT_EQ(i.xing, 0);
}

TEST(Mp3Info, BytesWithoutAFrameHeaderAreRefused) {
    const std::vector<u8> layer2 = [] {
        std::vector<u8> f = frame(3, 9, 0, false);
        f[1] = u8((f[1] & ~6) | 2 << 1);
        return f;
    }();
    const u8 junk[8] = {'I', 'D', '3', 3, 0, 0, 0, 0};
    Mp3Info i{};
    EXPECT_EQ(mp3ReadInfo(junk, 8, 0, 8, &i), -1);
    EXPECT_EQ(mp3ReadInfo(layer2.data(), u32(layer2.size()), 0, 100, &i), -1);
    EXPECT_EQ(mp3ReadInfo(junk, 3, 0, 3, &i), -1);
    EXPECT_EQ(mp3ReadInfo(nullptr, 0, 0, 0, &i), -1);
    // a Xing header cut short of its flags
    std::vector<u8> cut = frame(3, 9, 0, false, "Xing", 1, 9);
    EXPECT_EQ(mp3ReadXing(cut.data(), 4 + 32 + 4, 2, true, nullptr), -1);
    EXPECT_EQ(mp3ReadXing(cut.data(), 4 + 32 + 2, 2, true, nullptr), 0);
}
