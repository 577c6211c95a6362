// The MPEG library stand-in: a packet ring buffer filled by a read callback,
// streams registered on a handle, access units taken from the ring, and the
// decoders for our movie container (zlib-packed pictures, PCM sound).
#pragma once

#include "console/codec/movie_format.h"
#include "console/types.h"

#include <cstddef>
#include <functional>

enum : s32 {
    SCE_MPEG_ERROR_NO_DATA = s32(0x80618001),  // no access unit available yet
    SCE_MPEG_ERROR_INVALID_VALUE = s32(0x806101fe),
    SCE_MPEG_ERROR_BAD_STREAM = s32(0x80618005),
};

enum : int { SCE_MPEG_STREAM_AVC = 0, SCE_MPEG_STREAM_ATRAC = 1 };

// Reads `packets` packets into `data`; returns the whole packets read or an error.
using SceMpegRingbufferCB = int (*)(void* data, int packets, void* arg);

struct SceMpegRingbuffer {
    int packets;   // capacity
    int filled;    // packets held
    int readPos, writePos;
    int held;      // packets of units taken out of the ring but not yet handed on
    u8* data;
    SceMpegRingbufferCB callback;
    void* cbArg;
};

struct SceMpegAu {
    s64 pts;  // -1: none
    u8* es;
    u32 bytes;
};

struct MpegStream;
struct MpegState;
using SceMpeg = MpegState*;

int sceMpegInit();
int sceMpegFinish();

int sceMpegRingbufferQueryMemSize(int packets);
int sceMpegRingbufferConstruct(SceMpegRingbuffer* ring, int packets, void* data, int size, SceMpegRingbufferCB cb,
                               void* arg);
int sceMpegRingbufferDestruct(SceMpegRingbuffer* ring);
// Free packets: a unit's packets count as used until the player takes the unit.
int sceMpegRingbufferAvailableSize(const SceMpegRingbuffer* ring);
// Calls the read callback for up to `packets` packets, no more than `available`
// and the free space; returns the packets put or the callback's error.
int sceMpegRingbufferPut(SceMpegRingbuffer* ring, int packets, int available);

int sceMpegQueryMemSize();
int sceMpegCreate(SceMpeg* handle, void* data, int size, SceMpegRingbuffer* ring, int frameWidth);
int sceMpegDelete(SceMpeg* handle);
// From the 2048-byte header; SCE_MPEG_ERROR_BAD_STREAM when it is not ours.
int sceMpegQueryStreamOffset(SceMpeg* handle, const void* header, u32* offset);
int sceMpegQueryStreamSize(const void* header, u32* size);

MpegStream* sceMpegRegistStream(SceMpeg* handle, int type, int channel);
void sceMpegUnRegistStream(SceMpeg* handle, MpegStream* stream);
void* sceMpegMallocAvcEsBuf(SceMpeg* handle);
void sceMpegFreeAvcEsBuf(SceMpeg* handle, void* buf);
int sceMpegInitAu(SceMpeg* handle, void* esBuf, SceMpegAu* au);
int sceMpegQueryAtracEsSize(SceMpeg* handle, int* esSize, int* outSize);

// The next access unit of the stream, or SCE_MPEG_ERROR_NO_DATA.
int sceMpegGetAvcAu(SceMpeg* handle, MpegStream* stream, SceMpegAu* au);
int sceMpegGetAtracAu(SceMpeg* handle, MpegStream* stream, SceMpegAu* au);
// Unpacks the picture into `out` (frameWidth pixels a row, 32-bit); *gotPicture
// is 1 when a picture came out.
int sceMpegAvcDecode(SceMpeg* handle, SceMpegAu* au, int frameWidth, void* out, int* gotPicture);
int sceMpegAvcDecodeFlush(SceMpeg* handle);
// Writes one unit of sound (silence for a broken unit).
int sceMpegAtracDecode(SceMpeg* handle, SceMpegAu* au, void* out, int init);

// Host side: a whole movie in memory through the library as the player takes it
// (ring, both streams, the decoders), for the tools and tests. Pictures come as
// 480 x 272 RGBA, sound as one unit of stereo samples (the priming unit too).
// False when the header is not ours or the stream runs past the bytes.
namespace qmov {
struct WalkCalls {
    std::function<void(s64 pts, const u8* rgba)> picture;
    std::function<void(s64 pts, const s16* stereo)> sound;
};
bool walk(const u8* bytes, size_t n, const WalkCalls& calls);
}  // namespace qmov
