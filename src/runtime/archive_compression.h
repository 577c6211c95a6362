// Compressed archive members: a back-reference coding expanded in place.
//
// A member is "CRILAYLA", the coded size (u32 LE at 8), a u32 the decoder does
// not read, the coded bit stream, and the first 256 output bytes stored plain at
// the member's end. The stream is read backwards from just below those 256 bytes
// and the output is written from its end towards its start, so the member can
// be read into a buffer of the expanded size and expanded where it lies.
#pragma once

#include "console/types.h"

inline constexpr u32 kLaylaHeaderSize = 16;
inline constexpr u32 kLaylaPlainSize = 256;                     // plain head of the output, kept at the member's end
inline constexpr u32 kLaylaMinMember = kLaylaHeaderSize + kLaylaPlainSize;
inline constexpr u32 kLaylaWorkSize = 256;
inline constexpr char kLaylaSignature[9] = "CRILAYLA";
inline constexpr const char* kLaylaBanner = "CRI LLDECOMP3";

// The whole expanded size (the coded size plus 256); -1 when the member is
// shorter than its 16-byte header. Computed in 64 bits so a huge coded size
// cannot wrap.
s64 laylaExpandedSize(const void* data, u32 length);

// 1 when the data is at least 8 bytes and begins with the signature.
int laylaIsCompressed(const void* data, u32 length);

// Expands the member of `length` bytes into dest (destSize bytes, normally the
// expanded size). dest may be the member's own buffer (in place). Returns
// destSize on success, 0 on failure: a member shorter than its header and plain
// head, a stream that runs out, a back-reference outside the output, or (in
// place) output that would overtake unread input. On failure the first 256
// bytes of dest are untouched.
u32 laylaExpand(void* work, const void* data, u32 length, void* dest, u32 destSize);

// The decoder proper: input = member bytes up to the plain tail (inLength =
// member length - 256), output = out[0, outLength). Returns outLength, or 0.
u32 laylaDecode(const u8* in, u32 inLength, u8* out, u32 outLength);
