#include "runtime/archive_compression.h"

#include <array>
#include <cstdint>
#include <cstring>

s64 laylaExpandedSize(const void* data, u32 length) {
    if (!data || length < kLaylaHeaderSize) return -1;
    return s64(rdU32(static_cast<const u8*>(data) + 8)) + kLaylaPlainSize;
}

int laylaIsCompressed(const void* data, u32 length) {
    return data && length >= 8 && std::memcmp(data, kLaylaSignature, 8) == 0 ? 1 : 0;
}

namespace {

// Copies len bytes downwards to out[op - len, op) from distance d above, with
// the result of a byte-by-byte copy even where source and output overlap.
inline void copyBack(u8* out, u32 op, u32 len, u32 d) {
    u8* dst = out + op - len;
    if (d >= len) {
        std::memcpy(dst, dst + d, len);
        return;
    }
    // Overlapping: the bytes above are periodic with period d, so each step can
    // copy as much as has been produced so far (a multiple of d).
    u8* w = out + op;
    u32 span = d;
    u32 rem = len;
    while (rem) {
        u32 c = rem < span ? rem : span;
        std::memcpy(w - c, w - c + span, c);
        w -= c;
        rem -= c;
        span += c;
    }
}

// A short copy as one 16-byte window ending at op: both halves are loaded
// before either is stored, and the window's bytes below op - len are ones the
// decoder writes again later, so only the len bytes at the top count.
inline void copyBackWindow(u8* out, u32 op, u32 d) {
    u8* top = out + op;
    u64 a, b;
    std::memcpy(&a, top - 16 + d, 8);
    std::memcpy(&b, top - 8 + d, 8);
    std::memcpy(top - 16, &a, 8);
    std::memcpy(top - 8, &b, 8);
}

// The length field by its next 10 bits: 2 bits (3-5), 2 + 3 bits (6-12),
// 2 + 3 + 5 bits (13-43), or all ones, 44 and length bytes to follow.
struct LengthCode { u8 len, used; };
constexpr std::array<LengthCode, 1024> makeLengthCodes() {
    std::array<LengthCode, 1024> t{};
    for (u32 p = 0; p < 1024; ++p) {
        const u32 v2 = p >> 8, v3 = (p >> 5) & 7, v5 = p & 31;
        if (v2 < 3) t[p] = {u8(v2 + 3), 2};
        else if (v3 < 7) t[p] = {u8(v3 + 6), 5};
        else if (v5 < 31) t[p] = {u8(v5 + 13), 10};
        else t[p] = {44, 10};
    }
    return t;
}
constexpr std::array<LengthCode, 1024> kLengthCodes = makeLengthCodes();

inline u64 rdU64(const u8* p) {
    u64 v;
    std::memcpy(&v, p, 8);
    return v;
}

}  // namespace

u32 laylaDecode(const u8* in, u32 inLength, u8* out, u32 outLength) {
    if (!in || !out || outLength == 0 || inLength < kLaylaHeaderSize) return 0;

    // Output overlapping input from above is an in-place expansion: writes must
    // never reach input that has not been read yet.
    const bool inPlace = reinterpret_cast<std::uintptr_t>(out) >= reinterpret_cast<std::uintptr_t>(in);
    const s64 delta = inPlace ? s64(reinterpret_cast<std::uintptr_t>(out) - reinterpret_cast<std::uintptr_t>(in)) : 0;

    u64 buf = 0;
    s32 nbits = 0;
    u32 ip = inLength;   // next byte read is in[ip - 1]
    u32 op = outLength;  // next byte written is out[op - 1]
    constexpr u32 kStart = kLaylaHeaderSize;

    // The bits of any header byte taken in by a refill must still be unused.
    auto ranOut = [&]() { return ip < kStart && nbits < s32(8 * (kStart - ip)); };
    auto bits = [&](s32 n) -> u32 {
        nbits -= n;
        return u32(buf >> nbits) & ((1u << n) - 1);
    };

    while (op > 0) {
        if (ranOut()) return 0;
        if (nbits < 25) {
            // Up to seven bytes at once: a literal or a match without length
            // bytes needs at most 24 bits.
            u32 need = u32(56 - nbits) >> 3;
            if (ip >= 8) {
                buf = (buf << (8 * need)) | (rdU64(in + ip - 8) >> (8 * (8 - need)));
            } else {
                if (ip < 4) return 0;
                need = u32(32 - nbits) >> 3;
                buf = (buf << (8 * need)) | (rdU32(in + ip - 4) >> (8 * (4 - need)));
            }
            nbits += s32(8 * need);
            ip -= need;
        }
        if (bits(1) == 0) {
            u32 b = bits(8);
            if (inPlace && s64(op) - 1 + delta < s64(ip)) return 0;
            out[--op] = u8(b);
            continue;
        }
        u32 offset = bits(13);
        // At least 11 bits are left here; the length's 2, 5 or 10 bits come
        // from one look-up of the next 10.
        const LengthCode lc = kLengthCodes[u32(buf >> (nbits - 10)) & 0x3FF];
        nbits -= lc.used;
        u32 len = lc.len;
        u32 v;
        if (len == 44) {
            for (;;) {
                if (ip == 0) return 0;
                buf = (buf << 8) | in[--ip];
                nbits += 8;
                v = bits(8);
                if (ranOut()) return 0;
                len += v;
                if (len > op) return 0;
                if (v < 255) break;
            }
        }
        u32 d = offset + 3;
        if (len > op) return 0;                           // below the output's start
        if (u64(op) + d > outLength) return 0;            // source at or beyond the output's end
        if (inPlace && s64(op) - s64(len) + delta < s64(ip)) return 0;
        if (d >= len && len <= 16 && op >= 16 && (!inPlace || s64(op) - 16 + delta >= s64(ip)))
            copyBackWindow(out, op, d);
        else
            copyBack(out, op, len, d);
        op -= len;
    }
    if (ranOut()) return 0;
    return outLength;
}

u32 laylaExpand(void* work, const void* data, u32 length, void* dest, u32 destSize) {
    if (!work || !data || !dest || length < kLaylaMinMember || destSize <= kLaylaPlainSize) return 0;
    const u8* in = static_cast<const u8*>(data);
    u8* out = static_cast<u8*>(dest);
    std::memcpy(work, in + length - kLaylaPlainSize, kLaylaPlainSize);
    u32 n = laylaDecode(in, length - kLaylaPlainSize, out + kLaylaPlainSize, destSize - kLaylaPlainSize);
    if (n == 0) return 0;
    std::memcpy(out, work, kLaylaPlainSize);
    return n + kLaylaPlainSize;
}
