// Packed files: a 32-byte header followed by a zlib stream or the plain data.
#pragma once

#include "console/types.h"

#include <cstddef>

struct PackedHeader {            // file format, little-endian
    u8  unused0[2];
    u8  method;                  // 1: zlib stream; anything else: stored
    u8  unused3;
    u32 storedSize;              // payload bytes behind the header
    u32 unpackedSize;            // bytes after inflation
    u8  unused12[20];
};
static_assert(sizeof(PackedHeader) == 32);
static_assert(offsetof(PackedHeader, method) == 2);
static_assert(offsetof(PackedHeader, storedSize) == 4);
static_assert(offsetof(PackedHeader, unpackedSize) == 8);

inline constexpr u32 kPackedHeaderSize = 32;
inline constexpr u8 kPackMethodZlib = 1;

// The size of the expanded data: the unpacked size for a zlib payload, the
// stored size otherwise.
u32 packOutputSize(const PackedHeader* header);

// Checks a packed file of `available` bytes (header included): the header must
// be there and the payload must lie inside it. 1 good, 0 refused.
int packCheck(const PackedHeader* header, u32 available);

// Expands the payload into dest; a null dest is allocated on the current heap
// with packOutputSize bytes. Returns the destination, or null when the
// allocation failed or the zlib stream is damaged (an allocated block is then
// freed again).
void* packExpand(const PackedHeader* header, void* dest);
void* packExpandOnHeap(const PackedHeader* header, int heap);
void* packExpandNew(const PackedHeader* header);

// Expansion for data whose length is known: the file of `available` bytes
// (header included) goes into dest of `capacity` bytes. Returns the bytes
// produced, or -1 when the header does not fit the file or the output does not
// fit dest, or the stream is damaged or ends early.
s64 packExpandInto(const PackedHeader* header, u32 available, void* dest, u32 capacity);

// One-shot inflation of a zlib stream. lengths[0] is the destination capacity on
// entry and the bytes produced on success; lengths[1] and `reserved` must be 0.
// Returns 0 or a zlib error code (-5 when the stream does not end in the
// destination).
int packInflate(const void* src, void* dst, u32 srcLen, u32 reserved, u32* lengths);
// packInflate, then the cache write-back over the produced bytes; returns dst.
void* packInflateFlush(const void* src, void* dst, u32 srcLen, u32 reserved, u32* lengths);
