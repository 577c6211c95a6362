// The sample kit design sheets of the menus and the clubs' kit pictures:
// indexed sheets of 64 x 51 cells (shirt layers, shorts, socks, badges) whose
// palette ranges the menus recolour with a kit's colours, the blank preview
// textures they are composed into, and each club's picture of its bank kits.
#pragma once

#include "console/types.h"

#include <vector>

namespace kitsheet {

inline constexpr u32 kFirstSheet = 20203, kSheets = 9;   // 20203-20211
inline constexpr u32 kPreviewIds[8] = {20201, 20202, 20212, 20213, 20214, 20215, 20216, 20217};
inline constexpr u32 kFirstPicture = 29720;              // club 67 + k: texture 29720 + k
inline constexpr u32 kPictureClubs = 21;

// Palette: 0 clear, 1 the outline, 2 white; every 36-entry range from 40 on
// a ramp from shade to full light.
std::vector<u8> sheetPalette();
// Sheet 20203 + k as 256 x 256 indices.
std::vector<u8> sheetIndices(u32 k);
// The texture file of the sheets and the blank previews.
std::vector<u8> sheetFile();

// A club's kit picture: 128 x 256, kit k's column at (k / 2) x 64, shirt rows
// 0-50, shorts 51-101, socks 102-152, in the kit's first three colours
// (5-5-5 words); the texture file of it with id.
struct KitColours {
    u16 shirt, shorts, socks;
};
std::vector<u8> pictureFile(u32 id, const KitColours (&kits)[4]);

}  // namespace kitsheet
