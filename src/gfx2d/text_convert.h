// Text code conversion between 16-bit characters (UCS-2, little-endian in
// memory, possibly unaligned) and UTF-8.
#pragma once

#include "console/types.h"

// Encodes at most maxChars characters of src (stopping at the zero character)
// into out of outSize bytes; a character that does not fit whole is dropped and
// the output is always terminated. Returns out.
char* cnvUcs2ToUtf8N(const void* src, u32 maxChars, char* out, u32 outSize);
// Decodes 1-, 2- and 3-byte forms (a byte-order mark is dropped, a broken
// sequence gives U+FFFD) into at most maxChars - 1 characters and a zero
// character, written little-endian at out. Returns the characters written.
u32 cnvUtf8ToUcs2N(const char* src, void* out, u32 maxChars);
