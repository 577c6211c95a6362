// The movie container read through the MPEG library stand-in, on movies built
// byte by byte and on the writer's.
#include "console/codec/mpeg.h"
#include "movie_writer.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

void le(std::vector<u8>& b, size_t at, u64 v, int n) {
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = u8(v >> (8 * i));
}

std::vector<u8> header(u32 offset, u32 size) {
    std::vector<u8> h(2048, 0);
    std::memcpy(h.data(), "QMOV", 4);
    le(h, 4, 1, 2);
    le(h, 8, offset, 4);
    le(h, 12, size, 4);
    le(h, 16, 480, 2);
    le(h, 18, 272, 2);
    le(h, 20, 3003, 4);
    le(h, 24, 44100, 4);
    le(h, 28, 2048, 2);
    le(h, 30, 2, 2);
    return h;
}

// One packet: stream, flags, payload bytes, unit bytes, time, payload.
std::vector<u8> packet(u8 stream, u8 flags, u32 unitBytes, s64 pts, const u8* payload, u32 n) {
    std::vector<u8> p(2048, 0);
    p[0] = stream;
    p[1] = flags;
    le(p, 2, n, 2);
    le(p, 4, unitBytes, 4);
    le(p, 8, u64(pts), 8);
    if (n) std::memcpy(p.data() + 16, payload, n);
    return p;
}

struct Walked {
    std::vector<s64> picturePts, soundPts;
    std::vector<std::vector<u8>> pictures;
    std::vector<std::vector<s16>> sounds;
    bool ok = false;
};

Walked walk(const std::vector<u8>& movie) {
    Walked w;
    qmov::WalkCalls calls;
    calls.picture = [&](s64 pts, const u8* rgba) {
        w.picturePts.push_back(pts);
        w.pictures.emplace_back(rgba, rgba + qmov::kPictureBytes);
    };
    calls.sound = [&](s64 pts, const s16* pcm) {
        w.soundPts.push_back(pts);
        w.sounds.emplace_back(pcm, pcm + 4096);
    };
    w.ok = qmov::walk(movie.data(), movie.size(), calls);
    return w;
}

std::vector<u8> packed(const std::vector<u8>& picture) {
    uLongf n = compressBound(uLong(picture.size()));
    std::vector<u8> z(n);
    compress2(z.data(), &n, picture.data(), uLong(picture.size()), 9);
    z.resize(n);
    return z;
}

std::vector<u8> gradient(u8 seed) {
    std::vector<u8> pic(qmov::kPictureBytes);
    for (size_t i = 0; i < pic.size(); ++i) pic[i] = u8(i * 7 + seed + i / 1920);  // too varied for one packet
    return pic;
}

}  // namespace

TEST(MovieFormat, ByteBuiltMovieGivesItsUnitsInOrder) {
    const std::vector<u8> pic = gradient(3);
    const std::vector<u8> z = packed(pic);
    ASSERT_GT(z.size(), 2032u);  // a unit over several packets
    std::vector<u8> body;
    auto add = [&](const std::vector<u8>& p) { body.insert(body.end(), p.begin(), p.end()); };
    std::vector<u8> pcm(8192);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = u8(i);
    // Audio over five packets, video over as many as it takes, a padding packet between.
    for (u32 at = 0; at < 8192; at += 2032)
        add(packet(1, at == 0, at == 0 ? 8192 : 0, at == 0 ? 4179 : 0, pcm.data() + at, std::min(2032u, 8192 - at)));
    add(packet(0xff, 0, 0, 0, nullptr, 0));
    for (u32 at = 0; at < z.size(); at += 2032)
        add(packet(0, at == 0, at == 0 ? u32(z.size()) : 0, at == 0 ? 3003 : 0, z.data() + at,
                   std::min<u32>(2032, u32(z.size()) - at)));
    std::vector<u8> movie = header(4096, u32(body.size()));
    movie.resize(4096, 0);  // a stream offset past the header
    movie.insert(movie.end(), body.begin(), body.end());

    const Walked w = walk(movie);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.pictures.size(), 1u);
    EXPECT_EQ(w.picturePts[0], 3003);
    EXPECT_EQ(w.pictures[0], pic);
    ASSERT_EQ(w.sounds.size(), 1u);
    EXPECT_EQ(w.soundPts[0], 4179);
    EXPECT_EQ(w.sounds[0][1], s16(0x0302));  // little-endian samples
}

TEST(MovieFormat, BrokenUnitsAreDroppedAndTheRestPlays) {
    std::vector<u8> pcm(8192, 0x11);
    std::vector<u8> body;
    auto add = [&](const std::vector<u8>& p) { body.insert(body.end(), p.begin(), p.end()); };
    add(packet(1, 0, 0, 0, pcm.data(), 2032));                 // a piece without its start
    add(packet(1, 1, 8192, 0, pcm.data(), 2032));              // a start whose pieces run over its size
    for (int i = 0; i < 4; ++i) add(packet(1, 0, 0, 0, pcm.data(), 2032));
    add(packet(1, 1, 9000, 0, pcm.data(), 2032));              // more than a sound unit holds
    add(packet(1, 1, 1, 0, pcm.data(), 1));                    // less: heard as silence
    std::vector<u8> bad = packet(1, 1, 8192, 0, pcm.data(), 0);
    le(bad, 2, 2033, 2);                                       // a payload past the packet
    add(bad);
    for (u32 at = 0; at < 8192; at += 2032)
        add(packet(1, at == 0, at == 0 ? 8192 : 0, 90, pcm.data() + at, std::min(2032u, 8192 - at)));
    add(packet(0, 1, 5, 0, pcm.data(), 5));                    // a picture zlib does not take
    std::vector<u8> movie = header(2048, u32(body.size()));
    movie.insert(movie.end(), body.begin(), body.end());
    const Walked w = walk(movie);
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(w.pictures.empty());
    ASSERT_EQ(w.sounds.size(), 2u);
    EXPECT_EQ(w.sounds[0], std::vector<s16>(4096, 0));
    EXPECT_EQ(w.soundPts[1], 90);
    EXPECT_EQ(w.sounds[1], std::vector<s16>(4096, 0x1111));
}

TEST(MovieFormat, HeadersThatAreNotOursAreRefused) {
    struct Case {
        size_t at;
        u64 value;
        int bytes;
    } cases[] = {{0, 'X', 1}, {4, 2, 2}, {8, 1024, 4}, {8, 2049, 4}, {12, 100, 4}, {12, 4096, 4},
                 {16, 512, 2}, {20, 1501, 4}, {24, 48000, 4}, {28, 1024, 2}, {30, 1, 2}};
    for (const Case& c : cases) {
        std::vector<u8> movie = header(2048, 2048);
        movie.resize(4096, 0);
        le(movie, c.at, c.value, c.bytes);
        EXPECT_FALSE(walk(movie).ok) << c.at << " = " << c.value;
    }
    std::vector<u8> fine = header(2048, 2048);
    fine.resize(4096, 0xff);
    EXPECT_TRUE(walk(fine).ok);
    fine.resize(3000);  // the stream cut short
    EXPECT_FALSE(walk(fine).ok);
}

TEST(MovieFormat, WriterPrimesThenInterleavesInTimeOrder) {
    const std::vector<std::vector<u8>> pics = {gradient(1), gradient(2), gradient(9)};
    std::vector<s16> stereo(2 * 5000);
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = s16(i);
    const std::vector<u8> movie = movw::build(pics, stereo);
    EXPECT_EQ(movie.size() % 2048, 0u);
    const Walked w = walk(movie);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.picturePts, (std::vector<s64>{0, 3003, 6006}));
    EXPECT_EQ(w.pictures, pics);
    // The priming unit is silent; three units carry 5000 frames, the last filled with silence.
    EXPECT_EQ(w.soundPts, (std::vector<s64>{0, 0, 4179, 8359}));
    EXPECT_EQ(w.sounds[0], std::vector<s16>(4096, 0));
    EXPECT_EQ(w.sounds[1][4095], s16(4095));
    EXPECT_EQ(w.sounds[3][2 * (5000 - 4096) - 1], s16(9999));
    EXPECT_EQ(w.sounds[3][2 * (5000 - 4096)], 0);
    // In the file, no unit starts before one with an earlier time.
    s64 last = -1;
    for (size_t at = 2048; at < movie.size(); at += 2048) {
        qmov::PacketHead h{};
        ASSERT_TRUE(qmov::parsePacket(movie.data() + at, &h));
        if (!(h.flags & 1)) continue;
        EXPECT_GE(h.pts, last);
        last = h.pts;
    }
}
