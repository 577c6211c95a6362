// The career's saved file: block A whole behind a small header (magic,
// version, length, checksum). A file from the card is checked before any
// byte of block A changes.
#pragma once

#include "console/types.h"

inline constexpr u32 kCareerSaveHeader = 16;
inline constexpr u32 kCareerSaveVersion = 1;
inline constexpr const char* kCareerSaveName = "CAREER.BIN";

u32 mdaCareerSaveSize();
// Writes the image of block A into out; answers its size, 0 when block A is
// absent or out too small.
u32 mdaCareerSaveImage(u8* out, u32 capacity);
// Puts a saved image back into block A; 1 done, 0 refused (block A unchanged).
int mdaCareerLoadImage(const u8* in, u32 size);
