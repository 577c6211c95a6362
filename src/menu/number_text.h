// Numbers as display texts: plain, or with the text language's decimal and
// thousands separators. Both share one 32-byte buffer that the next call
// overwrites.
#pragma once

#include "console/types.h"

inline constexpr u32 kMnThousandsSepMsg = 0x6c00ca;
inline constexpr u32 kMnDecimalSepMsg = 0x6c00cb;

// style 0 plain, 1 localised decimal separator, 2 also thousands grouping
const char* mnIntToText(s32 value, u8 decimals, int style);
const char* mnFloatToText(u8 decimals, int style, f32 value);
