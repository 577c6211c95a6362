// Where a player's look lies in his ability block (bytes 36-71): each field a
// run of bits from a byte and bit, continuing into the next byte, and the
// character byte it unpacks into. The program unpacks with it and the sample
// data writer packs with it, so the two agree.
#pragma once

#include "console/types.h"

enum AppearanceDest : u8 { APF_APPEARANCE = 0, APF_DETAIL = 1, APF_OPTION = 2 };

struct AppearanceField {
    u8 dest;    // AppearanceDest
    u8 index;   // byte of the 44-byte appearance block, detail byte or option byte
    u8 byte;    // ability byte 36-71
    u8 bit;     // first bit
    u8 width;   // bits
};

// Plain fields; the 16-bit ids (appearance 6-7, 18-19) write two bytes.
inline constexpr AppearanceField kAppearanceFields[] = {
    {APF_APPEARANCE, 2, 63, 0, 3},  {APF_APPEARANCE, 3, 47, 6, 1},  {APF_APPEARANCE, 4, 50, 0, 2},
    {APF_APPEARANCE, 6, 40, 0, 12}, {APF_APPEARANCE, 8, 42, 0, 6},  {APF_APPEARANCE, 9, 43, 0, 7},
    {APF_APPEARANCE, 10, 44, 0, 6}, {APF_APPEARANCE, 14, 39, 0, 4}, {APF_APPEARANCE, 15, 38, 4, 4},
    {APF_APPEARANCE, 16, 45, 4, 5}, {APF_APPEARANCE, 18, 48, 4, 12}, {APF_APPEARANCE, 22, 64, 0, 5},
    {APF_APPEARANCE, 23, 63, 3, 5}, {APF_APPEARANCE, 25, 67, 2, 3}, {APF_APPEARANCE, 26, 68, 0, 5},
    {APF_APPEARANCE, 27, 70, 4, 3}, {APF_APPEARANCE, 28, 71, 5, 3}, {APF_APPEARANCE, 29, 66, 1, 3},
    {APF_APPEARANCE, 30, 66, 7, 3}, {APF_APPEARANCE, 31, 66, 4, 3}, {APF_APPEARANCE, 32, 64, 5, 3},
    {APF_APPEARANCE, 33, 65, 0, 3}, {APF_APPEARANCE, 34, 65, 3, 3}, {APF_APPEARANCE, 35, 65, 6, 3},
    {APF_APPEARANCE, 36, 70, 1, 3}, {APF_APPEARANCE, 37, 69, 6, 3}, {APF_APPEARANCE, 38, 67, 5, 3},
    {APF_APPEARANCE, 39, 69, 0, 3}, {APF_APPEARANCE, 40, 68, 5, 3}, {APF_APPEARANCE, 41, 71, 2, 3},
    {APF_APPEARANCE, 42, 70, 7, 3},
    {APF_DETAIL, 0, 53, 0, 4}, {APF_DETAIL, 1, 39, 4, 4}, {APF_DETAIL, 2, 56, 4, 4}, {APF_DETAIL, 3, 57, 0, 4},
    {APF_DETAIL, 4, 53, 4, 4}, {APF_DETAIL, 5, 54, 4, 4}, {APF_DETAIL, 6, 54, 0, 4}, {APF_DETAIL, 7, 55, 0, 4},
    {APF_DETAIL, 8, 55, 4, 4}, {APF_DETAIL, 9, 56, 0, 4},
    {APF_OPTION, 1, 57, 4, 3},  {APF_OPTION, 3, 43, 7, 1},  {APF_OPTION, 4, 58, 3, 3},  {APF_OPTION, 5, 58, 0, 3},
    {APF_OPTION, 7, 42, 6, 2},  {APF_OPTION, 8, 41, 4, 4},  {APF_OPTION, 11, 48, 3, 1}, {APF_OPTION, 15, 37, 7, 1},
    {APF_OPTION, 20, 47, 7, 1}, {APF_OPTION, 22, 46, 4, 2}, {APF_OPTION, 24, 52, 6, 1}, {APF_OPTION, 31, 45, 0, 2},
    {APF_OPTION, 33, 46, 6, 3}, {APF_OPTION, 35, 47, 3, 3}, {APF_OPTION, 36, 48, 0, 3}, {APF_OPTION, 37, 50, 2, 6},
    {APF_OPTION, 38, 51, 0, 6}, {APF_OPTION, 39, 52, 0, 6},
};

// Fields read only under conditions (see the unpacking).
inline constexpr AppearanceField kAppearanceBodyPartA = {APF_APPEARANCE, 24, 69, 3, 3};   // doubled, + 1 by byte 25
inline constexpr AppearanceField kAppearanceColdSleeves = {APF_OPTION, 12, 52, 7, 1};
inline constexpr AppearanceField kAppearanceColdOverride = {APF_OPTION, 13, 44, 6, 2};
inline constexpr AppearanceField kAppearanceCollar = {APF_OPTION, 18, 47, 1, 2};
inline constexpr AppearanceField kAppearanceSocks = {APF_OPTION, 19, 51, 6, 2};

// The field's value from ability bytes 36-71 (tail[0] is byte 36).
inline u32 apfRead(const u8* tail, const AppearanceField& f) {
    u32 v = 0;
    for (u32 i = 0; i < f.width; ++i) {
        const u32 at = f.bit + i, byte = u32(f.byte - 36) + at / 8;
        if (byte < 36 && (tail[byte] >> (at % 8) & 1)) v |= 1u << i;
    }
    return v;
}
inline void apfWrite(u8* tail, const AppearanceField& f, u32 v) {
    for (u32 i = 0; i < f.width; ++i) {
        const u32 at = f.bit + i, byte = u32(f.byte - 36) + at / 8;
        if (byte >= 36) continue;
        const u8 m = u8(1u << (at % 8));
        tail[byte] = u8((v >> i & 1) ? tail[byte] | m : tail[byte] & ~m);
    }
}
