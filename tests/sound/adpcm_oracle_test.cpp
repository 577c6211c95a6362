// Our ADPCM decoder against libavcodec's, on blocks that do not saturate.
#include "console/sas.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#ifdef QAL_HAVE_AVCODEC
extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Compares sasDecodeBlock sample by sample with libavcodec on repeatable pseudo-random streams.
// randomStream builds the 16-byte blocks, avDecode turns the whole stream into reference samples,
// and the test decodes the same bytes block by block, carrying the two previous samples along. The
// weights here, in 64ths, apply to the last sample and the one before it.
constexpr s32 kF[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};

// Random blocks (shift 0-12, filter 0-4, flags 0-6) whose samples stay inside s16.
std::vector<u8> randomStream(int blocks, u32 seed) {
    std::mt19937 rng(seed);
    std::vector<u8> out;
    s32 s1 = 0, s2 = 0;
    while (int(out.size()) < blocks * 16) {
        u8 b[16];
        b[0] = u8(std::uniform_int_distribution<int>(0, 4)(rng) << 4 | std::uniform_int_distribution<int>(0, 12)(rng));
        b[1] = u8(std::uniform_int_distribution<int>(0, 6)(rng));
        for (int i = 2; i < 16; ++i) b[i] = u8(rng());
        // The history is tried on copies and committed only when the whole block fits; a rejected
        // block must leave no trace in the next one's prediction.
        s32 a = s1, c = s2;
        bool ok = true;
        for (int i = 0; i < 28 && ok; ++i) {
            // Each byte holds two samples, low nibble first: 0xa3 gives 3, then 10.
            const int n = (i & 1) ? b[2 + i / 2] >> 4 : b[2 + i / 2] & 15;
            const int f = b[0] >> 4, sh = b[0] & 15;
            // The shift by 12 puts the nibble's top bit on the s16 sign: 10 becomes 0xa000, or
            // -24576, and a shift of 4 makes it -1536. The division truncates toward zero.
            const s32 s = (s32(s16(u16(n << 12))) >> sh) + (kF[f][0] * a + kF[f][1] * c) / 64;
            ok = s >= -32768 && s <= 32767;
            c = a;
            a = s;
        }
        if (!ok) continue;
        s1 = a;
        s2 = c;
        out.insert(out.end(), b, b + 16);
    }
    return out;
}

// Returns an empty vector when the decoder is absent or does not open, which the caller's size
// check then reports.
std::vector<s16> avDecode(const std::vector<u8>& data) {
    std::vector<s16> pcm;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_PSX);
    if (!codec) return pcm;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = 44100;
    av_channel_layout_default(&ctx->ch_layout, 1);
    ctx->block_align = 16;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return pcm;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (size_t at = 0; at < data.size(); at += 16) {
        av_new_packet(pkt, 16);
        std::copy(data.begin() + long(at), data.begin() + long(at) + 16, pkt->data);
        if (avcodec_send_packet(ctx, pkt) == 0) {
            // Drains the decoder before the next packet; data[0] is enough because the layout is
            // mono.
            while (avcodec_receive_frame(ctx, frame) == 0) {
                const s16* p = reinterpret_cast<const s16*>(frame->data[0]);
                pcm.insert(pcm.end(), p, p + frame->nb_samples);
            }
        }
        av_packet_unref(pkt);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return pcm;
}

}  // namespace

TEST(AdpcmOracle, MatchesLibavcodecOnNonSaturatingBlocks) {
    for (u32 seed : {1u, 2u, 3u}) {
        const std::vector<u8> data = randomStream(400, seed);
        const std::vector<s16> theirs = avDecode(data);
        ASSERT_EQ(theirs.size(), 400u * 28) << "libavcodec has no usable adpcm_psx decoder";
        // Both decoders start each seed from silence, as the generator did, and the history then
        // runs on across all 400 blocks.
        s32 s1 = 0, s2 = 0;
        s16 ours[28];
        for (size_t b = 0; b < 400; ++b) {
            sasDecodeBlock(data.data() + 16 * b, s1, s2, ours);
            for (int i = 0; i < 28; ++i)
                ASSERT_EQ(ours[i], theirs[28 * b + size_t(i)]) << "seed " << seed << " block " << b << " sample " << i;
        }
    }
}
#endif
