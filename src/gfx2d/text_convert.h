// Character-code conversion between UTF-8, UCS-2 and CP932, and the upper-casing
// of accented Latin letters. Pure functions over caller buffers.
#pragma once

#include "console/types.h"

// The composite conversions go through 512 UCS-2 units: at most 511 characters
// are converted, the rest of the input is dropped.
inline constexpr int kCnvMaxChars = 511;
inline constexpr int kCnvUtf8OutMax = 3 * kCnvMaxChars + 1;   // bytes cnvCp932ToUtf8 may write
inline constexpr int kCnvCp932OutMax = 2 * kCnvMaxChars + 1;  // bytes cnvUtf8ToCp932 may write

u16 cnvCp932ToUcs2(u16 code);
u16 cnvUcs2ToCp932(u16 code);
// 1 when code lies in an encode table (or is ASCII, private use or U+FA11), so
// its result is a conversion; 0 when cnvUcs2ToCp932 hands the code back as it is.
int cnvUcs2HasCp932Table(u16 code);

u16* cnvCp932ToUcs2Str(const char* in, u16* out);
char* cnvUcs2ToCp932Str(const u16* in, char* out);
u16* cnvUtf8ToUcs2(const char* in, u16* out);
char* cnvUcs2ToUtf8(const u16* in, char* out);
char* cnvCp932ToUtf8(const char* in, char* out);
char* cnvUtf8ToCp932(const char* in, char* out);
void cnvUpperUtf8(char* s);

// Bounded forms: at most capacity - 1 units and a 0 unit; the units written.
int cnvCp932ToUcs2N(const char* in, u16* out, int capacity);
int cnvUtf8ToUcs2N(const char* in, u16* out, int capacity);

// Forms over 16-bit text at any alignment, as records in data images hold it.
// Encodes at most maxChars characters of src (stopping at the zero character)
// into out of outSize bytes; a character that does not fit whole is dropped and
// the output is always terminated. Returns out.
char* cnvUcs2ToUtf8N(const void* src, u32 maxChars, char* out, u32 outSize);
// Decodes 1-, 2- and 3-byte forms (a byte-order mark is dropped, a broken
// sequence gives U+FFFD) into at most maxChars - 1 characters and a zero
// character, written little-endian at out. Returns the characters written.
u32 cnvUtf8ToUcs2At(const char* src, void* out, u32 maxChars);
