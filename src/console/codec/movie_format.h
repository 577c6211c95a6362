// Our movie container. A 2048-byte header, then the stream: 2048-byte packets,
// each carrying a piece of one access unit of one stream.
//
// Header (little-endian):
//   0  "QMOV"            4  u16 version (1)     6  u16 0
//   8  u32 stream offset (a multiple of 2048, at least 2048)
//   12 u32 stream size in bytes (a multiple of 2048)
//   16 u16 width (480)   18 u16 height (272)
//   20 u32 video time step (3003: 29.97 pictures a second in 90 kHz units)
//   24 u32 audio rate (44100)  28 u16 samples a unit (2048)  30 u16 channels (2)
//   the rest 0.
// Packet:
//   0  u8 stream (0 video, 1 audio, 0xff padding)
//   1  u8 flags (bit 0: the first packet of a unit)
//   2  u16 payload bytes (at most 2032)
//   4  u32 unit bytes (first packet; 0 otherwise)
//   8  s64 presentation time in 90 kHz units (first packet; -1 none)
//   16 payload
// A video unit is one 480 x 272 picture of 32-bit pixels (R, G, B, A bytes),
// zlib-packed; an audio unit is 2048 interleaved stereo s16 samples.
#pragma once

#include "console/types.h"

namespace qmov {

inline constexpr u32 kPacket = 2048;
inline constexpr u32 kHeaderBytes = 2048;
inline constexpr u32 kPacketHead = 16;
inline constexpr u32 kPayloadMax = kPacket - kPacketHead;
inline constexpr int kWidth = 480, kHeight = 272;
inline constexpr u32 kPictureBytes = u32(kWidth) * kHeight * 4;
inline constexpr u32 kVideoStep = 3003;
inline constexpr u32 kAudioRate = 44100;
inline constexpr u32 kUnitSamples = 2048;
inline constexpr u32 kAudioUnitBytes = kUnitSamples * 4;
inline constexpr u32 kAudioStep = 4179;  // trunc(2048 x 90000 / 44100)
// A packed picture never needs more than this (zlib's bound for kPictureBytes).
inline constexpr u32 kVideoUnitMax = kPictureBytes + kPictureBytes / 1000 + 64;
inline constexpr u8 kStreamVideo = 0, kStreamAudio = 1, kStreamPadding = 0xff;
inline constexpr u8 kFirstOfUnit = 1;

struct Header {
    u32 offset;
    u32 size;
};

// False unless the magic, the version, the picture and sound shape match and
// offset and size are whole packets.
bool parseHeader(const u8* bytes, u32 n, Header* out);

struct PacketHead {
    u8 stream;
    u8 flags;
    u16 payload;
    u32 unitBytes;
    s64 pts;
};

// False when the payload length runs past the packet.
bool parsePacket(const u8* packet, PacketHead* out);

// Presentation time of audio unit k (the priming unit aside).
inline s64 audioPts(u64 k) { return s64(k * kUnitSamples * 90000 / kAudioRate); }

}  // namespace qmov
