/*
 * Reads the facts of an MP3 stream out of the bytes of its first frame. mp3ReadInfo checks the
 * 4-byte header, looks up the rates, then has mp3ReadXing search for a frame count. The duration
 * comes from that count or, where there is no Xing header, from the stream's length in bytes.
 */
#include "sound/mp3_info.h"

#include <cstdio>
#include <cstring>

namespace {

u32 be32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }

constexpr s32 kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
constexpr s32 kBitRates[2][15] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
                                  {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};

}  // namespace

s32 mp3ReadXing(const u8* frame, u32 n, s32 channels, bool mpeg1, u32* frames) {
    // The side information is 17 or 32 bytes in MPEG-1, 9 or 17 in MPEG-2 and 2.5.
    const u32 side = mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
    const u32 at = 4 + side;
    if (frames) *frames = 0;
    // The length test comes first, so a buffer too short for the tag counts as having no header.
    if (!frame || n < at + 4 || std::memcmp(frame + at, "Xing", 4) != 0) return 0;
    if (n < at + 8) return -1;
    const u32 flags = be32(frame + at + 4);
    if (!(flags & 1) || n < at + 12) return -1;
    if (frames) *frames = be32(frame + at + 8);
    return 1;
}

int mp3ReadInfo(const u8* f, u32 n, u64 streamStart, u64 streamEnd, Mp3Info* out) {
    if (!out) return -1;
    *out = Mp3Info{};
    // The sync is eleven set bits: all of byte 0 and the top three of byte 1.
    if (!f || n < 4 || f[0] != 0xff || (f[1] & 0xe0) != 0xe0) return -1;
    const u32 version = (f[1] >> 3) & 3;   // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const u32 layer = (f[1] >> 1) & 3;     // 1 layer III
    const u32 rateIndex = (f[2] >> 2) & 3, bitIndex = f[2] >> 4;
    if (version == 1 || layer != 1 || rateIndex == 3 || bitIndex == 15) return -1;
    const bool mpeg1 = version == 3;
    const int row = mpeg1 ? 0 : version == 2 ? 1 : 2;
    std::snprintf(out->format, sizeof out->format, "%s Layer3", mpeg1 ? "MPEG1" : version == 2 ? "MPEG2" : "MPEG2.5");
    out->samplingRate = kRates[row][rateIndex];
    out->bitRate = kBitRates[mpeg1 ? 0 : 1][bitIndex];
    out->channels = (f[3] >> 6) == 3 ? 1 : 2;
    out->xing = mp3ReadXing(f, n, out->channels, mpeg1, &out->frames);
    const u64 samplesPerFrame = mpeg1 ? 1152 : 576;
    // 1000 MPEG-1 frames at 44100 Hz give 1152000 / 44100 = 26 s. Without a header, 1000000 bytes
    // at 128 kbit/s give 62 s. A result of -1 leaves 0.
    if (out->xing == 1) out->duration = u32(samplesPerFrame * out->frames / u64(out->samplingRate));
    else if (out->xing == 0 && out->bitRate > 0 && streamEnd > streamStart)
        out->duration = u32((streamEnd - streamStart) * 8 / (u64(out->bitRate) * 1000));
    return 0;
}
