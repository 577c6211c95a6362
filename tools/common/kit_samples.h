// The sample kits: club A's four kits whole from the kit bank, club B's kit
// from eight part files, the style banks' glyph sheets and the small pictures
// of the model types. Pictures are made procedurally; the glyph sheets are
// drawn with FreeType.
#pragma once

#include "console/types.h"
#include "kit_writer.h"

#include <vector>

namespace kits {

// Club A's (team 68's) kit records as 5-5-5 colours {shirt, shorts, socks}:
// record 0 the keepers' first kit, 1 the outfield's first, 2 the keepers'
// second (no colours of its own: black), 3 the outfield's second. Its bank
// kits are drawn in them, so the kit the program composes is the record's.
inline constexpr u16 kitRgb(u32 r, u32 g, u32 b) { return u16((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10); }
inline constexpr u16 kClubAGreen = kitRgb(16, 128, 48), kClubAWhite = kitRgb(248, 248, 248);
inline constexpr u16 kClubAKitRecords[4][3] = {{kClubAGreen, kClubAWhite, kClubAGreen},
                                              {kClubAWhite, kClubAGreen, kClubAGreen},
                                              {0, 0, 0},
                                              {kClubAGreen, kClubAWhite, kClubAGreen}};
// The record each bank kit wears.
inline constexpr int kClubAKitRecordOfBankKit[4] = {0, 2, 1, 3};

// Club A's kits: 0 goalkeeper first, 1 goalkeeper second, 2 outfield first,
// 3 outfield second; full picture with its palette and the two reduced sizes.
kitw::Indexed wholeKit(int kit);
kitw::Indexed reduced(const kitw::Indexed& full, int divisor);
std::vector<u8> wholeKitFile(int kit);
// Club B's part k (0-7): index 0 transparent, its own indices inside the
// part's rectangles.
kitw::Indexed part(int k);
std::vector<u8> partFile(int k);
// Glyph files: numbers (with the two number palettes) and names, in a style
// (0 the bank's own) drawn with the face.
std::vector<u8> numberGlyphFile(int style);
std::vector<u8> nameGlyphFile(int style);
// A bank kit's own glyph files: the letters stand out from its shirt.
std::vector<u8> bankNumberGlyphFile(int kit);
std::vector<u8> bankNameGlyphFile(int kit);
kitw::Indexed smallPicture(int modelType);
std::vector<u8> smallPictureFile(int modelType);

}  // namespace kits
