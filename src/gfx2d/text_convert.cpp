#include "gfx2d/text_convert.h"

char* cnvUcs2ToUtf8N(const void* src, u32 maxChars, char* out, u32 outSize) {
    if (!out || outSize == 0) return out;
    const u8* s = static_cast<const u8*>(src);
    u32 o = 0;
    for (u32 i = 0; s && i < maxChars; ++i) {
        const u32 c = rdU16(s + 2 * i);
        if (c == 0) break;
        const u32 n = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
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

u32 cnvUtf8ToUcs2N(const char* src, void* out, u32 maxChars) {
    if (!out || maxChars == 0) return 0;
    u8* d = static_cast<u8*>(out);
    const u8* s = reinterpret_cast<const u8*>(src ? src : "");
    u32 n = 0;
    while (*s && n + 1 < maxChars) {
        u32 c = *s++;
        if (c >= 0xE0 && c < 0xF0 && (s[0] & 0xC0) == 0x80 && (s[1] & 0xC0) == 0x80) {
            c = (c & 0x0F) << 12 | (s[0] & 0x3F) << 6 | (s[1] & 0x3F);
            s += 2;
        } else if (c >= 0xC0 && c < 0xE0 && (s[0] & 0xC0) == 0x80) {
            c = (c & 0x1F) << 6 | (s[0] & 0x3F);
            s += 1;
        } else if (c >= 0x80) {
            c = 0xFFFD;
        }
        if (c == 0xFEFF) continue;
        wrU16(d + 2 * n++, u16(c));
    }
    wrU16(d + 2 * n, 0);
    return n;
}
