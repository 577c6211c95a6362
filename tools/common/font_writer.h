// Writers of the text formats: font files and message files.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

namespace fontw {

// A glyph as pixels, one palette index per pixel (0 transparent), laid out in
// its whole advance box: x 0 is the pen, row 0 the top of the line.
struct GlyphIn {
    u32 code;        // TextCharCode
    u8 advance;
    u8 height;
    int width = 0;   // pixels per row
    int rows = 0;
    std::vector<u8> pixels;
};

struct FontIn {
    u8 cellWidth = 0;    // 0: the widest glyph box
    u8 lineHeight = 0;
    int greyLevels = 16;
    // Levels the glyph pixels use, 0 for all. Outlined and shadowed text of a
    // 16-level font takes indices 0-7 for the body and 8-15 for its edge, so
    // such fonts ink with 8 levels.
    int inkLevels = 0;
    std::vector<u8> palette;   // greyLevels RGBA entries in logical order, alpha 0..128
    std::vector<GlyphIn> glyphs;
    int tables = 4;            // directory tables the glyphs are spread over (1..54)
};

// The font file: header, 54-entry directory, palette (256 entries in the
// console's block order), glyph tables sorted by code, zlib pixel streams.
std::vector<u8> writeFont(const FontIn& font);
// A white palette whose alpha rises with the index.
std::vector<u8> greyPalette(int levels);
// A 16-level palette whose first `ink` entries ramp to full alpha; the rest are opaque.
std::vector<u8> inkPalette(int ink);
// The TextCharCode of a code point (its UTF-8 bytes packed big-endian).
u32 codeOf(u32 codepoint);
std::string utf8Of(u32 codepoint);

// Rasterises code points from a TrueType or OpenType file with FreeType;
// characters the face lacks are left out. False when the face cannot be read.
bool rasterise(FontIn& font, const std::string& path, int pixelSize, const std::vector<u32>& codepoints,
               std::string* error = nullptr);
// The sixteen button icons U+E000..U+E00F as simple shapes in the line box.
void addIcons(FontIn& font);

}  // namespace fontw

namespace msgw {

struct Entry {
    s16 id;
    u16 shortId = 0;
    std::string text;
};
struct Block {
    u16 blockId;
    std::vector<Entry> entries;
};
// A message file: a relocatable block of packed message blocks.
std::vector<u8> writeMessages(const std::vector<Block>& blocks, bool compress = true);
// Blocks from a text source:
//   [block 0x6c]           a block by id (decimal or 0x hex)
//   12 = text              an entry; 12/4 = text gives short-form id 4
//   # comment              and blank lines are skipped
// In texts \n, \\, {{ and {c:RRGGBBAA} {m:NAM} {w:HH} {i:SP} {tab:N} write
// a newline, a backslash, a brace, the escapes and a tab of N pixels. False
// with a message naming the line on error.
bool parseSource(const std::string& source, std::vector<Block>* out, std::string* error);
// The encoding of one text line of the source form.
bool encodeText(const std::string& in, std::string* out, std::string* error);

}  // namespace msgw
