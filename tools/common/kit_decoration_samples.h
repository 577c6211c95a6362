// The sample clubs' kit decorations: the emblem entries and club texts of
// their kit sets (the decoration sheets the match builds from them), and the
// two kit text fonts the texts are drawn in.
#pragma once

#include "console/types.h"

#include <vector>

namespace kitdeco {

// Harbour Rovers (68) carry their emblem at (8, 8) and two club texts: the
// name in font 28 at (4, 48), the year in font 27 at (4, 72) at three
// quarters size. Kestrel Town (69) carry their emblem at (8, 8) only.
inline constexpr u32 kTextClub = 68, kEmblemClub = 69;
inline constexpr u8 kEmblemAt[2] = {8, 8};
struct ClubText {
    u8 x, y, font, scale;
    const char* text;
    u8 rgba[4];   // every colour variant alike
};
inline constexpr ClubText kTexts[2] = {{4, 48, 28, 128, "ROVERS", {250, 210, 40, 255}},
                                       {4, 72, 27, 96, "EST 1881", {255, 255, 255, 255}}};
// The team's kit set of the database image (its first byte): part-2 entries
// and club extras filled for the two clubs, nothing for others.
void fill(u8* kitSet, u32 team);

// The kit text fonts 27 and 28 (files 0x1025B and 0x1025C): four ink levels,
// the letters, digits and a few signs, in two sizes.
inline constexpr int kFonts[2] = {27, 28};
inline constexpr u32 kFontFiles[2] = {0x1025B, 0x1025C};
std::vector<u8> fontFile(int font);

}  // namespace kitdeco
