/*
 * Renders code points through FreeType and appends them to the font as boxes of palette indices.
 * The face's metrics first settle a common line height and baseline; each glyph's coverage is then
 * placed against them and scaled to the ink levels.
 */
#include "font_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace fontw {

bool rasterise(FontIn& font, const std::string& path, int pixelSize, const std::vector<u32>& codepoints,
               std::string* error) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
        if (error) *error = "FreeType does not start";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(lib, path.c_str(), 0, &face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize))) {
        if (error) *error = "cannot read the face " + path;
        FT_Done_FreeType(lib);
        return false;
    }
    // Metrics are in 1/64 pixel and round up, so 784 (12.25 pixels) becomes 13. The descender is
    // negative below the baseline, hence the sign.
    const int ascent = int((face->size->metrics.ascender + 63) >> 6);
    const int descent = int((-face->size->metrics.descender + 63) >> 6);
    const int lineHeight = std::max<int>(font.lineHeight, ascent + descent);
    font.lineHeight = u8(lineHeight);
    const int top = (font.inkLevels ? font.inkLevels : font.greyLevels) - 1;
    for (u32 cp : codepoints) {
        FT_UInt gi = FT_Get_Char_Index(face, cp);
        if (!gi || FT_Load_Glyph(face, gi, FT_LOAD_RENDER)) continue;
        FT_GlyphSlot s = face->glyph;
        const FT_Bitmap& bm = s->bitmap;
        // Ink reaching left of the pen is moved to column 0, as the box has no negative columns.
        const int left = std::max(0, int(s->bitmap_left));
        const int adv = int((s->advance.x + 32) >> 6);
        GlyphIn g;
        g.code = codeOf(cp);
        g.advance = u8(std::clamp(adv, 1, 255));
        g.height = u8(lineHeight);
        g.width = std::max(adv, left + int(bm.width));
        g.rows = lineHeight;
        g.pixels.assign(size_t(g.width) * size_t(g.rows), 0);
        for (unsigned y = 0; y < bm.rows; ++y) {
            int ty = ascent - s->bitmap_top + int(y);
            if (ty < 0 || ty >= g.rows) continue;
            for (unsigned x = 0; x < bm.width; ++x) {
                int v = bm.buffer[int(y) * bm.pitch + int(x)];
                // Rounds to the nearest level: with top 7, coverage 128 gives 1023 / 255 = 4.
                g.pixels[size_t(ty) * g.width + left + x] = u8((v * top + 127) / 255);
            }
        }
        font.glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}

}  // namespace fontw
