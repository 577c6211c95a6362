#include "adpcm_encoder.h"

#include "console/sas.h"

#include <algorithm>
#include <climits>

namespace adpcm {

namespace {

constexpr s32 kFilter[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};

struct Trial {
    u8 nibbles[kSasBlockSamples];
    s32 s1, s2;
    s32 q1, q2;   // the quantiser's last two errors, fed back when shaping
    s64 error;
};

// Shaping feeds the quantiser's error back so that what reaches the output is
// q[i] + 1.818 q[i - 1] + q[i - 2]: a zero near 19 kHz takes the top band's
// share of the noise down by some 12 dB, for 7 dB more of it below.
constexpr s32 kShape1 = 1862;   // 1.818 in 1/1024

// Encodes one block with a given filter and shift, tracking the decoder's state.
Trial tryBlock(const s16* x, int filter, int shift, s32 s1, s32 s2, s32 q1, s32 q2, bool shape, s64 giveUp) {
    Trial t{};
    const s32 f0 = kFilter[filter][0], f1 = kFilter[filter][1];
    const s32 scale = 1 << (12 - shift);
    for (int i = 0; i < kSasBlockSamples; ++i) {
        const s32 pred = (f0 * s1 + f1 * s2) / 64;
        const s32 aim = shape ? std::clamp(s32(x[i]) + (kShape1 * q1 + 1024 * q2) / 1024, -32768, 32767) : s32(x[i]);
        const s32 want = aim - pred;
        // The nibble n gives (n << 12) >> shift; round to the nearest.
        s32 n = want >= 0 ? (want + scale / 2) / scale : -((-want + scale / 2) / scale);
        n = std::clamp(n, -8, 7);
        const s32 got = std::clamp((s32(s16(u16(n << 12))) >> shift) + pred, -32768, 32767);
        const s64 e = s64(got) - aim;
        t.error += e * e;
        if (t.error > giveUp) return t;
        t.nibbles[i] = u8(n & 0x0f);
        s2 = s1;
        s1 = got;
        // an overload's error is not fed back whole, so that it cannot build up
        q2 = q1;
        q1 = std::clamp(got - aim, -scale, scale);
    }
    t.s1 = s1;
    t.s2 = s2;
    t.q1 = q1;
    t.q2 = q2;
    return t;
}

}  // namespace

std::vector<u8> encode(const s16* pcm, size_t count, const Options& opt) {
    const size_t blocks = std::max<size_t>(1, (count + kSasBlockSamples - 1) / kSasBlockSamples);
    std::vector<u8> out(blocks * kSasBlockBytes, 0);
    s32 s1 = 0, s2 = 0, q1 = 0, q2 = 0;
    s16 x[kSasBlockSamples];
    for (size_t b = 0; b < blocks; ++b) {
        for (int i = 0; i < kSasBlockSamples; ++i) {
            const size_t at = b * kSasBlockSamples + size_t(i);
            x[i] = at < count ? pcm[at] : 0;
        }
        Trial best{};
        best.error = LLONG_MAX;
        int bestFilter = 0, bestShift = 0;
        for (int f = 0; f < 5; ++f)
            for (int sh = 0; sh <= 12; ++sh) {
                Trial t = tryBlock(x, f, sh, s1, s2, q1, q2, opt.shapeNoise, best.error);
                if (t.error < best.error) {
                    best = t;
                    bestFilter = f;
                    bestShift = sh;
                }
            }
        u8* blk = out.data() + b * kSasBlockBytes;
        blk[0] = u8(bestFilter << 4 | bestShift);
        u8 flags = 0;
        if (opt.loop && b == opt.loopStart / kSasBlockSamples) flags |= 4;
        if (b + 1 == blocks) flags |= opt.loop ? 3 : 1;
        blk[1] = flags;
        for (int i = 0; i < kSasBlockSamples; i += 2) blk[2 + i / 2] = u8(best.nibbles[i] | best.nibbles[i + 1] << 4);
        s1 = best.s1;
        s2 = best.s2;
        q1 = best.q1;
        q2 = best.q2;
    }
    return out;
}

std::vector<s16> decode(const u8* data, size_t size) {
    std::vector<s16> out;
    s32 s1 = 0, s2 = 0;
    s16 pcm[kSasBlockSamples];
    for (size_t at = 0; at + kSasBlockBytes <= size; at += kSasBlockBytes) {
        sasDecodeBlock(data + at, s1, s2, pcm);
        out.insert(out.end(), pcm, pcm + kSasBlockSamples);
        if (data[at + 1] & 1) break;
    }
    return out;
}

}  // namespace adpcm
