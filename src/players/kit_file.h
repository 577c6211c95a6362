// Kit and part files: packed texture sets (a full 512 x 256 T8 picture with
// its palette and two optional reduced copies) whose first payload words are
// stored scrambled. The masks are ours; the sample-data writer uses the same.
// Glyph and small-picture files are plain packed texture sets.
#pragma once

#include "console/types.h"

struct TexImage;

inline constexpr u32 kKitFileMasks[4] = {0x6D2B79F5u, 0xB5297A4Du, 0x1B873593u, 0xCC9E2D51u};
// Scrambled words count from the file start: 8, 9, 11 and 13; the key words 4-7.
inline constexpr u32 kKitFileScrambledEnd = 14 * 4;

// Toggles the scrambling of words 8, 9, 11 and 13 of a file of `size` bytes
// (its own inverse: the key words are left as they are). 0 when the file is
// too short to hold the scrambled words.
int chrKitFileToggle(u8* file, u32 size);

// Unscrambles the delivered file, expands it into a new block of the current
// heap and scrambles it back, so it is byte for byte as delivered; null when
// the file is short, its header does not fit or the expansion fails, and
// then `noRoom` (when given) says whether it was only the block that no heap
// had room for. `scrambled` 0 expands a plain file (glyphs, small pictures)
// the same way.
void* chrKitTexExpandPart(const void* file, u32 size, int scrambled = 1, int* noRoom = nullptr);
// Frees an expansion (a use of the scratch block gives it back).
void chrKitTexFreeExpansion(void* set);
// While a match's kits are composed in play the expansions reuse one block of
// `bytes`, reserved while there is room; released once nothing is pending.
int chrKitTexReserveScratch(u32 bytes);
void chrKitTexReleaseScratch();
inline constexpr u32 kKitScratchBytes = 144 * 1024;
// The expansion's size (the packed header's output size).
u32 chrKitFileExpandedSize(const void* file);

// An expanded set relocated in place; 0 when the block's table is unsound.
int chrKitSetRelocate(void* block, u32 size);
// Member i of a relocated set when it lies whole inside the block and is of
// the given kind and size (width -1: any size, the palette-only members); null
// otherwise, so a damaged member is never blitted.
TexImage* chrKitSetMember(void* block, u32 size, int i, int kind, int width, int height);
