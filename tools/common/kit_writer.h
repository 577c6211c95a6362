// Writers of the kit textures' files: kit and part files (packed texture sets
// of a 512 x 256 T8 picture and its optional reduced copies, stored with the
// program's scrambling), glyph files (a T4 sheet and palette-only members) and
// small-picture files (a T8 32 x 32 picture), all packed with zlib. Glyph
// sheets are drawn with FreeType into the glyph table's cells.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

namespace kitw {

// An indexed picture: one index per pixel, rows top down, and its palette of
// RGBA entries (4 bytes each; 256 for T8, 16 for T4).
struct Indexed {
    int w = 0, h = 0;
    std::vector<u8> idx;
    std::vector<u8> clut;
    u8 at(int x, int y) const { return idx[size_t(y) * size_t(w) + size_t(x)]; }
    void set(int x, int y, u8 v) { idx[size_t(y) * size_t(w) + size_t(x)] = v; }
};
Indexed blank(int w, int h, int entries);

// The texture-set member of an indexed picture (kind 1 T4, 2 T8); a palette
// holder of width 0 when the picture has no pixels.
std::vector<u8> member(const Indexed& p, int kind, bool withClut);

// A kit or part file: members 0 (with palette), 1 and 2 (null: left out),
// packed and scrambled; `key` fills the header's key words.
std::vector<u8> kitFile(const Indexed& full, const Indexed* quarter, const Indexed* eighth, u32 key);
// Glyph file: the sheet (T4 with palette) and palette-only T4 members.
std::vector<u8> glyphFile(const Indexed& sheet, const std::vector<std::vector<u8>>& palettes);
// Small-picture file: one T8 32 x 32 member with palette.
std::vector<u8> smallPictureFile(const Indexed& picture);
// The picture's colours: each index through its palette entry as stored.
std::vector<u8> toRgba(const Indexed& p);
// Scrambles (or unscrambles) a kit or part file in place.
bool toggleScramble(std::vector<u8>& file);

// Draws the characters of the glyph table's cells 0-28 (names, 256 x 64) or
// 29-38 (numbers, 256 x 128) with FreeType: fill 1-11 by coverage and an
// outline 12-15 around it. False when the face cannot be read.
bool drawGlyphSheet(bool numbers, const std::string& face, Indexed* out, std::string* why = nullptr);
inline constexpr const char* kGlyphFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

}  // namespace kitw
