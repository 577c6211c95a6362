#include "console/sas.h"

#include "adpcm_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A block from its header byte, flags and 28 nibbles (all the same here).
std::vector<u8> block(int filter, int shift, u8 flags, int nibble) {
    std::vector<u8> b(16, 0);
    b[0] = u8(filter << 4 | shift);
    b[1] = flags;
    const u8 n = u8(nibble & 0x0f);
    for (int i = 2; i < 16; ++i) b[i] = u8(n | n << 4);
    return b;
}

std::vector<u8> cat(std::vector<std::vector<u8>> parts) {
    std::vector<u8> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Mixer {
    SasMixer m;
    std::vector<s16> out = std::vector<s16>(512);
    Mixer() { EXPECT_EQ(m.init(256, 32, 0, 44100), 0); }
    // Frames with a non-zero left sample over `grains` grains.
    int soundingFrames(int grains) {
        int n = 0;
        for (int g = 0; g < grains; ++g) {
            m.core(out.data());
            for (int i = 0; i < 256; ++i) n += out[2 * i] != 0;
        }
        return n;
    }
    std::vector<u8> kept;
    void play(int v, const std::vector<u8>& data, int loop, int pitch = 4096) {
        kept = data;
        ASSERT_EQ(m.setVoice(v, kept.data(), int(kept.size()), loop), 0);
        ASSERT_EQ(m.setPitch(v, pitch), 0);
        ASSERT_EQ(m.setVolume(v, 4096, 4096, 0, 0), 0);
        ASSERT_EQ(m.setSimpleADSR(v, 0x000f, 0x1fc0), 0);  // instant attack, held sustain
        ASSERT_EQ(m.setKeyOn(v), 0);
    }
};

}  // namespace

TEST(SasDecode, FiltersShiftsAndDivisionTowardZero) {
    struct Case {
        std::vector<u8> data;
        int at;        // sample index over the blocks
        s16 expect;
    } cases[] = {
        {block(0, 0, 0, 7), 0, 28672},                       // 7 << 12
        {block(0, 0, 0, 8), 5, -32768},                      // -8 << 12
        {block(0, 12, 0, 1), 27, 1},                         // shift 12
        {block(0, 4, 0, -3), 3, -768},                       // -3 << 8
        {block(0, 13, 0, 1), 0, 8},                          // shifts above 12 act as 9
        {cat({block(0, 0, 0, 1), block(1, 0, 0, 0)}), 28, 3840},   // 4096 * 60 / 64
        {cat({block(0, 0, 0, 1), block(1, 0, 0, 0)}), 29, 3600},
        {cat({block(0, 0, 0, 1), block(2, 0, 0, 0)}), 28, 4032},   // (115 - 52) * 4096 / 64
        {cat({block(0, 0, 0, 1), block(3, 0, 0, 0)}), 28, 2752},   // (98 - 55) * 4096 / 64
        {cat({block(0, 0, 0, 1), block(4, 0, 0, 0)}), 28, 3968},   // (122 - 60) * 4096 / 64
        {cat({block(0, 12, 0, -1), block(1, 12, 0, 0)}), 28, 0},   // -60 / 64 is 0, not -1
        {cat({block(0, 0, 0, 7), block(4, 0, 0, 7)}), 28, 32767},  // clamped
        {cat({block(0, 0, 0, 1), block(7, 0, 0, 0)}), 28, 0},      // filters above 4 act as 0
    };
    for (const Case& c : cases) {
        s32 s1 = 0, s2 = 0;
        std::vector<s16> pcm;
        s16 buf[28];
        for (size_t b = 0; b < c.data.size(); b += 16) {
            sasDecodeBlock(c.data.data() + b, s1, s2, buf);
            pcm.insert(pcm.end(), buf, buf + 28);
        }
        EXPECT_EQ(pcm[size_t(c.at)], c.expect) << "header 0x" << std::hex << int(c.data[c.data.size() - 16]);
    }
}

TEST(SasMixer, InitStateAndRefusals) {
    SasMixer m;
    s16 out[512];
    EXPECT_EQ(m.core(out), SCE_SAS_ERROR_NOT_INIT);
    EXPECT_EQ(m.setPitch(0, 4096), SCE_SAS_ERROR_NOT_INIT);
    EXPECT_EQ(m.init(100, 32, 0, 44100), SCE_SAS_ERROR_INVALID_GRAIN);
    EXPECT_EQ(m.init(256, 33, 0, 44100), SCE_SAS_ERROR_INVALID_MAX_VOICES);
    EXPECT_EQ(m.init(256, 32, 0, 48000), SCE_SAS_ERROR_INVALID_SAMPLE_RATE);
    ASSERT_EQ(m.init(256, 32, 0, 44100), 0);
    EXPECT_EQ(m.getEndFlag(), 0xffffffffu);  // every voice reads as ended
    EXPECT_EQ(m.init(256, 32, 0, 44100), SCE_SAS_ERROR_BUSY);
    EXPECT_EQ(m.setPitch(3, 0), SCE_SAS_ERROR_INVALID_PITCH);
    EXPECT_EQ(m.setPitch(3, 0x4000), SCE_SAS_ERROR_INVALID_PITCH);
    EXPECT_EQ(m.setPitch(3, 1), 0);
    EXPECT_EQ(m.setPitch(32, 4096), SCE_SAS_ERROR_INVALID_VOICE);
    EXPECT_EQ(m.setVolume(3, 4097, 0, 0, 0), SCE_SAS_ERROR_INVALID_VOLUME);
    EXPECT_EQ(m.setVolume(3, 4096, 4096, 0, 0), 0);
    EXPECT_EQ(m.setVoice(3, nullptr, -16, 0), SCE_SAS_ERROR_INVALID_SIZE);
    EXPECT_EQ(m.getEnvelopeHeight(3), 0);
    EXPECT_EQ(m.exit(), 0);
    EXPECT_EQ(m.init(256, 32, 0, 44100), 0);  // closed, it opens again
}

TEST(SasMixer, PitchStepsThroughTheSource) {
    // Ten blocks of a constant 4096: 280 source samples.
    std::vector<u8> data;
    for (int i = 0; i < 10; ++i) data = cat({data, block(0, 0, i == 9 ? 1 : 0, 1)});
    struct { int pitch, frames; } cases[] = {{4096, 280}, {8192, 140}, {2048, 560}, {16383, 70}};
    for (auto c : cases) {
        Mixer x;
        x.play(0, data, 0, c.pitch);
        EXPECT_NEAR(x.soundingFrames(4), c.frames, 2) << c.pitch;
        EXPECT_EQ(x.m.getEndFlag() & 1, 1u);
        EXPECT_EQ(x.m.getEnvelopeHeight(0), 0);
    }
}

TEST(SasMixer, EndsAtSizeOrEndFlagAndLoops) {
    const std::vector<u8> four = cat({block(0, 0, 0, 1), block(0, 0, 4, 2), block(0, 0, 0, 3), block(0, 0, 1, 4)});
    {
        Mixer x;  // the size cuts the data after two blocks
        x.play(0, std::vector<u8>(four.begin(), four.begin() + 32), 0);
        EXPECT_NEAR(x.soundingFrames(2), 56, 1);
    }
    {
        Mixer x;  // size 0: up to the end flag
        ASSERT_EQ(x.m.setVoice(0, four.data(), 0, 0), 0);
        x.m.setVolume(0, 4096, 4096, 0, 0);
        x.m.setSimpleADSR(0, 0x000f, 0x1fc0);
        x.m.setKeyOn(0);
        EXPECT_NEAR(x.soundingFrames(2), 112, 1);
    }
    {
        Mixer x;  // looped: back to the block marked as loop start, for ever
        x.play(0, four, 1);
        x.soundingFrames(1);
        x.m.core(x.out.data());
        EXPECT_EQ(x.m.getEndFlag() & 1, 0u);
        // After the first pass only the looped blocks (levels 2-4) sound.
        int ones = 0;
        for (int i = 0; i < 256; ++i) ones += x.out[2 * i] > 0 && x.out[2 * i] < 4096 * 3 / 2 - 200;
        EXPECT_EQ(ones, 0);
    }
    {
        Mixer x;  // the data's own repeat flag loops too
        const std::vector<u8> two = cat({block(0, 0, 0, 1), block(0, 0, 3, 1)});
        x.play(0, two, 0);
        EXPECT_EQ(x.soundingFrames(3), 768 - 1);
    }
}

TEST(SasMixer, EnvelopePhases) {
    Mixer x;
    std::vector<u8> data = block(0, 0, 3, 1);  // a looping constant
    ASSERT_EQ(x.m.setVoice(0, data.data(), 16, 1), 0);
    x.m.setVolume(0, 4096, 4096, 0, 0);
    // Attack rate 40 linear (+14 a sample), decay 4 (rate 16), sustain level
    // 7 (0x4000), sustain held, release rate 10 linear (-16 a sample).
    x.m.setSimpleADSR(0, 40 << 8 | 4 << 4 | 7, 0x7f << 6 | 10);
    x.m.setKeyOn(0);
    std::vector<int> h;
    for (int g = 0; g < 12; ++g) {
        x.m.core(x.out.data());
        h.push_back(x.m.getEnvelopeHeight(0));
    }
    for (int g = 1; g < 9; ++g) EXPECT_EQ(h[size_t(g)] - h[size_t(g - 1)], 14 * 256) << g;  // linear attack
    EXPECT_EQ(h[11], 0x4000);  // decayed to the sustain level and held there
    x.m.setKeyOff(0);
    x.m.core(x.out.data());
    EXPECT_EQ(x.m.getEnvelopeHeight(0), 0x4000 - 16 * 256);
    for (int g = 0; g < 4; ++g) x.m.core(x.out.data());
    EXPECT_EQ(x.m.getEnvelopeHeight(0), 0);
    EXPECT_EQ(x.m.getEndFlag() & 1, 1u);
}

TEST(SasMixer, LevelsPanAndDeterminism) {
    auto run = [](int left, int right) {
        Mixer x;
        std::vector<u8> data = block(0, 0, 3, 2);  // 8192 looping
        x.m.setVoice(5, data.data(), 16, 1);
        x.m.setPitch(5, 4096);
        x.m.setVolume(5, left, right, 0, 0);
        x.m.setSimpleADSR(5, 0x000f, 0x1fc0);
        x.m.setKeyOn(5);
        x.m.core(x.out.data());
        x.m.core(x.out.data());
        return x.out;
    };
    std::vector<s16> a = run(4096, 1024);
    EXPECT_EQ(a[200], 8191);  // full level: 8192 * 0x7fff >> 15
    EXPECT_EQ(a[201], 2047);
    EXPECT_EQ(run(4096, 1024), a);
}

// Every path of the mixer at once: 32 voices of looped and one-shot samples at
// pitches from the lowest to the highest, envelopes in every phase (linear and
// exponential, held, rising, falling), key-offs, re-keyed voices and a voice
// that runs out of data; the output's checksum is pinned, so that a faster
// mixer is proven to mix the same.
TEST(SasMixer, EveryPathMixesAsBefore) {
    std::vector<std::vector<u8>> data(32);
    for (int v = 0; v < 32; ++v) {
        std::vector<s16> pcm(size_t(28 * (40 + 13 * v)));
        u32 r = 0x1234567u + u32(v);
        for (size_t i = 0; i < pcm.size(); ++i) {
            r = r * 1664525u + 1013904223u;
            const double noise = double(s32(r >> 16) - 32768) / 32768.0;
            pcm[i] = s16(std::lround((v % 3 == 0 ? 14000 : 9000) * std::sin(0.013 * double(v + 1) * double(i)) +
                                     (v % 4 == 1 ? 12000 * noise : 800 * noise)));
        }
        adpcm::Options o;
        o.loop = v % 5 != 3;
        o.loopStart = o.loop ? u32(28 * (v % 7)) : 0;
        data[size_t(v)] = adpcm::encode(pcm, o);
    }
    constexpr int kPitch[] = {1, 4096, 16383, 2048, 6000, 3001, 12288, 4095, 4097, 777, 9000, 1500, 4096, 2222, 15000, 5000};
    SasMixer m;
    ASSERT_EQ(m.init(256, 32, 0, 44100), 0);
    auto key = [&](int v, int round) {
        const std::vector<u8>& d = data[size_t(v)];
        m.setVoice(v, d.data(), v % 6 == 5 ? int(d.size()) - 16 * (v % 4) : 0, v % 5 != 3 ? 1 : 0);
        m.setPitch(v, kPitch[(v + round) % 16]);
        m.setVolume(v, (v * 331 + round * 97) % 4097, (4096 - v * 127) % 4097, 0, 0);
        const u32 attack = u32((v * 7 + round) % 128) << 8 | (v % 2 ? 0x8000 : 0);
        const u32 env1 = attack | u32(v % 16) << 4 | u32((v + round) % 16);
        const u32 env2 = u32(v % 3 == 0 ? 0x7f : (v * 11) % 128) << 6 | (v % 4 == 2 ? 0x4000 : 0) |
                         (v % 8 < 3 ? 0x8000 : 0) | (v % 2 ? 0x20 : 0) | u32((v * 5 + round) % 32);
        m.setSimpleADSR(v, env1, env2);
        m.setKeyOn(v);
    };
    for (int v = 0; v < 32; ++v) key(v, 0);
    u64 hash = 1469598103934665603ull;
    std::vector<s16> out(512);
    int sounding = 0;
    for (int g = 0; g < 600; ++g) {
        if (g % 37 == 11) m.setKeyOff(g % 32);
        if (g % 53 == 20) key((g * 7) % 32, g);
        if (g % 41 == 5) m.setPitch((g * 3) % 32, kPitch[g % 16]);
        m.core(out.data());
        for (s16 s : out) hash = (hash ^ u16(s)) * 1099511628211ull, sounding += s != 0;
        hash = (hash ^ m.getEndFlag()) * 1099511628211ull;
    }
    EXPECT_GT(sounding, 600 * 400);
    EXPECT_EQ(hash, 423779685248007470ull);
}
