#include "screens/misc/panel_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

s32 ldpKnockoutRound(s32 w, s32 n, int slotFlag) {
    if (slotFlag) return 5;
    s32 rounds = 1;
    for (s32 size = 2; size < n && rounds < 31; size *= 2) ++rounds;
    switch (rounds - w) {
    case 2: return w < 2 ? 6 : 4;
    case 1: return w < 2 ? 6 : 3;
    case 0: return 2;
    default: return 6;
    }
}

void cardNumberText(s32 value, s32 max, bool wide, char* out, u32 size) {
    if (!out || size == 0) return;
    value = std::clamp(value, -max, max);
    std::snprintf(out, size, wide ? "%2d" : "%d", int(value));
}

namespace {

// Appends s to out (capacity 16 with its terminator) without splitting a UTF-8
// character; a character cut short by the end of s is dropped.
void append(char out[16], const char* s) {
    size_t len = std::strlen(out);
    for (const u8* p = reinterpret_cast<const u8*>(s); *p;) {
        size_t n = *p < 0x80 ? 1 : *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC0 ? 2 : 1;
        for (size_t k = 1; k < n; ++k)
            if (!p[k]) return;
        if (len + n > 15) break;
        std::memcpy(out + len, p, n);
        len += n;
        p += n;
    }
    out[len] = 0;
}

}  // namespace

void cardCellText(const char* first, const char* second, bool twoLegs, char out[16]) {
    out[0] = 0;
    append(out, first ? first : "");
    if (twoLegs) {
        append(out, " ");
        append(out, second && *second ? second : "  ");
    }
    if (!out[0]) std::strcpy(out, " ");
}

u32 ldpSquadAvailable(const u8* order, u32 n, const u8* listed, const u8* empty, u32 out[23]) {
    if (!order || !listed || !empty || !out) return 0;
    u32 count = 0;
    for (u32 i = 0; i < std::min<u32>(n, 23); ++i) {
        const u8 slot = order[i];
        if (slot >= 32) continue;   // no such player
        if (listed[slot] && empty[slot] != 1) out[count++] = i;
    }
    return count;
}
