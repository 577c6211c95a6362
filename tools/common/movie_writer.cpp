/*
 * Packs pictures and sound into a movie of fixed-size packets behind a header. build compresses
 * each picture with zlib, cuts the sound into equal units and merges the two by time, while
 * addUnit splits every unit into packets. The header's data size is filled in last, once all
 * packets are written.
 */
#include "movie_writer.h"

#include "console/codec/movie_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace movw {

namespace {

void put16(u8* p, u32 v) { p[0] = u8(v), p[1] = u8(v >> 8); }
void put32(u8* p, u32 v) { for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i)); }

// Only the first packet of a unit carries the unit's total size and time; later ones have just the
// stream, their payload length and data. Unused bytes stay zero, so every packet has the same
// size.
void addUnit(std::vector<u8>& out, u8 stream, s64 pts, const u8* data, u32 bytes) {
    // The second condition gives an empty unit one packet of its own.
    for (u32 at = 0; at < bytes || at == 0; at += qmov::kPayloadMax) {
        const u32 n = std::min(bytes - at, qmov::kPayloadMax);
        const size_t base = out.size();
        out.resize(base + qmov::kPacket, 0);
        u8* p = out.data() + base;
        p[0] = stream;
        p[1] = at == 0 ? qmov::kFirstOfUnit : 0;
        put16(p + 2, n);
        if (at == 0) {
            put32(p + 4, bytes);
            // The time is split into low and high words through u64, which keeps the bits of a
            // negative time.
            put32(p + 8, u32(u64(pts)));
            put32(p + 12, u32(u64(pts) >> 32));
        }
        std::memcpy(p + qmov::kPacketHead, data + at, n);
        if (bytes == 0) break;
    }
}

}  // namespace

std::vector<u8> build(const std::vector<std::vector<u8>>& pictures, const std::vector<s16>& stereo, s64 audioShift) {
    std::vector<u8> out(qmov::kHeaderBytes, 0);
    std::memcpy(out.data(), "QMOV", 4);
    put16(&out[4], 1);
    put32(&out[8], qmov::kHeaderBytes);
    put16(&out[16], qmov::kWidth);
    put16(&out[18], qmov::kHeight);
    put32(&out[20], qmov::kVideoStep);
    put32(&out[24], qmov::kAudioRate);
    put16(&out[28], qmov::kUnitSamples);
    put16(&out[30], 2);

    const std::vector<u8> silence(qmov::kAudioUnitBytes, 0);
    addUnit(out, qmov::kStreamAudio, audioShift, silence.data(), qmov::kAudioUnitBytes);
    // Rounded up, so one sample pair beyond a full unit makes a second unit.
    const size_t units = (stereo.size() / 2 + qmov::kUnitSamples - 1) / qmov::kUnitSamples;
    std::vector<u8> packed;
    std::vector<u8> pcm(qmov::kAudioUnitBytes);
    size_t v = 0, a = 0;
    while (v < pictures.size() || a < units) {
        const s64 vt = s64(v) * qmov::kVideoStep, at = qmov::audioPts(a);
        // Sound goes first when the times are equal. The comparison uses the unshifted time, so
        // audioShift cannot change the order of the units.
        if (a < units && (v >= pictures.size() || at <= vt)) {
            std::fill(pcm.begin(), pcm.end(), 0);
            const size_t from = a * qmov::kUnitSamples * 2;
            // The last unit may copy less than a full buffer; the fill above clears what the unit
            // before left there.
            const size_t n = std::min<size_t>(qmov::kUnitSamples * 2, stereo.size() - from);
            std::memcpy(pcm.data(), stereo.data() + from, n * 2);
            addUnit(out, qmov::kStreamAudio, at + audioShift, pcm.data(), qmov::kAudioUnitBytes);
            ++a;
        } else {
            if (pictures[v].size() != qmov::kPictureBytes) throw std::invalid_argument("a picture is not 480 x 272 RGBA");
            // compress2 takes the buffer's capacity in len and returns the compressed size there,
            // so len, not packed.size(), is the length to write.
            uLongf len = compressBound(qmov::kPictureBytes);
            packed.resize(len);
            if (compress2(packed.data(), &len, pictures[v].data(), qmov::kPictureBytes, 6) != Z_OK)
                throw std::runtime_error("zlib failed");
            addUnit(out, qmov::kStreamVideo, vt, packed.data(), u32(len));
            ++v;
        }
    }
    put32(&out[12], u32(out.size() - qmov::kHeaderBytes));
    return out;
}

}  // namespace movw
