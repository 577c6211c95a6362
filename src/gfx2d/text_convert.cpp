/*
 * Converts text between CP932, UCS-2 and UTF-8 with UCS-2 as the middle form: single codes go
 * through range tests and lookup tables, strings are walked one character at a time. The
 * capacity-bounded decoders do the work for the unbounded ones, which pass a huge capacity and
 * rely on the caller for room. CP932 to UTF-8 and back chain a decoder and an encoder over a stack
 * buffer. No state is kept between calls.
 */
#include "gfx2d/text_convert.h"

#include "gfx2d/text_convert_tables.h"

namespace {

// Both ends of a range are inclusive, and its table is indexed by code - first, so a table must
// hold last - first + 1 entries.
const Cp932EncodeRange kRanges[kCp932EncodeRanges] = {
    {0x00A0, 0x00FF, kCp932Encode0}, {0x0391, 0x0451, kCp932Encode1},
    {0x2010, 0x2312, kCp932Encode2}, {0x2500, 0x266F, kCp932Encode3},
    {0x3000, 0x30FE, kCp932Encode4}, {0x4E00, 0x9FA0, kCp932Encode5},
    {0xFF00, 0xFFE5, kCp932Encode6},
};

// Stray bytes and forms longer than three bytes have no UCS-2 unit.
constexpr u16 kReplacement = 0xFFFD;

// Lead bytes form two blocks that the decode table joins: 0x81..0x9F give rows 0..30 and
// 0xE0..0xEA go on at 31..41; -1 marks anything else.
int leadRow(u32 lead) {
    if (lead >= 0x81 && lead <= 0x9F) return int(lead - 0x81);
    if (lead >= 0xE0 && lead <= 0xEA) return int(lead - 0xE0 + 31);
    return -1;
}

}  // namespace

// Returns 0 for a code without a counterpart. The special codes come first because their lead
// bytes lie outside leadRow's blocks and would end as 0. The user-defined area is a plain shift:
// 0xF040 becomes U+E000 and 0xF9FC becomes U+E9BC.
u16 cnvCp932ToUcs2(u16 code) {
    if (code >= 0xF040 && code <= 0xF9FC) return u16(code - 0x1040);
    if (code == 0xED95) return 0xFA11;
    if (code == 0xEDC7) return 0x6852;
    if (code == 0xEEE0) return 0x9AD9;
    if ((code & 0x8080) == 0) return code;
    // Half-width katakana are single bytes that map in order: 0xB1 gives 0xFF61 + 0x10 = U+FF71.
    if (code >= 0xA0 && code <= 0xDF) return code == 0xA0 ? 0 : u16(0xFF61 + (code - 0xA1));
    int row = leadRow(code >> 8);
    u32 trail = code & 0xFF;
    if (row < 0 || trail < 0x40 || trail > 0xFC) return 0;
    return kCp932Decode[row * kCp932TrailCells + int(trail - 0x40)];
}

int cnvUcs2HasCp932Table(u16 code) {
    if (code < 0x80 || code == 0xFA11 || (code >= 0xE000 && code <= 0xF8FF)) return 1;
    if (code < 0xA0) return 1;   // inside the first range test; no code
    for (const auto& r : kRanges)
        if (code >= r.first && code <= r.last) return 1;
    return 0;
}

u16 cnvUcs2ToCp932(u16 code) {
    if (code < 0x80) return code;
    if (code < 0xA0) return 0;   // the first range starts at U+00A0
    for (const auto& r : kRanges)
        if (code >= r.first && code <= r.last) return r.table[code - r.first];
    // The shift back is clamped to the last user-defined code: U+E9BC gives 0xF9FC, and so does
    // everything from U+E9BD to U+F8FF.
    if (code >= 0xE000 && code <= 0xF8FF) return code + 0x1040u <= 0xF9FC ? u16(code + 0x1040) : 0xF9FC;
    if (code == 0xFA11) return 0xED95;
    return code;
}

int cnvCp932ToUcs2N(const char* in, u16* out, int capacity) {
    auto p = reinterpret_cast<const u8*>(in);
    int n = 0;
    // One unit is held back for the terminator; a capacity of 0 or 1 converts nothing.
    while (n < capacity - 1 && *p) {
        u32 b = *p++;
        u16 code;
        if (b < 0x80 || (b >= 0xA0 && b <= 0xDF)) {
            code = u16(b);
        } else {
            if (*p == 0) break;   // a lead byte cut short by the terminator
            code = u16(b << 8 | *p++);
        }
        u16 u = cnvCp932ToUcs2(code);
        // A code without a counterpart ends the conversion here, so the text behind it is dropped.
        if (u == 0) break;
        out[n++] = u;
    }
    if (capacity > 0) out[n] = 0;
    return n;
}

u16* cnvCp932ToUcs2Str(const char* in, u16* out) {
    cnvCp932ToUcs2N(in, out, 0x7FFFFFFF);
    return out;
}

char* cnvUcs2ToCp932Str(const u16* in, char* out) {
    auto o = reinterpret_cast<u8*>(out);
    for (; *in; ++in) {
        u16 c = cnvUcs2ToCp932(*in);
        // Codes above 0xFF take two bytes, lead byte first, the order in which cnvCp932ToUcs2N
        // reads them.
        if (c > 0xFF) *o++ = u8(c >> 8);
        *o++ = u8(c);
    }
    *o = 0;
    return out;
}

int cnvUtf8ToUcs2N(const char* in, u16* out, int capacity) {
    auto p = reinterpret_cast<const u8*>(in);
    int n = 0;
    while (n < capacity - 1 && *p) {
        u32 b = *p;
        u32 u;
        if (b < 0x80) {
            u = b;
            p += 1;
        } else if (b >= 0xC0 && b <= 0xDF) {
            // Testing for the terminator before stepping keeps p inside the string; the trail
            // bytes are otherwise masked, not checked.
            if (!p[1]) break;
            u = (b & 0x1F) << 6 | (p[1] & 0x3F);
            p += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (!p[1] || !p[2]) break;
            u = (b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            p += 3;
            if (u == 0xFEFF) continue;   // byte-order mark
        } else {
            // A stray continuation byte, or a form UCS-2 cannot hold: skip it
            // whole, never past the terminator.
            int len = b >= 0xF0 ? (b >= 0xF8 ? (b >= 0xFC ? 6 : 5) : 4) : 1;
            int i = 1;
            while (i < len && p[i]) ++i;
            p += i;
            u = kReplacement;
        }
        // The overlong form C0 80 decodes to 0 and must not be stored as a unit, since it would
        // look like the terminator.
        if (u == 0) break;
        out[n++] = u16(u);
    }
    if (capacity > 0) out[n] = 0;
    return n;
}

u16* cnvUtf8ToUcs2(const char* in, u16* out) {
    cnvUtf8ToUcs2N(in, out, 0x7FFFFFFF);
    return out;
}

// Each unit is encoded by itself, so a surrogate pair comes out as two 3-byte forms rather than
// one 4-byte form.
char* cnvUcs2ToUtf8(const u16* in, char* out) {
    auto o = reinterpret_cast<u8*>(out);
    for (; *in; ++in) {
        u32 u = *in;
        if (u < 0x80) {
            *o++ = u8(u);
        } else if (u < 0x800) {
            *o++ = u8(0xC0 | u >> 6);
            *o++ = u8(0x80 | (u & 0x3F));
        } else {
            *o++ = u8(0xE0 | u >> 12);
            *o++ = u8(0x80 | ((u >> 6) & 0x3F));
            *o++ = u8(0x80 | (u & 0x3F));
        }
    }
    *o = 0;
    return out;
}

char* cnvCp932ToUtf8(const char* in, char* out) {
    u16 units[kCnvMaxChars + 1];
    cnvCp932ToUcs2N(in, units, kCnvMaxChars + 1);
    return cnvUcs2ToUtf8(units, out);
}

char* cnvUtf8ToCp932(const char* in, char* out) {
    u16 units[kCnvMaxChars + 1];
    cnvUtf8ToUcs2N(in, units, kCnvMaxChars + 1);
    return cnvUcs2ToCp932Str(units, out);
}

// Works in place because each replaced character keeps its length: U+00FF (C3 BF) becomes U+0178
// (C5 B8), both two bytes.
void cnvUpperUtf8(char* s) {
    auto p = reinterpret_cast<u8*>(s);
    u32 len = 0;
    while (p[len]) ++len;
    u32 i = 0;
    while (i < len) {
        u32 b = p[i];
        u32 n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : 3;
        if (i + n > len) break;
        if (n == 1) {
            if (b >= 'a' && b <= 'z') p[i] = u8(b - 0x20);
        } else if (n == 2) {
            u32 c = (b & 0x1F) << 6 | (p[i + 1] & 0x3F);
            u32 r = c;
            // Latin-1 pairs lie 0x20 apart, with the division sign U+00F7 left out as it is no
            // letter. Further up, the pairs are neighbours: the capital is even in some stretches
            // (U+0101 to U+0100) and odd in others (U+013A to U+0139).
            if (c >= 0xE0 && c <= 0xFE && c != 0xF7) r = c - 0x20;
            else if (c == 0xFF) r = 0x178;
            else if (((c >= 0x101 && c <= 0x137) || (c >= 0x14B && c <= 0x177)) && (c & 1)) r = c - 1;
            else if (((c >= 0x13A && c <= 0x148) || (c >= 0x17A && c <= 0x17E)) && !(c & 1)) r = c - 1;
            if (r != c) {
                p[i] = u8(0xC0 | r >> 6);
                p[i + 1] = u8(0x80 | (r & 0x3F));
            }
        }
        i += n;
    }
}

char* cnvUcs2ToUtf8N(const void* src, u32 maxChars, char* out, u32 outSize) {
    if (!out || outSize == 0) return out;
    const u8* s = static_cast<const u8*>(src);
    u32 o = 0;
    for (u32 i = 0; s && i < maxChars; ++i) {
        const u32 c = rdU16(s + 2 * i);
        if (c == 0) break;
        const u32 n = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        // Using >= keeps a byte for the terminator: a 3-byte character needs outSize 4 at o = 0.
        if (o + n >= outSize) break;
        if (n == 1) {
            out[o++] = char(c);
        } else if (n == 2) {
            out[o++] = char(0xC0 | c >> 6);
            out[o++] = char(0x80 | (c & 0x3F));
        } else {
            out[o++] = char(0xE0 | c >> 12);
            out[o++] = char(0x80 | (c >> 6 & 0x3F));
            out[o++] = char(0x80 | (c & 0x3F));
        }
    }
    out[o] = 0;
    return out;
}

u32 cnvUtf8ToUcs2At(const char* src, void* out, u32 maxChars) {
    if (!out || maxChars == 0) return 0;
    u8* d = static_cast<u8*>(out);
    const u8* s = reinterpret_cast<const u8*>(src ? src : "");
    u32 n = 0;
    while (*s && n + 1 < maxChars) {
        u32 c = *s++;
        // The tests run left to right, so s[1] is read only after s[0] proved to be a trail byte
        // and not the terminator.
        if (c >= 0xE0 && c < 0xF0 && (s[0] & 0xC0) == 0x80 && (s[1] & 0xC0) == 0x80) {
            c = (c & 0x0F) << 12 | (s[0] & 0x3F) << 6 | (s[1] & 0x3F);
            s += 2;
        } else if (c >= 0xC0 && c < 0xE0 && (s[0] & 0xC0) == 0x80) {
            c = (c & 0x1F) << 6 | (s[0] & 0x3F);
            s += 1;
        } else if (c >= 0x80) {
            // Just the one byte is consumed, so a 4-byte form gives four U+FFFD here, where
            // cnvUtf8ToUcs2N gives one.
            c = 0xFFFD;
        }
        if (c == 0xFEFF) continue;
        wrU16(d + 2 * n++, u16(c));
    }
    wrU16(d + 2 * n, 0);
    return n;
}
